#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/system/Handle.h"

struct sqlite3;

namespace ilumerio::service::web {

using Json = nlohmann::json;

/// The service's SQLite file. Any thread may use it through a `Transaction`. Errors throw `std::runtime_error`.
class Database {
public:
    /// Creates the file, owner-only, and its tables when they are missing.
    explicit Database(const std::string& path);

private:
    friend class Transaction;

    static void Close(sqlite3* connection);

    std::mutex m_Mutex;
    Handle<sqlite3, Close> m_Connection;
};

/// Has the database to itself. Its changes are on disk when `Commit` returns, and are undone without it.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();

    /// Runs one statement with `values` bound to its "?"s, and returns its rows as objects keyed by column name.
    Json Rows(const char* sql, const std::vector<Json>& values = {});

    /// The first row; null when there is none.
    Json Row(const char* sql, const std::vector<Json>& values = {});

    void Commit();

private:
    const std::lock_guard<std::mutex> m_Lock;
    sqlite3* m_Connection;
};

}  // namespace ilumerio::service::web
