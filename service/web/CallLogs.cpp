/*
 * Keeps each user's call history: adding trims it, listing marks it as seen, and each query is
 * limited to the caller's rows.
 */
#include "service/web/Methods.h"

namespace ilumerio::service::web {
namespace {

constexpr int kCallsKept = 1000;

}  // namespace

Json AddCallLog(Call& call) {
    const Arguments& in = call.in;
    Json added =
        call.db.Row("INSERT INTO calls (owner, sipId, status, duration, startTime) VALUES (?, ?, ?, ?, ?) RETURNING id",
                    {call.user, in.Text("sipId"), in.Text("status"), in.Text("duration"), in.Text("startTime")});
    // Skips the newest 1000 and deletes the rest, so the 1001st call pushes out the oldest. `LIMIT
    // -1` means no limit; SQLite takes no `OFFSET` without one.
    call.db.Rows(
        "DELETE FROM calls WHERE id IN (SELECT id FROM calls WHERE owner = ? ORDER BY id DESC LIMIT -1 OFFSET ?)",
        {call.user, kCallsKept});
    return added;
}

Json ListCallLogs(Call& call) {
    call.db.Rows("UPDATE calls SET unseen = 0 WHERE owner = ? AND unseen", {call.user});
    return {{"calls",
             call.db.Rows("SELECT id, sipId, status, duration, startTime FROM calls WHERE owner = ? ORDER BY id DESC",
                          {call.user})}};
}

Json DeleteCallLogs(Call& call) {
    // Without an id, null makes `coalesce` compare each row's id with itself, which deletes the
    // caller's whole history.
    const Json id = call.in.Has("id") ? Json(call.in.Number("id")) : Json();
    return call.db.Row("DELETE FROM calls WHERE owner = ? AND id = coalesce(?, id)", {call.user, id});
}

}  // namespace ilumerio::service::web
