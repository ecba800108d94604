/*
 * Gathers the codecs of all the factories into one table and looks them up by name, payload type
 * or exact format. Registration order decides between entries that match equally, so reordering
 * the factories or their lists can change what a search finds.
 */
#include "xAudio/mediapath/codecs/CodecManager.h"

#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

// PCMU at 8000 Hz with one channel becomes "PCMU/8000/1".
std::string IdOf(const CodecInfo& info) {
    return FormatString("%s/%d/%d", info.encodingName, info.clockRate, info.channelCount);
}

}  // namespace

CodecManager::CodecManager() {
    for (const auto factory : {G711Factory, GsmFactory, L16Factory, IlbcFactory, AmrFactory, SpeexFactory, G729Factory})
        RegisterFactory(factory());
}

void CodecManager::RegisterFactory(const CodecFactory& factory) {
    for (const CodecParam& defaults : factory.codecs)
        m_Entries.push_back({IdOf(defaults.info), defaults, factory.create});
}

std::optional<CodecInfo> CodecManager::FindByName(std::string_view name) const {
    for (const Entry& entry : m_Entries) {
        if (StartsWith(entry.id, name, true)) return entry.defaults.info;
    }
    return std::nullopt;
}

std::optional<CodecInfo> CodecManager::FindByPayloadType(int payloadType) const {
    for (const Entry& entry : m_Entries) {
        // Types can repeat: 11 stands for L16 at 44100 and at 8000 Hz, and the first of them is
        // returned.
        if (entry.defaults.info.payloadType == payloadType) return entry.defaults.info;
    }
    return std::nullopt;
}

// The payload type is not compared, and letter case matters here. The pointer stays valid because
// the table grows only in the constructor.
const CodecManager::Entry* CodecManager::Find(const CodecInfo& info) const {
    const auto entry = std::ranges::find(m_Entries, IdOf(info), &Entry::id);
    return entry == m_Entries.end() ? nullptr : &*entry;
}

std::optional<CodecParam> CodecManager::GetDefaultParam(const CodecInfo& info) const {
    const Entry* entry = Find(info);
    return entry ? std::optional(entry->defaults) : std::nullopt;
}

std::unique_ptr<AudioCodec> CodecManager::AllocCodec(const CodecParam& param) const {
    const Entry* entry = Find(param.info);
    // The codec gets the caller's parameters, not the defaults of the entry.
    return entry ? entry->create(param) : nullptr;
}

}  // namespace ilumerio
