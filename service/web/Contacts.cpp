/*
 * Keeps the relation between two users as a pair of rows and moves it from request to acceptance,
 * block and deletion. A request writes Pending for the asker and Authorize for the asked, and
 * accepting makes both Active. Blocking changes only the blocker's row, so the two sides can
 * differ. Each step checks the present status before it writes, and most replies come from
 * `Describe`, which shows the contact as the caller may see it.
 */
#include "service/web/Methods.h"

// Each user has a row of their own about the other: Active, Pending, Authorize or Blocked.
namespace ilumerio::service::web {
namespace {

/// `owner`'s row about `other`; empty when there is none.
std::string StatusOf(Transaction& db, const std::string& owner, const std::string& other) {
    const Json row = db.Row("SELECT status FROM relations WHERE owner = ? AND other = ?", {owner, other});
    return row.is_null() ? "" : row["status"];
}

void SetStatus(Transaction& db, const std::string& owner, const std::string& other, const char* status) {
    db.Rows("REPLACE INTO relations VALUES (?, ?, ?)", {owner, other, status});
}

/// A block outlives the other side's deletion, or deleting and asking again would lift it.
void RemoveRelation(Call& call, const std::string& other) {
    // ?1 is the caller and ?2 the other. The caller's row goes whatever its status, so deleting a
    // contact also ends the caller's own block.
    call.db.Rows(
        "DELETE FROM relations WHERE (owner, other) = (?1, ?2) OR ((owner, other) = (?2, ?1) AND status != 'Blocked')",
        {call.user, other});
}

Json Describe(Call& call, const std::string& other) {
    Json contact =
        call.db.Row(R"(SELECT sipId, displayName, status, customMessage, aid, ip, port, natIp, natPort, natType
                                  FROM relations JOIN users ON sipId = other WHERE owner = ? AND other = ?)",
                    {call.user, other});
    if (contact.is_null()) throw Refusal(Status::NotFound, "That user is not among your contacts.");
    contact["videoProfileUrl"] = Accepts(call.db, other, call.user) ? VideoProfileUrl(call, other) : "";
    // A missing row counts like a block: either way the other's message and addresses are blanked.
    // `IAmBlocked` exists only in replies and is never stored; the caller's own block takes
    // precedence over it.
    if (const std::string theirs = StatusOf(call.db, other, call.user); theirs == "Blocked" || theirs.empty()) {
        for (const char* hidden : {"customMessage", "aid", "ip", "port", "natIp", "natPort", "natType"})
            contact[hidden] = "";
        if (contact["status"] != "Blocked") contact["status"] = "IAmBlocked";
    }
    return contact;
}

/// The contact that the request names, which must be in that status.
std::string ContactIn(Call& call, const char* status, const char* otherwise) {
    std::string other = call.in.SipId("sipId");
    // Someone without a row has the empty status, which matches none that callers ask for, and so
    // gets the same refusal.
    if (StatusOf(call.db, call.user, other) != status) throw Refusal(Status::Conflict, otherwise);
    return other;
}

Json User(Transaction& db, const std::string& id) {
    Json user = db.Row("SELECT sipId, displayName FROM users WHERE sipId = ?", {id});
    if (user.is_null()) throw Refusal(Status::NotFound, "Nobody has that user name. Check the spelling.");
    return user;
}

}  // namespace

// The direction matters: this reads `owner`'s row. To learn whether another user accepts the
// caller, pass the other one first.
bool Accepts(Transaction& db, const std::string& owner, const std::string& other) {
    return StatusOf(db, owner, other) == "Active";
}

Json FindUser(Call& call) {
    return User(call.db, call.in.SipId("login"));
}

Json GetContacts(Call& call) {
    Json contacts = Json::array();
    for (const Json& row : call.db.Rows("SELECT other FROM relations WHERE owner = ? ORDER BY other", {call.user})) {
        contacts.push_back(Describe(call, row["other"]));
    }
    return {{"contacts", contacts}};
}

Json GetPicture(Call& call) {
    const std::string id = call.in.SipId("sipId");
    // What counts is the other's row, not the caller's. An unknown id gets the same empty picture
    // as one that has not accepted the caller.
    if (id != call.user && !Accepts(call.db, id, call.user)) return {{"data", ""}};
    return call.db.Row("SELECT picture AS data FROM users WHERE sipId = ?", {id});
}

Json RequestContact(Call& call) {
    const std::string other = User(call.db, call.in.SipId("sipId"))["sipId"];
    const std::string status = StatusOf(call.db, call.user, other);
    if (other == call.user) throw Refusal(Status::Conflict, "That is your own user name.");
    if (status == "Authorize") throw Refusal(Status::Conflict, "That user has asked you already. Accept the request.");
    // Pending passes, so asking twice is harmless: the same two rows are written again.
    if (!status.empty() && status != "Pending")
        throw Refusal(Status::Conflict, "That user is among your contacts already.");
    // Must precede the writes, which would turn the block into Authorize. After a blocked user
    // deletes the contact, their own status is empty and only this test stops a new request.
    if (StatusOf(call.db, other, call.user) == "Blocked")
        throw Refusal(Status::Forbidden, "That user cannot be added.");
    SetStatus(call.db, call.user, other, "Pending");
    SetStatus(call.db, other, call.user, "Authorize");
    return Describe(call, other);
}

Json AnswerRequest(Call& call) {
    const std::string other = ContactIn(call, "Authorize", "That request has been withdrawn.");
    // `DeleteContact` reads the same `sipId` argument. It removes both rows, so the asker may ask
    // again later.
    if (!call.in.Flag("accept")) return DeleteContact(call);
    SetStatus(call.db, call.user, other, "Active");
    SetStatus(call.db, other, call.user, "Active");
    return Describe(call, other);
}

Json BlockContact(Call& call) {
    const std::string other = ContactIn(call, "Active", "Only an accepted contact can be blocked.");
    // The other's row stays Active; `Describe` tells them of the block by looking at this one.
    SetStatus(call.db, call.user, other, "Blocked");
    return Describe(call, other);
}

Json UnblockContact(Call& call) {
    const std::string other = ContactIn(call, "Blocked", "That contact is not blocked.");
    SetStatus(call.db, call.user, other, "Active");
    // The other may have deleted the contact during the block, which left only the caller's row.
    // Active on one side alone would be no contact, so that row goes too.
    const bool goneMeanwhile = StatusOf(call.db, other, call.user).empty();
    return goneMeanwhile ? DeleteContact(call) : Describe(call, other);
}

Json DeleteContact(Call& call) {
    const std::string other = call.in.SipId("sipId");
    // Described first, because it needs the row that is about to go; it also refuses a user who is
    // not among the contacts.
    Json contact = Describe(call, other);
    RemoveRelation(call, other);
    return contact;
}

}  // namespace ilumerio::service::web
