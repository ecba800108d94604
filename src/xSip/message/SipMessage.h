#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/SipStackConfig.h"
#include "model/VideoFormat.h"
#include "xSip/message/SipCall.h"
#include "xSip/message/SipDialog.h"
#include "xSip/message/SipMethod.h"
#include "xSip/message/SipRecords.h"
#include "xSip/message/SipStatus.h"
#include "xSip/message/SipSubscription.h"
#include "xSip/message/sdp/MediaDirection.h"
#include "xUtil/EngineEvent.h"

namespace ilumerio {

class HeaderLines;
class MessageWriter;
struct HeaderLine;
struct HeaderName;

/// One SIP request or response: its text, the fields read from it or written into it, and the settings of the account
/// that it belongs to, as they stood when it was made, which messages share unchanged. A received message is made from
/// its text and parsed; one to send is made from the account alone and filled by one builder. Nothing here fails: what
/// is missing reads as empty or zero. One thread at a time may use it.
class SipMessage : public EngineEvent {
public:
    static constexpr int kEventType = 101;

    /// With the default account.
    explicit SipMessage(std::string text);
    /// Shares the settings of a message that this thread made lately with equal ones, if one still has them; else takes
    /// a copy of its own.
    explicit SipMessage(const SipStackConfig& config, std::string text = {}, std::string sourceAddress = {},
                        int32_t sourcePort = 0);
    explicit SipMessage(std::shared_ptr<const SipStackConfig> config, std::string text = {},
                        std::string sourceAddress = {}, int32_t sourcePort = 0);

    /// Fills the fields below from the text. Call it once. It accepts any bytes.
    void Parse();

    /// Whether both belong to one transaction. The method plays no part, and the To tag only when both have one.
    bool Matches(const SipMessage& other) const;

    /// Whether `response` answers this request of ours, which went without a branch in its Via: the answer has none
    /// either, so it is known by what the request carried. Call-ID, CSeq number and method, From tag and our Via's
    /// sent-by; the To tag plays no part, since a proxy answers a CANCEL under a tag of its own.
    bool IsAnswerWithoutBranch(const SipMessage& response) const;

    // In RequestChecks.cpp: what a parsed message must be before anything acts on it.

    /// Why this request is malformed or asks for what we lack; empty when it may be served. A refused ACK is dropped,
    /// not answered. Only of a parsed message: `Parse` judges the Via, From, To and Contact values as it reads them,
    /// and before it they would all pass.
    std::optional<Refusal> CheckRequest(RequestRules rules) const;

    /// Whether this response may be read: it has a Via, a status code and a CSeq that can be.
    bool IsReadableResponse() const;

    const std::string& Text() const { return m_Text; }
    const SipStackConfig& Config() const { return *m_Config; }
    /// For the messages built from this one, which share its settings.
    const std::shared_ptr<const SipStackConfig>& SharedConfig() const { return m_Config; }
    bool IsRequest() const { return m_IsRequest; }
    SipMethod Method() const { return m_Method; }  ///< That of the CSeq line, when there is one.
    int StatusCode() const { return m_StatusCode; }
    const std::string& CallId() const { return m_CallId; }
    int32_t CSeq() const { return m_CSeq; }
    const std::string& Branch() const { return m_Branch; }
    const std::string& FromTag() const { return m_FromTag; }
    const std::string& ToTag() const { return m_ToTag; }
    const std::string& ToUser() const { return m_ToUser; }
    const std::string& Contact() const { return m_Contact; }
    const std::string& ContactExpires() const { return m_ContactExpires; }
    const std::string& RouteSet() const { return m_RouteSet; }
    const std::string& ViaList() const { return m_ViaList; }
    const std::string& ViaReceived() const { return m_ViaReceived; }
    int32_t ViaRport() const { return m_ViaRport; }
    const SipChallenge& Challenge() const { return m_Challenge; }
    const std::string& ContentType() const { return m_ContentType; }
    const std::string& Body() const { return m_Body; }  ///< Without CR, and with one more LF at its end.
    const std::string& SourceAddress() const { return m_SourceAddress; }
    /// Of an answer built from a parsed request on the dial-out account: the port that the request's top Via asks
    /// answers over UDP to go to (RFC 3261 18.2.2, RFC 3581). Zero for other messages, and for a request without a Via.
    uint16_t AnswerPort() const { return m_AnswerPort; }
    int32_t SourcePort() const { return m_SourcePort; }

