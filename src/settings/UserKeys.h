#pragma once

#include <string>

namespace ilumerio {

/// The keys that are made at random once for each user, kept in the owner-only file "keys.cfg".
struct UserKeys {
    static constexpr char kFileName[] = "keys.cfg";

    std::string configurationKey;  ///< 31 characters, for the stored password.
    std::string handOverKey;       ///< 16 characters, for the command line that a second instance hands over.

    /// Keeps the keys that the file in `folder` has and adds the missing ones; a damaged file is set aside.
    /// When the file cannot be written, the new keys last for this run only.
    static UserKeys LoadOrCreate(const std::string& folder);
};

}  // namespace ilumerio
