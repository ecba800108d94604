#pragma once

namespace ilumerio {

/// Every kind of stream that an SDP media line can carry.
enum class CodecId {
    None = 0,
    G729 = 1,
    Pcmu = 2,
    Pcma = 3,
    Ilbc = 4,
    Speex = 5,
    L16 = 6,
    Gsm = 7,
    AmrNb = 8,
    H263 = 9,
    H263Plus = 10,
    H264 = 11,
    Mpeg4 = 12,
    AppShare = 13,
    FileTransfer = 14,
    H261 = 15,
    DesktopShare = 16,
    AudioStream = 17,
    VideoStream = 18,
    AlbumShare = 19,
};

}  // namespace ilumerio