    /// For the messages that are built from this one; the text stays as it is.
    void SetToTag(std::string tag) { m_ToTag = std::move(tag); }

    // Headers read on demand, from a parsed or an unparsed message. The text is split into lines only once.

    DialogInfo GetDialogInfo() const;
    std::string GetFromUser() const;
    std::string GetToUser() const;
    std::string GetReferTo() const;  ///< The user alone.
    std::string GetEncryptionKey() const;
    std::string ReadRemoteEpid() const;
    int32_t GetMaxForwards() const;  ///< -1 when absent.
    P2PHeaders GetP2PHeaders() const;
    ExpiresInfo GetExpiresInfo() const;

    /// Every value of every Contact line, in their order.
    std::vector<ContactBinding> GetContacts() const;

    /// Every value of every line of a header that is a comma-separated list, such as Accept or Supported.
    std::vector<std::string> GetValues(const HeaderName& header) const;
    SubscriptionInfo GetSubscriptionInfo() const;
    SubscribeResponseInfo GetSubscribeResponseInfo() const;
    OcsRegistration GetOcsRegistrationHeaders() const;

    /// Stores what an "IMS" registrar answered.
    void GetRegistrationInfo(SipStackConfig& config) const;

    // Bindings.cpp

    /// How long a registrar's 200 keeps the binding of `ownContact` ("sip:user@host:port"): its "expires" parameter
    /// among all the bindings listed, else the Expires header; the text as it stands, empty when neither is there.
    std::string GrantedExpiry(std::string_view ownContact) const;

    /// How long a refusal asks us to wait before we try again (RFC 3261 20.33: its delta-seconds, without the
    /// comment or the duration); none when it does not say, or says it in no number.
    std::optional<std::chrono::seconds> RetryAfter() const;

    // Requests outside a call. An empty Call-ID or From tag stands for a new one.

    void BuildRegister(const SipChallenge& challenge, std::string_view callId, std::string_view fromTag = {});
    void BuildUnregister(const SipChallenge& challenge, std::string_view callId, std::string_view fromTag = {});
    void BuildMessage(const InstantMessage& message);
    void BuildMessageWithAuth(const InstantMessage& message, const SipChallenge& challenge, std::string_view callId);
    void BuildPublish(bool withDocument, const SipChallenge& challenge, std::string_view callId);
    void BuildDialogSubscribe(std::string_view target, const SipChallenge& challenge, std::string_view callId);
    void BuildSubscribe(const SipSubscription& subscription, const SipChallenge& challenge);
    void BuildOptions(std::string_view target, std::string_view contentType);
    void BuildKeepAliveOptions(std::string_view target);

    /// `headerLines` are whole lines, each with its CR LF.
    void BuildInfo(std::string_view target, std::string_view headerLines);
    void BuildP2PInfo(std::string_view target, std::string_view headerLines, std::string_view body, int maxForwards);

    void BuildBatchSubscribe(const std::vector<std::string>& buddies);
    void BuildProvisioningSubscribe();
    void BuildRoamingSelfSubscribe();
    void BuildRoamingContactsSubscribe();

    // Requests of a call. The dialog's local tag goes into From and its remote tag into To.

    /// An empty Call-ID or From tag stands for a new one.
    void BuildInvite(const SipCall& call, const VideoFormats& formats, const SipChallenge& challenge,
                     std::string_view callId, std::string_view fromTag);
    void BuildReInviteWithVideo(const SipCall& call, const VideoFormats& formats, const SipDialog& dialog,
                                const SipChallenge& challenge);
    void BuildReInviteWithoutVideo(const SipCall& call, const SipDialog& dialog, const SipChallenge& challenge);
    void BuildHoldReInvite(const SipCall& call, const SipDialog& dialog, const SipChallenge& challenge);
    void BuildResumeReInvite(const SipCall& call, const SipDialog& dialog, const SipChallenge& challenge);

