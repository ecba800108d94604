#pragma once

#include <list>
#include <memory>
#include <string>

namespace ilumerio {

/// Keeps up to eight small sound files in memory. Its owner does the locking.
class SoundCache {
public:
    using Image = std::shared_ptr<const std::string>;

    /// Null when the file is not cached.
    Image FindCached(const std::string& path);

    /// Null when the file is unreadable or too large, or every cached sound is playing.
    Image LoadIntoCache(const std::string& path);

private:
    struct CachedSound {
        std::string path;
        Image image;
    };

    std::list<CachedSound> m_Sounds;  ///< The one used longest ago first.
};

}  // namespace ilumerio
