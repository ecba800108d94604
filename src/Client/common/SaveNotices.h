#pragma once

#include "Client/protocol/Envelope.h"

namespace ilumerio {

/// For `MAIN`: settings that could not be written apply only until the client quits. Only a full disk asks the user
/// to make room.
inline UiEvent PreferencesNotSaved(bool diskFull) {
    UiEvent notice("PREFERENCESNOTSAVED");
    if (diskFull) notice.Add("reason", "diskfull");
    return notice;
}

}  // namespace ilumerio
