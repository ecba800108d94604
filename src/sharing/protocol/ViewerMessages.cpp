/*
 * Turns the viewer's messages into bytes and back. Reading takes one type byte, and `ReadBody`
 * then consumes that type's layout, padding included; writing visits the variant with `Writer`,
 * which must put down the same fields in the same order. The stream's failure is looked at once,
 * after the whole body, so the branches decode without checks of their own.
 */
#include "sharing/protocol/ViewerMessages.h"

namespace ilumerio::sharing {
namespace {

enum class Type : uint8_t {
    SetPixelFormat = 0,
    SetEncodings = 2,
    FramebufferUpdateRequest = 3,
    KeyEvent = 4,
    PointerEvent = 5,
    ClientCutText = 6,
    SetViewport = 7,
};

std::optional<ViewerMessage> ReadBody(Type type, StreamReader& in) {
    switch (type) {
    case Type::SetPixelFormat: {
        in.Skip(3);
        ByteReader fields = in.Fields(PixelFormat::kSize);
        return SetPixelFormat{PixelFormat::Decode(fields)};
    }
    case Type::SetEncodings: {
        in.Skip(1);
        // The count has 16 bits, so a message makes at most 65535 entries, and they are read four
        // bytes at a time.
        SetEncodings message{std::vector<Encoding>(in.Fields(2).U16())};
        for (Encoding& encoding : message.encodings)
            encoding = static_cast<Encoding>(in.Fields(4).U32());
        return message;
    }
    case Type::FramebufferUpdateRequest: {
        ByteReader fields = in.Fields(9);
        const bool incremental = fields.U8() != 0;
        const int x = fields.U16();
        const int y = fields.U16();
        // Braced initialisers run left to right, so the width is read before the height: 10, 20,
        // 30, 40 on the wire give the edges 10, 20, 40, 60.
        return FramebufferUpdateRequest{incremental, {x, y, x + fields.U16(), y + fields.U16()}};
    }
    case Type::KeyEvent: {
        // Two padding bytes go with the flag; `Writer` fills them.
        const bool down = in.Fields(3).U8() != 0;
        return KeyEvent{down, in.Fields(4).U32()};
    }
    case Type::PointerEvent: {
        ByteReader fields = in.Fields(5);
        return PointerEvent{fields.U8(), {fields.U16(), fields.U16()}};
    }
    case Type::ClientCutText:
        return ClientCutText{ReadCutText(in)};
    case Type::SetViewport: {
        in.Skip(1);
        ByteReader fields = in.Fields(12);
        return SetViewport{{fields.U16(), fields.U16(), fields.U16(), fields.U16()}, fields.U16(), fields.U16()};
    }
    }
    // The length of an unknown type is unknown too, so the reader could not find the next message.
    return std::nullopt;
}

struct Writer {
    ByteWriter& Begin(Type type) const { return out.U8(static_cast<uint8_t>(type)); }

    void operator()(const SetPixelFormat& message) const { message.format.Encode(Begin(Type::SetPixelFormat).Fill(3)); }
    void operator()(const SetEncodings& message) const {
        Begin(Type::SetEncodings).U8(0).U16(message.encodings.size());
        for (const Encoding encoding : message.encodings)
            out.U32(static_cast<uint32_t>(encoding));
    }
    void operator()(const FramebufferUpdateRequest& message) const {
        Begin(Type::FramebufferUpdateRequest).U8(message.incremental);
        out.U16(message.area.left).U16(message.area.top).U16(message.area.Width()).U16(message.area.Height());
    }
    void operator()(const KeyEvent& message) const {
        Begin(Type::KeyEvent).U8(message.down).Fill(2).U32(message.keysym);
    }
    void operator()(const PointerEvent& message) const {
        Begin(Type::PointerEvent).U8(message.buttons).U16(message.position.x).U16(message.position.y);
    }
    void operator()(const ClientCutText& message) const {
        WriteCutText(Begin(Type::ClientCutText), message.text.value_or(""));
    }
    void operator()(const SetViewport& message) const {
        Begin(Type::SetViewport).U8(0);
        // Edges travel here, not width and height as in the update request.
        out.U16(message.area.left).U16(message.area.top).U16(message.area.right).U16(message.area.bottom);
        out.U16(message.displayWidth).U16(message.displayHeight);
    }

    ByteWriter& out;
};

}  // namespace

std::optional<ViewerMessage> ReadViewerMessage(StreamReader& in) {
    std::optional<ViewerMessage> message = ReadBody(static_cast<Type>(in.U8()), in);
    // At the end of the stream `ReadBody` may still return a message, made from empty views; it
    // must not get out.
    if (!in.Ok()) return std::nullopt;
    return message;
}

void WriteViewerMessage(ByteWriter& out, const ViewerMessage& message) {
    std::visit(Writer{out}, message);
}

}  // namespace ilumerio::sharing
