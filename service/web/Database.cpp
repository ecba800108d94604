/*
 * Opens the SQLite file, brings its tables up to the current schema and runs SQL on it inside
 * transactions. A Transaction holds the Database's mutex for its whole life, so threads that share
 * the one connection take turns. Rows does the work of a query: it prepares, binds, steps and
 * turns the columns into JSON. Changes last only if Commit is reached; an exception before that
 * ends in the destructor's rollback.
 */
#include "service/web/Database.h"

#include <sqlite3.h>

#include <iterator>

#include "platform/system/Files.h"

namespace ilumerio::service::web {
namespace {

// Goes up together with a new entry in kUpgrades and the same change in kSchema, because a new
// file gets kSchema alone and skips the upgrades.
constexpr int kSchemaVersion = 2;

/// What takes a database of each earlier version to the next.
constexpr const char* kUpgrades[] = {
    "ALTER TABLE messages ADD COLUMN seconds INTEGER NOT NULL DEFAULT 0",  // A recording's length, 0 when unknown.
};
static_assert(std::size(kUpgrades) == kSchemaVersion - 1);

// A user has at most one session, since sipId is the key of sessions. mediaName is UNIQUE yet may
// be NULL in many rows, because SQLite counts NULLs as distinct.
constexpr char kSchema[] = R"(
    CREATE TABLE users (
        sipId TEXT PRIMARY KEY, displayName TEXT NOT NULL, passwordHash TEXT NOT NULL, aid TEXT NOT NULL,
        customMessage TEXT NOT NULL DEFAULT '', picture TEXT NOT NULL DEFAULT '', dialOut TEXT NOT NULL DEFAULT '',
        ip TEXT NOT NULL DEFAULT '', port TEXT NOT NULL DEFAULT '', natIp TEXT NOT NULL DEFAULT '',
        natPort TEXT NOT NULL DEFAULT '', natType TEXT NOT NULL DEFAULT '');
    CREATE TABLE sessions (
        sipId TEXT PRIMARY KEY REFERENCES users, tokenHash TEXT NOT NULL UNIQUE, sid TEXT NOT NULL, source TEXT NOT NULL);
    CREATE TABLE relations (
        owner TEXT NOT NULL REFERENCES users, other TEXT NOT NULL REFERENCES users, status TEXT NOT NULL,
        PRIMARY KEY (owner, other));
    CREATE TABLE messages (
        id INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT NOT NULL REFERENCES users, sender TEXT NOT NULL REFERENCES users,
        kind TEXT NOT NULL, time INTEGER NOT NULL DEFAULT (unixepoch()), unread INTEGER NOT NULL DEFAULT 1,
        text TEXT NOT NULL, mediaName TEXT UNIQUE, size INTEGER NOT NULL, data TEXT NOT NULL,
        seconds INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX messagesByOwner ON messages (owner, kind);
    CREATE TABLE calls (
        id INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT NOT NULL REFERENCES users, sipId TEXT NOT NULL,
        status TEXT NOT NULL, duration TEXT NOT NULL, startTime TEXT NOT NULL, unseen INTEGER NOT NULL DEFAULT 1);
    CREATE INDEX callsByOwner ON calls (owner);
)";

void Check(sqlite3* connection, int result) {
    if (result != SQLITE_OK && result != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(connection));
}

void Execute(sqlite3* connection, const std::string& sql) {
    Check(connection, sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr));
}

int Bind(sqlite3_stmt* statement, int index, const Json& value) {
    if (value.is_null()) return sqlite3_bind_null(statement, index);
    if (value.is_number()) return sqlite3_bind_int64(statement, index, value.get<int64_t>());
    const auto& text = value.get_ref<const std::string&>();
    // SQLITE_STATIC makes SQLite read the text in place, so the bound value must outlive the
    // statement, as the values passed to Rows do.
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// A NULL column becomes an empty string, so callers see "" and not a JSON null, as MediaUrl
// expects of a missing mediaName.
Json ColumnValue(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) return sqlite3_column_int64(statement, column);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, sqlite3_column_bytes(statement, column)) : "";
}

}  // namespace

Database::Database(const std::string& path) {
    // SQLite gives its journal files the permissions of this one.
    OpenFile(path, OpenMode::Append, FileAccess::OwnerOnly);
    sqlite3* connection = nullptr;
    const int result = sqlite3_open(path.c_str(), &connection);
    // SQLite usually hands out a connection even when opening fails. Owning it before the check
    // gets it closed, and Check can still read its message.
    m_Connection.reset(connection);
    Check(connection, result);
    // These come before the transaction because SQLite ignores a change of foreign_keys, and
    // refuses one to WAL, while a transaction is open.
    Execute(connection, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");

    Transaction transaction(*this);
    const int version = transaction.Row("PRAGMA user_version")["user_version"];
    if (version > kSchemaVersion) throw std::runtime_error(path + " was written by a newer version of the service");
    if (version == 0) {
        Execute(connection, kSchema);
    } else {
        // Entry step - 1 leads from version step to the next: a file of version 1 runs
        // kUpgrades[0], and one of version 2 runs nothing.
        for (int step = version; step < kSchemaVersion; ++step)
            Execute(connection, kUpgrades[step - 1]);
    }
    Execute(connection, "PRAGMA user_version = " + std::to_string(kSchemaVersion));
    transaction.Commit();
}

void Database::Close(sqlite3* connection) {
    sqlite3_close(connection);
}

// The mutex is not recursive: a thread that opens a second Transaction while it still has one
// would block itself.
Transaction::Transaction(Database& database) : m_Lock(database.m_Mutex), m_Connection(database.m_Connection.get()) {
    Execute(m_Connection, "BEGIN");
}

Transaction::~Transaction() {
    // Autocommit is back on after a commit, or after SQLite has rolled back by itself on a grave
    // error, and then there is nothing to undo. The result is ignored because a destructor must
    // not throw.
    if (!sqlite3_get_autocommit(m_Connection)) sqlite3_exec(m_Connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

Json Transaction::Rows(const char* sql, const std::vector<Json>& values) {
    sqlite3_stmt* statement = nullptr;
    Check(m_Connection, sqlite3_prepare_v2(m_Connection, sql, -1, &statement, nullptr));
    const Handle<sqlite3_stmt, sqlite3_finalize> owner(statement);
    for (int index = 1; const Json& value : values)
        Check(m_Connection, Bind(statement, index++, value));

    Json rows = Json::array();
    int result;
    // Stepping to the end also completes a writing statement that returns rows. Anything but
    // SQLITE_DONE after the loop is an error, and the rows gathered so far are dropped.
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        Json& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row[sqlite3_column_name(statement, i)] = ColumnValue(statement, i);
    }
    Check(m_Connection, result);
    return rows;
}

Json Transaction::Row(const char* sql, const std::vector<Json>& values) {
    Json rows = Rows(sql, values);
    return rows.empty() ? Json() : std::move(rows[0]);
}

void Transaction::Commit() {
    Execute(m_Connection, "COMMIT");
}

}  // namespace ilumerio::service::web
