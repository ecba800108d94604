#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ilumerio {

/// One message of the group-chat protocol: a "p2p:ConfIM" document, which declares no namespace.
struct ConfIM {
    static constexpr char kContentType[] = "confim/p2p+xml";

    enum class Code { Request, Join, Reject, Leave, End, Data, Data2, Status };

    Code code = Code::Request;
    std::string id;
    std::string who;                   ///< The author of a relayed line, or whom a status is about.
    std::string data;                  ///< The line.
    std::string status;                ///< "Joined", "Rejected" or "Left".
    std::vector<std::string> parties;  ///< Of a request, the host last.

    /// Empty when the text is malformed, has no id or an unknown code.
    static std::optional<ConfIM> Parse(std::string_view xml);
    std::string ToXml() const;
};

}  // namespace ilumerio
