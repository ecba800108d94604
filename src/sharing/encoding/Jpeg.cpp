/*
 * Wraps libjpeg for images that lie wholly in memory, one row at a time. Both directions run
 * inside a JpegCodec, which turns the library's fatal errors into a false result and frees the
 * codec at the end. Neither the source nor the destination can refill its buffer: they report a
 * suspension instead, and that is how an output over the limit or an input that ends early shows.
 */
#include "sharing/encoding/Jpeg.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>

// Needs <cstdio> first.
#include <jpeglib.h>

namespace ilumerio::sharing {
namespace {

constexpr int kComponents = 3;

/// Owns a compressor or a decompressor, whose errors cannot return and would otherwise end the process.
template <typename Codec>
class JpegCodec {
public:
    JpegCodec() {
        // The library gets pointers to this object and its members, so it must stay where it is
        // while the codec lives.
        m_Codec.err = jpeg_std_error(&m_Errors);
        m_Codec.client_data = this;
        m_Errors.error_exit = [](j_common_ptr codec) {
            std::longjmp(static_cast<JpegCodec*>(codec->client_data)->m_Exit, 1);
        };
        // Warnings and messages would otherwise go to the standard error stream.
        m_Errors.output_message = [](j_common_ptr) {};
    }
    // Works even if creating the codec failed, as a zeroed codec has no memory manager and nothing
    // is freed.
    ~JpegCodec() { jpeg_destroy(reinterpret_cast<j_common_ptr>(&m_Codec)); }

    /// An error jumps out of `work`, which therefore must own nothing.
    bool Run(const std::function<bool(Codec&)>& work) {
        // Returns 0 when the exit is set and 1 after a jump from error_exit. The jump needs this
        // frame to be alive, so library calls that may fail belong inside `work`.
        if (setjmp(m_Exit) != 0) return false;
        return work(m_Codec);
    }

private:
    Codec m_Codec{};
    jpeg_error_mgr m_Errors{};
    std::jmp_buf m_Exit{};
};

// The count comes from the image data, so it is held to what is left: skipping 500 bytes with 200
// remaining skips 200. The decoder then finds no input and suspends.
void SkipInput(j_decompress_ptr codec, long count) {
    const size_t skipped = std::min<size_t>(std::max(count, 0L), codec->src->bytes_in_buffer);
    codec->src->next_input_byte += skipped;
    codec->src->bytes_in_buffer -= skipped;
}

}  // namespace

std::optional<ByteView> EncodeJpeg(std::span<const uint32_t> colours, int width, int quality, size_t limit,
                                   Bytes& buffer) {
    if (buffer.size() < limit) buffer.resize(limit);
    // It lies outside the lambda because its count of free bytes is needed after the codec has
    // gone.
    jpeg_destination_mgr destination{.next_output_byte = buffer.data(),
                                     .free_in_buffer = limit,
                                     .init_destination = [](j_compress_ptr) {},
                                     .empty_output_buffer = [](j_compress_ptr) -> boolean { return FALSE; },
                                     .term_destination = [](j_compress_ptr) {}};
    const bool encoded = JpegCodec<jpeg_compress_struct>().Run([&](jpeg_compress_struct& codec) {
        jpeg_create_compress(&codec);
        // Set after the codec is created, since creation clears the fields apart from the error
        // handler and client data.
        codec.dest = &destination;
        codec.image_width = width;
        codec.image_height = colours.size() / width;
        // The colours as they lie in memory, which spares a copy into bytes of red, green and blue.
        codec.input_components = 4;
        codec.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        jpeg_set_defaults(&codec);
        jpeg_set_quality(&codec, quality, TRUE);
        jpeg_start_compress(&codec, TRUE);
        while (codec.next_scanline < codec.image_height) {
            auto* row = reinterpret_cast<JSAMPLE*>(const_cast<uint32_t*>(&colours[codec.next_scanline * width]));
            // No row is taken once the buffer is full. If it fills only while the image is being
            // finished, the library raises an error, which ends in false as well.
            if (jpeg_write_scanlines(&codec, &row, 1) != 1) return false;
        }
        jpeg_finish_compress(&codec);
        return true;
    });
    if (!encoded) return std::nullopt;
    // With a limit of 3000 and 1200 bytes still free, the image is the first 1800 bytes.
    return ByteView(buffer).first(limit - destination.free_in_buffer);
}

bool DecodeJpeg(ByteView data, int height, std::span<uint32_t> row, const std::function<void()>& onRow) {
    jpeg_source_mgr source{.next_input_byte = data.data(),
                           .bytes_in_buffer = data.size(),
                           .init_source = [](j_decompress_ptr) {},
                           .fill_input_buffer = [](j_decompress_ptr) -> boolean { return FALSE; },
                           .skip_input_data = SkipInput,
                           .resync_to_restart = jpeg_resync_to_restart,
                           .term_source = [](j_decompress_ptr) {}};
    const auto width = static_cast<int>(row.size());
    return JpegCodec<jpeg_decompress_struct>().Run([&](jpeg_decompress_struct& codec) {
        jpeg_create_decompress(&codec);
        codec.src = &source;
        // A header that is cut short comes back as suspended and is refused here. Images of
        // several scans would make the library hold the whole picture before giving the first row.
        if (jpeg_read_header(&codec, TRUE) != JPEG_HEADER_OK || jpeg_has_multiple_scans(&codec)) return false;
        // This must come before any decoding, as the library writes rows of the image's own width
        // into `row`.
        if (static_cast<int>(codec.image_width) != width || static_cast<int>(codec.image_height) != height)
            return false;
        if (codec.num_components != kComponents) return false;
        // The library fills the fourth byte with 0xFF, so each pixel comes out as the colour that it is.
        codec.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        if (!jpeg_start_decompress(&codec)) return false;
        auto* target = reinterpret_cast<JSAMPLE*>(row.data());
        // When the input runs out, no row is returned and the loop ends, with the result still
        // true. Every row reuses the same memory, so `onRow` has to use it before it returns.
        while (codec.output_scanline < codec.output_height && jpeg_read_scanlines(&codec, &target, 1) == 1)
            onRow();
        return true;
    });
}

}  // namespace ilumerio::sharing
