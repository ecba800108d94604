/*
 * Stores, lists, marks and deletes the messages in users' mailboxes, and hands out recorded
 * videos. Everything left by a sender goes through Store, which checks the contact and the
 * mailbox's limits before it inserts. The methods run in the caller's transaction and leave the
 * commit to it, so a refusal halfway undoes their earlier steps. Recordings stay in the database
 * as the text that came in; FindVideo decodes a video only when it is fetched.
 */
#include <algorithm>

#include "platform/system/Random.h"
#include "service/web/Methods.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

// Offline texts, voice and video messages and video profiles are all rows of "messages", told apart by their kind.
namespace ilumerio::service::web {
namespace {

constexpr size_t kMaxTextSize = 16 << 10;
// Limits one owner's rows of all kinds together, in bytes of text and data.
constexpr int64_t kMailboxSize = 512 << 20;
constexpr int64_t kMailboxMessages = 5000;
constexpr size_t kMediaNameLength = 32;
constexpr int kLongestRecording = 3600;  // Seconds; the client records for a few minutes at most.

void Store(Call& call, const std::string& to, const std::string& kind, const std::string& text, const std::string& data,
           int seconds = 0) {
    // One's own mailbox needs no acceptance, which SaveVideoProfile relies on. For anyone else it
    // is the receiver who must have accepted the sender, not the other way round.
    if (to != call.user && !Accepts(call.db, to, call.user)) {
        throw Refusal(Status::Forbidden, "You can leave messages only for contacts who have accepted you.");
    }
    const auto size = static_cast<int64_t>(text.size() + data.size());
    const Json used =
        call.db.Row("SELECT count(*) AS count, coalesce(sum(size), 0) AS size FROM messages WHERE owner = ?", {to});
    // With 500 MiB used, a message of 12 MiB still fits exactly, while one byte more is refused.
    // The count and the insert share a transaction, so no other message slips in between.
    if (used["count"] >= kMailboxMessages || used["size"] > kMailboxSize - size) {
        throw Refusal(Status::TooLarge, "That user's mailbox is full.");
    }
    // Only videos are fetched by URL and get a random name. FindVideo asks for nothing but that
    // name, so whoever knows it can load the video.
    const Json mediaName = kind == "video" || kind == "profile" ? Json(RandomText(kMediaNameLength)) : Json();
    call.db.Rows(
        "INSERT INTO messages (owner, sender, kind, text, mediaName, size, data, seconds) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {to, call.user, kind, KeepValidUtf8(text, "\t\n"), mediaName, size, data, seconds});
}

const std::string& Recording(const Arguments& in, const char* name) {
    const std::string& data = in.Text(name, std::string::npos);
    // This is the base64 alphabet with "_" in place of "+", plus padding and line breaks.
    // FindVideo turns the "_" back, so the two must change together.
    const auto allowed = [](char c) { return IsLetter(c) || IsDigit(c) || Contains("_/=\r\n", {&c, 1}); };
    if (data.empty() || !std::ranges::all_of(data, allowed))
        throw Refusal(Status::BadRequest, "The recording is damaged.");
    return data;
}

std::string MediaUrl(const Call& call, const std::string& mediaName) {
    return mediaName.empty() ? "" : call.site.mediaUrl + "media/" + mediaName;
}

// Expects a query that returns a row on success. The UPDATE and DELETE statements passed to it
// therefore need their RETURNING clause; without it each call would look like a missing message.
Json Found(Json row) {
    if (row.is_null()) throw Refusal(Status::NotFound, "That message is no longer there.");
    return row;
}

}  // namespace

Json StoreOfflineMessage(Call& call) {
    Store(call, call.in.SipId("to"), "offline", call.in.Text("text", kMaxTextSize), "");
    return {};
}

void SendMessage(Call& call) {
    const std::string& type = call.in.Text("recType");
    if (type != "3" && type != "2") throw Refusal(Status::BadRequest, "A recording is of type 3 or 2.");
    const bool voice = type == "3";
    // The sender's own count of the seconds it recorded; a message without one shows no length.
    const int seconds = call.in.Has("seconds") ? std::clamp(ToInt(call.in.Text("seconds")), 0, kLongestRecording) : 0;
    // A voice message keeps its file format in the text column, which ListMessages returns; a
    // video leaves that empty.
    Store(call, call.in.SipId("contactloginid"), voice ? "voice" : "video", voice ? call.in.Text("fileformat") : "",
          Recording(call.in, "msgdata"), seconds);
}

void SaveVideoProfile(Call& call) {
    if (call.db.Row("SELECT 1 FROM users WHERE sipId = ? AND aid = ?", {call.user, call.in.Text("aid")}).is_null()) {
        throw Refusal(Status::Forbidden, "That is not this user's key.");
    }
    // Deleting first keeps one profile per user and frees its bytes before Store measures the
    // mailbox. If the new recording is then refused, the rollback brings the old profile back.
    DeleteVideoProfile(call);
    Store(call, call.user, "profile", "", Recording(call.in, "file"));
}

Json DeleteVideoProfile(Call& call) {
    // Without RETURNING the result is null whether or not a profile existed, so deleting twice is
    // no error and a first SaveVideoProfile passes.
    return call.db.Row("DELETE FROM messages WHERE owner = ? AND kind = 'profile'", {call.user});
}

std::string VideoProfileUrl(Call& call, const std::string& user) {
    const Json row = call.db.Row("SELECT mediaName FROM messages WHERE owner = ? AND kind = 'profile'", {user});
    return row.is_null() ? "" : MediaUrl(call, row["mediaName"]);
}

std::optional<std::string> FindVideo(Transaction& db, const std::string& mediaName) {
    const Json row = db.Row("SELECT data FROM messages WHERE mediaName = ?", {mediaName});
    if (row.is_null()) return std::nullopt;
    std::string text = row["data"];
    // Undoes what the sender did to the base64 text: line breaks go and "_" becomes "+" again,
    // both before decoding.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    std::ranges::replace(text, '_', '+');
    return Base64Decode(text);
}

Json ListMessages(Call& call) {
    // Leaves out the data column, so a list stays small however long the recordings are; the
    // newest message comes first.
    Json messages =
        call.db.Rows(R"(SELECT id, sender AS "from", displayName, time, unread, text, mediaName AS url, seconds
                                    FROM messages JOIN users ON sipId = sender WHERE owner = ? AND kind = ? ORDER BY id DESC)",
                     {call.user, call.in.Text("kind")});
    for (Json& message : messages) {
        message["unread"] = message["unread"] != 0;
        // Kinds without a mediaName arrive here as "" and keep an empty url.
        message["url"] = MediaUrl(call, message["url"]);
    }
    return {{"messages", messages}};
}

Json GetVoiceMessage(Call& call) {
    // The owner is part of the condition, so the id of another user's message gets the same answer
    // as an id that does not exist.
    return Found(call.db.Row("SELECT data FROM messages WHERE owner = ? AND id = ? AND kind = 'voice'",
                             {call.user, call.in.Number("id")}));
}

Json MarkMessageRead(Call& call) {
    return Found(call.db.Row("UPDATE messages SET unread = 0 WHERE owner = ? AND id = ? RETURNING id",
                             {call.user, call.in.Number("id")}));
}

Json DeleteMessage(Call& call) {
    return Found(
        call.db.Row("DELETE FROM messages WHERE owner = ? AND id = ? RETURNING id", {call.user, call.in.Number("id")}));
}

Json GetCounts(Call& call) {
    // An aggregate without GROUP BY gives one row even for an empty mailbox, so the counts are
    // then 0 and not missing. ?1 stands twice but is bound once.
    return call.db.Row(R"(SELECT count(*) FILTER (WHERE kind = 'offline') AS offline,
                                 count(*) FILTER (WHERE kind = 'voice') AS voice,
                                 count(*) FILTER (WHERE kind = 'video') AS video,
                                 (SELECT count(*) FROM calls WHERE owner = ?1 AND unseen AND status = 'Missed') AS missedCalls
                          FROM messages WHERE owner = ?1 AND unread)",
                       {call.user});
}

}  // namespace ilumerio::service::web
