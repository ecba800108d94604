#pragma once

#include <string>

#include "service/web/Database.h"
#include "service/web/LoginThrottle.h"
#include "service/web/Refusal.h"
#include "service/web/Secrets.h"

namespace ilumerio::service::web {

/// What all requests share.
struct Site {
    std::string folder;  ///< Ends in "/".
    std::string address;
    int tunnelPort = 0;
    std::string mediaUrl;
    Database database{folder + "service.db"};
    SecretBox secrets{folder + "secrets.key"};
    LoginThrottle throttle;
};

/// A request's values. One that is missing, too long or of the wrong type throws a `Refusal`.
class Arguments {
public:
    static constexpr size_t kShortText = 256;

    explicit Arguments(Json values) : m_Values(std::move(values)) {}

    bool Has(const char* name) const { return m_Values.contains(name); }
    const std::string& Text(const char* name, size_t maxSize = kShortText) const;
    const Json& Object(const char* name) const;
    int64_t Number(const char* name) const;
    bool Flag(const char* name) const;

    /// A login or a SIP id, reduced to the SIP id.
    std::string SipId(const char* name) const;

private:
    const Json& Value(const char* name, bool (Json::*isOfType)() const noexcept) const;

    Json m_Values;
};

/// One request of a signed-in user, inside its transaction.
struct Call {
    Site& site;
    Transaction& db;
    const Arguments& in;
    std::string user;
};

}  // namespace ilumerio::service::web
