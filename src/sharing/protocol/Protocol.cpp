/*
 * Reads and writes parts of the sharing protocol field by field, in the same order on both sides.
 * Fixed parts are fetched at once through `Fields` and then picked apart. A failed read shows in
 * the stream's `Ok()`, which most readers here turn into an empty result, while `RectHeader::Read`
 * leaves that test to its caller.
 */
#include "sharing/protocol/Protocol.h"

namespace ilumerio::sharing {
namespace {

constexpr size_t kMaxName = 4096;

}  // namespace

std::optional<Opening> Opening::Read(StreamReader& in) {
    ByteReader fields = in.Fields(5);
    const Opening opening{fields.U16(), fields.U16()};
    return in.Ok() ? std::optional(opening) : std::nullopt;
}

void Opening::Write(ByteWriter& out) const {
    out.U16(width).U16(height).U8(0);
}

std::optional<ServerInit> ServerInit::Read(StreamReader& in) {
    ByteReader fields = in.Fields(12 + PixelFormat::kSize);
    // Just the sizes travel, so both areas start at 0, 0 whatever place they had at the sender.
    ServerInit init{
        {0, 0, fields.U16(), fields.U16()}, {0, 0, fields.U16(), fields.U16()}, PixelFormat::Decode(fields)};
    const size_t nameLength = fields.U32();
    // Tested before `Take`, so that an absurd length is not asked of the stream.
    if (nameLength > kMaxName) return std::nullopt;
    init.name = AsText(in.Take(nameLength));
    return in.Ok() ? std::optional(init) : std::nullopt;
}

void ServerInit::Write(ByteWriter& out) const {
    out.U16(sharedArea.Width()).U16(sharedArea.Height()).U16(display.Width()).U16(display.Height());
    format.Encode(out);
    out.U32(name.size()).Append(name);
}

RectHeader RectHeader::Read(StreamReader& in) {
    ByteReader fields = in.Fields(12);
    // Kept in variables because the right and bottom edges are made from them and the size that
    // follows.
    const int x = fields.U16();
    const int y = fields.U16();
    return {{x, y, x + fields.U16(), y + fields.U16()}, static_cast<Encoding>(fields.U32())};
}

void RectHeader::Write(ByteWriter& out) const {
    out.U16(area.left).U16(area.top).U16(area.Width()).U16(area.Height()).U32(static_cast<uint32_t>(encoding));
}

void WriteViewportReply(ByteWriter& out, const Rect& viewport) {
    out.U8(static_cast<uint8_t>(ServerMessageType::ViewportReply)).U8(0);
    out.U16(viewport.left).U16(viewport.top).U16(viewport.right).U16(viewport.bottom);
    out.U16(viewport.Width()).U16(viewport.Height());
}

void WriteColourMap(ByteWriter& out, std::span<const uint32_t> colours) {
    out.U8(static_cast<uint8_t>(ServerMessageType::SetColourMapEntries)).U8(0).U16(0).U16(colours.size());
    // Each component takes two bytes with its value in the first: red 0x80 goes out as 80 00.
    for (const uint32_t colour : colours)
        out.U8(colour >> 16).U8(0).U8(colour >> 8).U8(0).U8(colour).U8(0);
}

void WriteCutText(ByteWriter& out, std::string_view text) {
    std::string lines(text);
    // Done before the length is taken: two letters with CR and LF between them count as 3 bytes,
    // not 4.
    std::erase(lines, '\r');
    out.Fill(3).U32(lines.size()).Append(lines);
}

std::optional<std::string> ReadCutText(StreamReader& in) {
    in.Skip(3);
    const size_t length = in.Fields(4).U32();
    if (length > kMaxCutText) {
        // Skipped so that reading can go on with the next message. The caller can tell this from a
        // failed read by `Ok()`.
        in.Skip(length);
        return std::nullopt;
    }
    const std::string_view text = AsText(in.Take(length));
    return in.Ok() ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace ilumerio::sharing