    /// A `headerName` that is not empty adds "P-<headerName>: true".
    void BuildUpdate(const SipCall& call, const VideoFormats& formats, const SipDialog& dialog,
                     const SipChallenge& challenge, std::string_view headerName);

    /// To the INVITE's target, with its To: without the tag of any provisional answer.
    void BuildCancel(const SipCall& call, const SipMessage& invite);
    /// Of a re-INVITE: its Request-URI, Via, parties with both tags and Route lines, as they stand (RFC 3261 9.1).
    void BuildReInviteCancel(const SipMessage& reInvite);

    /// The ACK of a 2xx (`ofSuccess`) is a transaction of its own, with a branch of its own; that of a refusal has
    /// the INVITE's.
    void BuildInviteAck(const SipMessage& invite, std::string_view routeSet, bool ofSuccess = false);
    void BuildInviteAckToContact(const SipMessage& invite, std::string_view contact, std::string_view routeSet);

    /// The side that did not place the call (`outgoing` false) writes the dialog's names into To and From.
    void BuildBye(std::string_view remoteParty, const SipDialog& dialog, bool outgoing);
    void BuildRefer(std::string_view remoteUser, std::string_view transferTarget, const SipDialog& dialog);
    void BuildReferNotify(std::string_view remoteUser, const SipDialog& dialog, int code);

    // Answers to an INVITE or UPDATE. `parties` is the `GetDialogInfo` of the request.

    void BuildTrying(const SipMessage& request, const DialogInfo& parties);
    void BuildRinging(const SipMessage& request, const DialogInfo& parties);
    void BuildSessionProgress(const SipMessage& request, const DialogInfo& parties, const SipCall& call,
                              const VideoFormats& formats);
    /// Answers `request`'s offer with the media of the call, in `direction`.
    void BuildOkWithOffer(const SipMessage& request, const DialogInfo& parties, const SipCall& call,
                          std::string_view routeSet, int code, MediaDirection direction = MediaDirection::SendReceive);
    void BuildInviteOk(const SipMessage& request, const DialogInfo& parties, const SipCall& call);
    /// Answers a re-INVITE with the media of the call as they stand, in `direction`.
    void BuildReInviteOk(const SipMessage& request, const DialogInfo& parties, const SipCall& call,
                         MediaDirection direction);
    void BuildRedirect(const SipMessage& request, const DialogInfo& parties, std::string_view target);
    void BuildUnsupportedMediaType(const SipMessage& request, const DialogInfo& parties);
    void BuildTemporarilyUnavailable(const SipMessage& request, const DialogInfo& parties,
                                     std::string_view headerLines);
    void BuildRequestTerminated(const SipMessage& request, const DialogInfo& parties);

    // Texts that reply to this message.

    /// Echoes all the headers and the body.
    std::string BuildResponse(int code) const;

    /// Echoes the headers but not the body.
    std::string BuildEmptyResponse(int code) const;

    /// Echoes only what identifies the transaction.
    std::string BuildMinimalResponse(int code) const;

    /// The final answer of a stateless refusal: what identifies the transaction, a To tag, and the refusal's lines.
    std::string BuildRefusal(const Refusal& refusal) const;

    /// For a parsed final answer that no transaction took. Without its dialog's route set, the answer's own is used.
    std::string BuildAck(std::string_view routeSet = {}) const;

    /// The Authorization line, with its CR LF, for the method being built; empty for a challenge that we cannot
    /// answer. An NTLM challenge leaves the session's keys in `Config()`.
    std::string BuildAuthorization(const SipChallenge& challenge, std::string_view calledParty = {});

private:
    const HeaderLines& Headers() const;
    void SetText(std::string text);

    void ParseStartLine(std::string_view line);
    void ParseHeader(const HeaderLine& line);
    void ParseVia(const HeaderLine& line);
    void ParseRoute(const HeaderLine& line);
    void ParseContact(const HeaderLine& line);
    void ParseWwwAuthenticate(const HeaderLine& line);

