#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Memory.h"

namespace ilumerio {

/// A response's status line and headers, with the empty line that ends them.
class ResponseHead {
public:
    explicit ResponseHead(std::string text = {});

    const std::string& Text() const { return m_Text; }

    /// 0 without an "HTTP/1" status line.
    int Status() const { return m_Status; }

    /// What follows the colon in each header of that name, in any case.
    std::vector<std::string> Values(std::string_view name) const;
    std::optional<std::string> Value(std::string_view name) const;

private:
    std::string m_Text;
    int m_Status = 0;
};

/// Reads one response from blocks that may be cut anywhere, looking at each byte once.
class ResponseParser {
public:
    static constexpr size_t kMaxHeadSize = 65536;

    /// The longest body that a client holds in memory. So much of a declared length is reserved at once, for a body
    /// that grew step by step would be copied at every step. Its memory takes large pages where it can.
    static constexpr size_t kMaxBodySize = 64 << 20;

    /// The answer that opens a tunnel has no body, whatever its headers say. A body that is not kept, but taken from
    /// `body` block by block (into a file), needs no room for its whole length.
    explicit ResponseParser(bool answersConnect = false, bool keepsBody = true)
        : m_AnswersConnect(answersConnect), m_KeepsBody(keepsBody) {}

    /// Appends the body's bytes in `block` to `body`. What follows the response is ignored. A kept body fails once
    /// it would grow beyond `kMaxBodySize`. The pages of a large kept body may be brought in until the response is
    /// whole or has failed, or the parser goes: till then, `body` must neither go nor be given other memory.
    void Feed(std::string_view block, std::string& body);

    /// The peer has closed the connection, which completes a body without a length and fails any other.
    void Finish();

    /// The body's bytes that are sure to come, or 1.
    size_t BytesAwaited() const { return m_State == State::SizedBody || m_State == State::ChunkData ? m_Remaining : 1; }

    bool HasHead() const { return !m_Head.Text().empty(); }
    bool IsComplete() const { return m_State == State::Complete; }
    bool HasFailed() const { return m_State == State::Failed; }
    const ResponseHead& Head() const { return m_Head; }

private:
    enum class State { Head, SizedBody, BodyUntilClose, ChunkSize, ChunkData, ChunkEnd, Trailer, Complete, Failed };

    /// Moves bytes from `block` to `m_Pending` up to and including `end`. True when that has come.
    bool CollectUntil(std::string_view& block, std::string_view end);
    State AfterPending();
    void Reserve(std::string& body);

    /// Fails a kept body that would grow beyond `kMaxBodySize`.
    void Append(std::string& body, std::string_view bytes);
    /// Once the response is whole or has failed, nothing touches the body's memory but its owner.
    void Settle();
    State AfterHead(std::string text);

    bool m_AnswersConnect;
    bool m_KeepsBody;
    State m_State = State::Head;
    std::string m_Pending;
    ResponseHead m_Head;
    uint64_t m_Remaining = 0;
    PageFiller m_Filler;  ///< Brings in a large reserved body's pages ahead of its bytes.
};

}  // namespace ilumerio
