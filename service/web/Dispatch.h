#pragma once

#include <string>

#include "service/web/Call.h"

namespace ilumerio::service::web {

struct Request {
    std::string method;
    std::string source;  ///< The caller's IP address.
    std::string token;
    std::string body;
};

struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
};

/// How long a body may be; only a signed-in client may send a recording.
size_t MaxBodySize(Site& site, const Request& request);

/// Never throws.
Reply Dispatch(Site& site, const Request& request);

Reply RefusalReply(const Refusal& refusal);

}  // namespace ilumerio::service::web
