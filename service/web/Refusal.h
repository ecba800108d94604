#pragma once

#include <stdexcept>
#include <string>

namespace ilumerio::service::web {

enum class Status {
    BadRequest = 400,
    Unauthorized = 401,
    Forbidden = 403,
    NotFound = 404,
    Conflict = 409,
    TooLarge = 413,
    TooManyRequests = 429,
};

/// Ends a request with a 4xx. Its text is a sentence that a screen shows to the user.
struct Refusal : std::runtime_error {
    Refusal(Status refusalStatus, const std::string& sentence) : std::runtime_error(sentence), status(refusalStatus) {}

    Status status;
};

}  // namespace ilumerio::service::web
