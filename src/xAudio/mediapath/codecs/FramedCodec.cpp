/*
 * Does the work around a codec's single-frame functions: it checks sizes, drops silent frames and
 * splits payloads. Decoded sound is also saved in the concealer, if there is one, so that
 * `recover` has something to continue from.
 */
#include "xAudio/mediapath/codecs/FramedCodec.h"

namespace ilumerio {

FramedCodec::FramedCodec(const CodecParam& param, size_t frameBytes)
    : m_FrameBytes(frameBytes), m_FrameSamples(param.samplesPerFrame()) {
    if (param.detectSilence) m_Detector.emplace(param.info.clockRate, m_FrameSamples);
}

size_t FramedCodec::encode(SampleView frame, std::span<uint8_t> payload) {
    if (frame.size() != m_FrameSamples || payload.size() < m_FrameBytes) return 0;
    // A silent frame never reaches the encoder, whose state stays as it was.
    if (m_Detector && m_Detector->detect(frame)) return 0;
    encodeFrame(frame, payload.first(m_FrameBytes));
    return m_FrameBytes;
}

size_t FramedCodec::decode(ByteView payload, Samples out) {
    size_t count = 0;
    // With frames of 33 bytes, a payload of 70 gives two frames, and the last 4 bytes are ignored.
    for (; payload.size() >= m_FrameBytes && out.size() - count >= m_FrameSamples; count += m_FrameSamples) {
        const Samples frame = out.subspan(count, m_FrameSamples);
        if (!decodeFrame(payload.first(m_FrameBytes), frame)) break;
        noteDecoded(frame);
        payload = payload.subspan(m_FrameBytes);
    }
    return count;
}

bool FramedCodec::recover(Samples frame) {
    if (m_Plc) m_Plc->generate(frame);
    return m_Plc != nullptr;
}

// Unless this is called with `conceal` set, `m_Plc` stays null and `recover` returns false.
void FramedCodec::concealWithPlc(const CodecParam& param) {
    if (param.conceal) m_Plc = CreatePlc(param.info.clockRate, m_FrameSamples);
}

void FramedCodec::noteDecoded(Samples samples) {
    if (m_Plc) m_Plc->save(samples);
}

}  // namespace ilumerio
