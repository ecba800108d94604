#include "sharing/viewer/ServerMessageReader.h"

#include "platform/desktop/Latin1.h"
#include "sharing/encoding/CursorCoding.h"

namespace ilumerio::sharing {
namespace {

constexpr size_t kViewportReplyBody = 13;

}  // namespace

ServerMessageReader::ServerMessageReader(StreamReader& in, const PixelFormat& format, ViewerPictureBuffer& picture,
                                         ViewerSurface& surface)
    : m_In(in),
      m_Format(format),
      m_Picture(picture),
      m_Surface(surface),
      m_Decoder(in, format, std::bind_front(&ViewerPictureBuffer::SetRow, &picture)) {}

bool ServerMessageReader::ReadMessage() {
    const auto type = static_cast<ServerMessageType>(m_In.U8());
    if (!m_In.Ok()) return false;
    switch (type) {
    case ServerMessageType::FramebufferUpdate:
        if (!ReadUpdate()) return false;
        m_Surface.UpdateComplete();
        break;
    case ServerMessageType::Bell:
        m_Surface.Bell();
        break;
    case ServerMessageType::ServerCutText:
        if (const auto text = ReadCutText(m_In)) m_Surface.SetClipboard(desktop::Latin1ToUtf8(*text));
        break;
    case ServerMessageType::ViewportReply:
        m_In.Skip(kViewportReplyBody);
        break;
    default:
        // A colour map is an error too, since the viewer asks for true colour.
        if (type < ServerMessageType::FirstReserved) return false;
        m_In.Skip(3);
        m_In.Skip(m_In.Fields(4).U32());
    }
    return m_In.Ok();
}

bool ServerMessageReader::ReadUpdate() {
    m_In.Skip(1);
    for (int count = m_In.Fields(2).U16(); count > 0; --count) {
        const RectHeader header = RectHeader::Read(m_In);
        if (!m_In.Ok() || !ReadRect(header)) return false;
        if (header.encoding == Encoding::LastRect || header.encoding == Encoding::NewFBSize) break;
    }
    return m_In.Ok();
}

bool ServerMessageReader::ReadRect(const RectHeader& header) {
    const Rect& area = header.area;
    switch (header.encoding) {
    case Encoding::Raw:
    case Encoding::Compressed:
        if (!m_Picture.Bounds().Contains(area)) return false;
        if (!(header.encoding == Encoding::Raw ? m_Decoder.DecodeRaw(area) : m_Decoder.DecodeCompressed(area)))
            return false;
        Invalidate(m_Surface, {&area, 1});
        return true;
    case Encoding::XCursor:
    case Encoding::RichCursor: {
        std::optional<CursorImage> shape = ReadCursorShape(m_In, header, m_Format);
        if (shape) Invalidate(m_Surface, m_Picture.SetSoftCursor(std::move(*shape)));
        return shape.has_value();
    }
    case Encoding::PointerPos:
        Invalidate(m_Surface, m_Picture.MoveSoftCursor({area.left, area.top}));
        return true;
    case Encoding::NewFBSize:
        if (!m_Picture.Resize(area.Width(), area.Height())) return false;
        m_Surface.Resized(area.Width(), area.Height());
        return true;
    default:
        return true;
    }
}

}  // namespace ilumerio::sharing
