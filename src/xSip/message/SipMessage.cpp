#include "xSip/message/SipMessage.h"

#include <algorithm>
#include <array>

#include "xSip/message/HeaderLines.h"
#include "xSip/message/HeaderValues.h"
#include "xSip/message/SequenceCounter.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

/// The digest of our address that ends each Call-ID we make. The address seldom changes, so the last one is kept.
const std::string& AddressDigest(const std::string& address) {
    thread_local std::string digested;
    thread_local std::string digest;
    if (digest.empty() || address != digested) {
        digest = Md5Hex(address);
        digested = address;
    }
    return digest;
}

/// The id and "_" before the digest in a Call-ID of ours, at the longest.
constexpr size_t kLongestCallIdStart = 32;

/// Settings equal to `config`, shared with the messages made before that are still alive. A stack makes its messages
/// from its two accounts, whose settings seldom change, on its queue thread and on the threads that call it, so the
/// last few made on each thread are nearly always found, at the cost of a comparison; changed settings take the place
/// of the oldest. The thread keeps no hold on them: settings, and the password among them, go with the last message
/// that has them, not with the thread.
std::shared_ptr<const SipStackConfig> SharedSettings(const SipStackConfig& config) {
    thread_local std::array<std::weak_ptr<const SipStackConfig>, 4> kept;
    thread_local size_t oldest = 0;
    for (const std::weak_ptr<const SipStackConfig>& made : kept) {
        std::shared_ptr<const SipStackConfig> settings = made.lock();
        if (settings && *settings == config) return settings;
    }
    // Apart from the shared count, which a weak hold keeps until its place is taken: the settings are freed whole.
    std::shared_ptr<const SipStackConfig> settings(std::make_unique<const SipStackConfig>(config));
    kept[oldest] = settings;
    oldest = (oldest + 1) % kept.size();
    return settings;
}

/// Those of a message read without an account.
const std::shared_ptr<const SipStackConfig>& DefaultSettings() {
    static const auto settings = std::make_shared<const SipStackConfig>();
    return settings;
}

}  // namespace

SipMessage::SipMessage(std::string text) : SipMessage(DefaultSettings(), std::move(text)) {}

SipMessage::SipMessage(const SipStackConfig& config, std::string text, std::string sourceAddress, int32_t sourcePort)
    : SipMessage(SharedSettings(config), std::move(text), std::move(sourceAddress), sourcePort) {}

SipMessage::SipMessage(std::shared_ptr<const SipStackConfig> config, std::string text, std::string sourceAddress,
                       int32_t sourcePort)
    : EngineEvent(kEventType),
      m_Text(std::move(text)),
      m_Config(std::move(config)),
      m_SourceAddress(std::move(sourceAddress)),
      m_SourcePort(sourcePort) {}

bool SipMessage::Matches(const SipMessage& other) const {
    const bool tagsAgree = m_ToTag.empty() || other.m_ToTag.empty() || m_ToTag == other.m_ToTag;
    return tagsAgree && m_CSeq == other.m_CSeq && m_Branch == other.m_Branch && m_FromTag == other.m_FromTag &&
           m_CallId == other.m_CallId;
}

bool SipMessage::IsAnswerWithoutBranch(const SipMessage& response) const {
    if (!m_IsRequest || response.m_IsRequest || !response.m_Branch.empty()) return false;
    if (response.m_CallId != m_CallId || response.m_CSeq != m_CSeq || response.m_Method != m_Method ||
        response.m_FromTag != m_FromTag) {
        return false;
    }
    // Our own Via, as the text that went out has it: one entry.
    const std::string_view ours = Headers().First(sip_header::kVia).value;
    const std::string_view parameters = ours.substr(std::min(ours.find(';'), ours.size()));
    if (ours.empty() || ParameterOf(parameters, "branch")) return false;
    std::string room;
    const std::string_view sentBy = SentProtocolAndBy(ours, room);
    const std::string_view echoed = std::string_view(response.m_ViaList).substr(0, response.m_ViaList.find(", "));
    return EqualsIgnoreCase(echoed, sentBy);
}

const HeaderLines& SipMessage::Headers() const {
    if (!m_Headers) m_Headers = std::make_shared<const HeaderLines>(m_Text);
    return *m_Headers;
}

void SipMessage::SetText(std::string text) {
    m_Text = std::move(text);
    m_Headers.reset();
    m_Parties = {};
}

std::string SipMessage::NewBranch() {
    // The magic cookie of RFC 3261, by which a proxy knows that the branch alone tells the transaction.
    std::string branch = "z9hG4bK_";
    AppendUniqueId(branch);
    return branch;
}

void SipMessage::BeginRequest(SipMethod method, std::string_view callId, std::string_view fromTag) {
    m_Method = method;
    m_FromTag = fromTag.empty() ? MakeUniqueId() : std::string(fromTag);
    m_Branch = NewBranch();
    if (callId.empty()) {
        // Written in place: every request outside a dialog makes one, and a list's announcements are a thousand.
        const std::string& digest = AddressDigest(Config().localAddress);
        m_CallId.clear();
        m_CallId.reserve(kLongestCallIdStart + digest.size());
        AppendUniqueId(m_CallId);
        m_CallId.append(1, '_').append(digest);
    } else {
        m_CallId = callId;
    }
    m_CSeq = SequenceCounter::Next();
}

void SipMessage::BeginRequest(SipMethod method, const SipDialog& dialog) {
    BeginRequest(method, dialog.callId, dialog.localTag);
    m_ToTag = dialog.remoteTag;
}

void SipMessage::CopyTransactionKey(const SipMessage& other) {
    m_Branch = other.m_Branch;
    m_FromTag = other.m_FromTag;
    m_ToTag = other.m_ToTag;
    m_CallId = other.m_CallId;
    m_CSeq = other.m_CSeq;
}

}  // namespace ilumerio
