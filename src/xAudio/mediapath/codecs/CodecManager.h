#pragma once

#include <optional>
#include <string>

#include "xAudio/mediapath/codecs/AudioCodec.h"

namespace ilumerio {

/// The table of codecs. Where several match, the one registered first wins. Threads may share its const operations.
class CodecManager {
public:
    /// Holds every codec that we have.
    CodecManager();

    /// By the beginning of "name/rate/channels", in any letter case: "pcmu", "L16/8000".
    std::optional<CodecInfo> FindByName(std::string_view name) const;
    std::optional<CodecInfo> FindByPayloadType(int payloadType) const;

    std::optional<CodecParam> GetDefaultParam(const CodecInfo& info) const;

    /// Null on failure.
    std::unique_ptr<AudioCodec> AllocCodec(const CodecParam& param) const;

private:
    struct Entry {
        std::string id;
        CodecParam defaults;
        decltype(CodecFactory::create) create;
    };

    void RegisterFactory(const CodecFactory& factory);
    const Entry* Find(const CodecInfo& info) const;

    std::vector<Entry> m_Entries;
};

}  // namespace ilumerio
