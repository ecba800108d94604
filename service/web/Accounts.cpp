/*
 * Creates accounts, checks passwords, opens and ends sessions, and reads and changes what users
 * keep about themselves. `CreateAccount` and `SignIn` open and commit transactions of their own,
 * while the methods that take a `Call` work inside the transaction it brings and leave the commit
 * to its owner. A sign-in yields a random token, which `Authenticate` later turns back into the
 * user's id. The setters for the profile and the dial-out account answer through the matching
 * getter, so the reply shows what was stored.
 */
#include <algorithm>

#include "platform/system/Random.h"
#include "service/web/Methods.h"
#include "xUtil/text/Text.h"

namespace ilumerio::service::web {
namespace {

constexpr size_t kMinPasswordLength = 8;
constexpr size_t kSecretLength = 32;
constexpr size_t kMaxPictureSize = 256 << 10;
constexpr size_t kMaxDialOutSize = 4096;

/// An id goes into SIP URIs and file names, and one without a letter would be taken for a telephone number.
bool IsValidSipId(const std::string& id) {
    const auto allowed = [](char c) { return IsLower(c) || IsDigit(c) || c == '.' || c == '_' || c == '-'; };
    // The length is tested first, so `id[0]` exists. "jane.doe" passes; "jd" is too short and
    // "7even" starts with a digit.
    return id.size() >= 3 && id.size() <= 64 && IsLower(id[0]) && std::ranges::all_of(id, allowed);
}

/// Names travel in lists that ";" and "|" divide.
std::string DisplayName(const Arguments& in, const std::string& fallback) {
    std::string name = KeepValidUtf8(in.Has("displayName") ? in.Text("displayName") : "");
    std::erase_if(name, [](char c) { return c == ';' || c == '|'; });
    // Trimmed after the separators are gone, since they can uncover spaces: "; Ann |" becomes "
    // Ann " and then "Ann".
    Trim(name);
    return name.empty() ? fallback : name;
}

std::string CheckPassword(Site& site, const Arguments& in, const std::string& source) {
    std::string id = in.SipId("login");
    const std::string& password = in.Text("password");
    // Every attempt has to be admitted before the password is looked at, and only a match reports
    // success. A request that lacks either value has thrown by now and does not reach the
    // throttle.
    site.throttle.Admit(source);
    const Json user = Transaction(site.database).Row("SELECT passwordHash FROM users WHERE sipId = ?", {id});
    // An unknown name takes the same path, with an empty hash, and gets the same message, so the
    // reply does not tell which of the two was wrong.
    if (!IsPassword(password, user.is_null() ? "" : user["passwordHash"].get<std::string>())) {
        throw Refusal(Status::Forbidden, "The user name or the password is wrong.");
    }
    site.throttle.Succeeded(source);
    return id;
}

}  // namespace

Json CreateAccount(Site& site, const Arguments& in, const std::string&) {
    const std::string id = in.SipId("login");
    if (!IsValidSipId(id)) {
        throw Refusal(Status::BadRequest,
                      "A user name starts with a letter and has 3 to 64 letters, digits, dots, "
                      "hyphens or underscores. An e-mail address will do.");
    }
    if (in.Text("password").size() < kMinPasswordLength) {
        throw Refusal(Status::BadRequest, "Choose a password of at least 8 characters.");
    }
    // Hashed before the transaction opens, so that the transaction does not last through it.
    const std::string hash = HashPassword(in.Text("password"));

    Transaction db(site.database);
    // The insert itself decides whether the name is free: an ignored row returns nothing, so
    // `created` is null. Asking first would need a second query.
    Json created = db.Row(
        "INSERT OR IGNORE INTO users (sipId, displayName, passwordHash, aid) VALUES (?, ?, ?, ?) RETURNING sipId",
        {id, DisplayName(in, id), hash, RandomText(kSecretLength)});
    if (created.is_null()) throw Refusal(Status::Conflict, "That user name is taken. Choose another.");
    db.Commit();
    return created;
}

Json GetServers(Site& site, const Arguments& in, const std::string& source) {
    return {{"sipId", CheckPassword(site, in, source)},
            {"reflector", site.address},
            {"tunnelIp", site.address},
            {"tunnelPort", std::to_string(site.tunnelPort)}};
}

Json SignIn(Site& site, const Arguments& in, const std::string& source) {
    const std::string id = CheckPassword(site, in, source);
    Transaction db(site.database);
    Call call{site, db, in, id};
    Json reply = GetProfile(call);
    reply.update(db.Row("SELECT aid FROM users WHERE sipId = ?", {id}));
    reply["mediaUrl"] = site.mediaUrl;

    // A session that had this very address has gone without signing out.
    Json previous = db.Row(R"(SELECT aid, sid, ip, port, natIp, natPort, natType FROM sessions JOIN users USING (sipId)
                              WHERE sipId = ? AND (natIp, natPort) != (?, ?))",
                           {id, in.Text("natIp"), in.Text("natPort")});
    // The query above has to run before the writes below, which replace both the old session and
    // the address it is compared with. When it finds a session at another address, this one gets a
    // fresh `sid`, which the reply also carries as `newSid`; otherwise the `sid` is the user's
    // `aid`.
    Json sid = reply["aid"];
    if (!previous.is_null()) {
        previous["newSid"] = sid = RandomText(kSecretLength);
        reply["previousSession"] = previous;
    }