    static std::string NewBranch();

    /// Takes a new branch and CSeq, and a new Call-ID and From tag where none is given.
    void BeginRequest(SipMethod method, std::string_view callId = {}, std::string_view fromTag = {});
    void BeginRequest(SipMethod method, const SipDialog& dialog);
    void CopyTransactionKey(const SipMessage& other);

    /// The request line and the lines from To to CSeq, for a user of our domain.
    MessageWriter RequestTo(std::string_view user, std::string_view firstLines = {}) const;
    MessageWriter OcsSubscribe(std::string_view authorizationHeader, std::optional<int> expiry = {});
    void WriteRegister(std::string_view authorization, int32_t expiry, std::string_view contactParameter);
    void WriteMessage(const InstantMessage& message, std::string_view firstLines, std::string_view authorization);
    void WriteOcsInvite(std::string_view sdp);
    void WriteOffer(SipMethod method, const SipCall& call, const SipDialog& dialog, const SipChallenge& challenge,
                    std::string_view sdp, std::string_view headerLines = {});
    void WriteAck(const SipMessage& invite, std::string_view uri, std::string_view routeLines, bool ofSuccess);

    void BeginResponse(const SipMessage& request, int code);
    std::string ReturnPath(const SipMessage& request) const;
    void WriteBareResponse(const SipMessage& request, const DialogInfo& parties, bool withToTag);
    void WriteRefusal(const SipMessage& request, const DialogInfo& parties, int code, std::string_view headerLines);
    void WriteOk(const SipMessage& request, const DialogInfo& parties, const SipCall& call, std::string_view sdp,
                 std::string_view routeSet = {});

    /// This request's header lines and the blank line after them, as an answer repeats them. A final answer gets our
    /// To tag where the request has none. `dropBodyHeaders` leaves out the body's lines and says it has none.
    std::string EchoedHeaders(int code, bool dropBodyHeaders) const;

    /// The status line in front of `rest`, which is what is echoed of this request.
    std::string Echo(int code, std::string_view rest) const;

    /// What `GetDialogInfo` gives, as `Parse` found it on its way: views into the header lines, the last of each.
    struct PartyViews {
        bool parsed = false;
        std::string_view from;  ///< Up to the tag.
        std::string_view to;
        std::string_view contact;
        std::string_view fromUser;
    };

    std::string m_Text;
    std::shared_ptr<const SipStackConfig> m_Config;        ///< Never null, never changed in place.
    mutable std::shared_ptr<const HeaderLines> m_Headers;  ///< Made on first use; copies of the message share it.
    PartyViews m_Parties;                                  ///< Into `m_Headers`, which holds what they view.

    bool m_IsRequest = true;
    SipMethod m_Method = SipMethod::None;
    int m_StatusCode = 0;
    std::string m_CallId;
    int32_t m_CSeq = -1;
    std::string m_Branch;
    std::string m_FromTag;
    std::string m_ToTag;
    std::string m_ToUser;
    std::string m_RemoteParty;
    std::string m_Contact;
    std::string m_ContactExpires;
    std::string m_RouteSet;          ///< The loose routes of Record-Route and Route, in their order.
    std::string m_RecordRouteLines;  ///< As received.
    std::string m_ViaList;           ///< Each entry reduced to protocol, address and branch.
    std::string m_ViaLines;          ///< As received.
    std::string m_ViaReceived;
    int32_t m_ViaRport = 0;
    /// Where the first value of the first Via line lies in `m_ViaLines`, up to any comma.
    size_t m_TopViaOffset = 0;
    size_t m_TopViaSize = 0;
    mutable uint16_t m_AnswerPort = 0;  ///< Of a request, read from its top Via for its first answer.
    /// A value of Via, From, To or Contact is no address that can be answered, as the parse found it.
    bool m_HasMalformedAddress = false;
    SipChallenge m_Challenge;
    std::string m_ContentType;
    std::string m_Body;
    std::string m_SourceAddress;
    int32_t m_SourcePort = 0;
};

}  // namespace ilumerio
