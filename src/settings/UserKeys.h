#pragma once

#include <string>

namespace ilumerio {

/// The keys that are made at random once for each user, kept in the owner-only file "keys.cfg".
struct UserKeys {
    static constexpr char kFileName[] = "keys.cfg";

    enum class Storage {
        Read,        ///< From the file.
        Written,     ///< Made now, and written to the file.
        NotWritten,  ///< Made in this run, and not in the file: nothing should be stored under them.
        NoRoom,      ///< As `NotWritten`, since the disk is full.
    };

    std::string configurationKey;  ///< 31 characters, for the stored password.
    std::string handOverKey;       ///< 16 characters, for the command line that a second instance hands over.
    Storage storage = Storage::Read;

    bool Saved() const { return storage == Storage::Read || storage == Storage::Written; }

    /// Keeps the keys that the file in `folder` has and adds the missing ones; a damaged file is set aside. Keys that
    /// cannot be written stay the same for the rest of the run, and each call tries to write them again, so that what
    /// is stored under them once they are saved can be read at the next start. Any thread.
    static UserKeys LoadOrCreate(const std::string& folder);
};

}  // namespace ilumerio
