#include "media/sound/SoundCache.h"

#include <algorithm>

#include "platform/system/Files.h"

namespace ilumerio {
namespace {

constexpr size_t kMaxSounds = 8;
constexpr uint64_t kMaxFileSize = 10'240'000;

}  // namespace

SoundCache::Image SoundCache::FindCached(const std::string& path) {
    const auto found = std::ranges::find(m_Sounds, path, &CachedSound::path);
    if (found == m_Sounds.end()) return nullptr;
    m_Sounds.splice(m_Sounds.end(), m_Sounds, found);
    return found->image;
}

SoundCache::Image SoundCache::LoadIntoCache(const std::string& path) {
    if (m_Sounds.size() == kMaxSounds) {
        const auto idle =
            std::ranges::find_if(m_Sounds, [](const CachedSound& sound) { return sound.image.use_count() == 1; });
        if (idle == m_Sounds.end()) return nullptr;
        m_Sounds.erase(idle);
    }
    auto content = FileSizeOf(path) <= kMaxFileSize ? ReadFile(path) : std::nullopt;
    if (!content) return nullptr;
    m_Sounds.push_back({path, std::make_shared<const std::string>(std::move(*content))});
    return m_Sounds.back().image;
}

}  // namespace ilumerio
