#pragma once

#include <string_view>

#include "xEngine/calls/CallTable.h"
#include "xEngine/calls/FeatureEvent.h"

/// What may start beside the calls that exist.
namespace ilumerio {

/// Leaves the two device flags clear.
FeatureEvent ComputeFeatures(const CallSet& calls, bool hasVoicemail);

/// Whether the user may place one more call that is no conference leg.
bool MayPlaceCall(const CallSet& calls);

/// Whether the service's feature bits allow this kind of offer. A position that is missing allows it.
bool IsFeatureOn(std::string_view featureBits, const SessionDescription& offer);

enum class Admission {
    Ring,
    Wait,  ///< Rings as a second call, beside a connected one.
    Refuse,
    RefuseAsMissed,  ///< With an entry in the call log.
};

Admission Admit(const CallSet& calls, const SessionDescription& offer);

}  // namespace ilumerio
