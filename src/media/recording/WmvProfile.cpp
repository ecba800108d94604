#include "media/recording/WmvProfile.h"

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {

std::string WmvProfile::Encode(const graph::FilmEncoding& encoding) {
    XmlWriter xml;
    xml.Open("profile", {{"name", "xelvar"}, {"description", "Streams: 1 audio 1 video"}});
    xml.Open("audio", {{"name", "Audio0"}}).Element("bitRate", encoding.audioBitRate).Close();
    xml.Open("video", {{"name", "Video1"}}).Element("bitRate", encoding.videoBitRate);
    xml.Element("width", encoding.size.width).Element("height", encoding.size.height);
    xml.Element("framesPerSecond", encoding.pictureRate).Element("secondsPerKeyFrame", encoding.secondsPerKeyFrame);

    ByteWriter file;
    for (const char ascii : xml.Xml())
        file.U16Le(ascii);
    return std::string(AsText(file.U16Le(0).View()));
}

std::optional<graph::FilmEncoding> WmvProfile::Decode(std::string_view file) {
    std::string text;
    ByteReader reader(AsBytes(file));
    while (const uint16_t unit = reader.U16Le())
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    const auto document = XmlDocument::Parse(text);
    if (!document) return std::nullopt;

    bool valid = true;
    const auto number = [&](const char* stream, const char* name, int most) {
        const int value = ToInt(document->Root().Child(stream).ChildText(name));
        valid = valid && value > 0 && value <= most;
        return value;
    };
    const graph::FilmEncoding encoding{.size = {number("video", "width", 4096), number("video", "height", 4096)},
                                       .pictureRate = number("video", "framesPerSecond", 120),
                                       .secondsPerKeyFrame = number("video", "secondsPerKeyFrame", 3600),
                                       .videoBitRate = number("video", "bitRate", 100'000'000),
                                       .audioBitRate = number("audio", "bitRate", 320'000)};
    return valid ? std::optional(encoding) : std::nullopt;
}

}  // namespace ilumerio
