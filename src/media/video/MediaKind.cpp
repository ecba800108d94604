#include "media/video/MediaKind.h"

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr struct {
    std::string_view extension;
    MediaKind kind;
    const char* container;
} kKinds[] = {
    {".mpg", MediaKind::MpegSystem, "mpeg"}, {".mpeg", MediaKind::MpegSystem, "mpeg"},
    {".mpa", MediaKind::MpegAudio, "mp3"},   {".mpv", MediaKind::MpegVideo, "mpegvideo"},
    {".dat", MediaKind::VideoCd, "mpeg"},    {".avi", MediaKind::Avi, "avi"},
    {".mov", MediaKind::QuickTime, "mov"},   {".wav", MediaKind::Wave, "wav"},
    {".asf", MediaKind::Asf, "asf"},         {".wmv", MediaKind::Asf, "asf"},
};

}  // namespace

std::optional<MediaKind> MediaKindFromExtension(std::string_view fileName) {
    for (const auto& row : kKinds) {
        if (fileName.ends_with(row.extension) || fileName.ends_with(ToUpper(row.extension))) return row.kind;
    }
    return std::nullopt;
}

const char* ContainerOf(MediaKind kind) {
    for (const auto& row : kKinds) {
        if (row.kind == kind) return row.container;
    }
    return nullptr;
}

}  // namespace ilumerio