    const std::string token = RandomText(kSecretLength);
    reply["token"] = token;
    // Only the hash of the token is stored; the token itself leaves in the reply and cannot be
    // read back.
    db.Rows("REPLACE INTO sessions VALUES (?, ?, ?, ?)", {id, HashToken(token), sid, source});
    db.Rows("UPDATE users SET ip = ?, port = ?, natIp = ?, natPort = ?, natType = ? WHERE sipId = ?",
            {in.Text("ip"), in.Text("port"), in.Text("natIp"), in.Text("natPort"), in.Text("natType"), id});
    db.Commit();
    return reply;
}

std::string Authenticate(Transaction& db, std::string_view token) {
    const Json session = db.Row("SELECT sipId FROM sessions WHERE tokenHash = ?", {HashToken(token)});
    if (session.is_null()) throw Refusal(Status::Unauthorized, "Your session has ended. Sign in again.");
    return session["sipId"];
}

Json SignOut(Call& call) {
    return call.db.Row("DELETE FROM sessions WHERE sipId = ?", {call.user});
}

Json GetProfile(Call& call) {
    Json profile = call.db.Row("SELECT sipId, displayName, customMessage FROM users WHERE sipId = ?", {call.user});
    profile["videoProfileUrl"] = VideoProfileUrl(call, call.user);
    return profile;
}

Json SetProfile(Call& call) {
    // A missing value leaves its column alone. A display name that is sent but empty, or only ";",
    // falls back to the user's id.
    if (call.in.Has("displayName")) {
        call.db.Rows("UPDATE users SET displayName = ? WHERE sipId = ?", {DisplayName(call.in, call.user), call.user});
    }
    if (call.in.Has("customMessage")) {
        call.db.Rows("UPDATE users SET customMessage = ? WHERE sipId = ?",
                     {KeepValidUtf8(call.in.Text("customMessage")), call.user});
    }
    return GetProfile(call);
}

Json GetDialOut(Call& call) {
    const std::string sealed = call.db.Row("SELECT dialOut FROM users WHERE sipId = ?", {call.user})["dialOut"];
    return {{"account", sealed.empty() ? Json::object() : Json::parse(call.site.secrets.Open(sealed))}};
}

Json SetDialOut(Call& call) {
    const Json& account = call.in.Object("account");
    // The limit applies to the serialized object, quotes and braces included. {"port": "5060"}
    // passes, {"port": 5060} does not, and an empty object does.
    if (!std::ranges::all_of(account, &Json::is_string) || account.dump().size() > kMaxDialOutSize) {
        throw Refusal(Status::BadRequest, "The dial-out account must be a few short texts.");
    }
    call.db.Rows("UPDATE users SET dialOut = ? WHERE sipId = ?", {call.site.secrets.Seal(account.dump()), call.user});
    return GetDialOut(call);
}

Json SetPicture(Call& call) {
    return call.db.Row("UPDATE users SET picture = ? WHERE sipId = ?",
                       {call.in.Text("data", kMaxPictureSize), call.user});
}

}  // namespace ilumerio::service::web
