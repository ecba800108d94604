#include "media/sound/MediaFileInfo.h"

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr size_t kMaxTitleLength = 200;  // Two of them and the other fields fit the block.

TrackTags ReadId3v1(const std::string& path) {
    std::array<uint8_t, 128> tag{};
    const auto file = OpenFileStreamSource(path);
    if (file && file->Size() >= tag.size() && file->Seek(file->Size() - tag.size())) file->ReadAll(tag);

    ByteReader reader(tag);
    const auto field = [&reader](size_t width) { return SplitAtFirst(reader.Text(width), {"\0", 1}).first; };
    TrackTags info;
    if (reader.Text(3) == "TAG") {
        info.title = field(30);
        info.artist = field(30);
        info.album = field(30);
        info.year = field(4);
    }
    for (std::string* text : {&info.title, &info.album}) {
        if (text->empty()) *text = FileTitle(path).substr(0, kMaxTitleLength);
    }
    return info;
}

}  // namespace

TrackTags TrackTags::Decode(const StreamHeader::MediaInformation& media) {
    auto texts = Split(AsText(media).substr(1), '\0');
    texts.resize(4);
    return {texts[0], texts[1], texts[2], texts[3]};
}

std::string FileTitle(const std::string& path) {
    return SplitAtFirst(BaseNameOf(path), ".").first;
}

SoundFileType DetectMediaType(const std::string& path) {
    for (const SoundFileType type : {SoundFileType::Wav, SoundFileType::Mp3}) {
        if (const auto file = OpenFileStreamSource(path); file && AudioDecoder::Open(type, *file)) return type;
    }
    return SoundFileType::Unknown;
}

StreamHeader::MediaInformation ReadMediaFileInfo(const std::string& path) {
    const SoundFileType type = DetectMediaType(path);
    ByteWriter writer;
    writer.U8(static_cast<uint8_t>(type));
    if (type == SoundFileType::Mp3) {
        const TrackTags info = ReadId3v1(path);
        for (const std::string& text : {info.artist, info.album, info.title, info.year})
            writer.Append(text).U8(0);
    }
    return writer.ToArray<sizeof(StreamHeader::MediaInformation)>();
}

}  // namespace ilumerio
