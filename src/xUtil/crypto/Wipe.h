#pragma once

#include <string.h>

#include <string>

namespace ilumerio {

/// Overwrites all the room of `secret`, and leaves it empty with that room: what it held, or held before it shrank,
/// is then in no buffer that is reused or freed. Unlike a plain fill, the writes are not left out before a free.
inline void Wipe(std::string& secret) {
    secret.resize(secret.capacity());
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace ilumerio
