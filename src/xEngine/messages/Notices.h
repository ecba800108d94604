#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The bodies of the instant messages that are not group chat.
namespace ilumerio {

inline constexpr char kHtmlContentType[] = "text/html";
inline constexpr char kSynchronizationContentType[] = "application/synchronizing+xml";

inline constexpr char kNotSupportedReply[] =
    R"(<b><font size="14" face="Arial" color="#FF0000">'This feature is not supported at this time.'</font></b>)";

/// Tells a peer that something of ours has changed, such as the picture or the parties of a conference.
std::string SynchronizationNotice(std::string_view type, std::string_view status, std::string_view data);

struct ReceivedNotice {
    std::string type;
    std::string status;
    std::string data;
    std::string feature;  ///< With the type "Sweeping".
    std::string callId;

    /// Empty unless the body is well-formed XML behind a declaration.
    static std::optional<ReceivedNotice> Parse(std::string_view body);
};

/// Drops what is not text, and puts back what is missing of `tag` ("<font") at the start: some clients lose up to three
/// characters there.
std::string RepairMarkup(std::string_view body, std::string_view tag);

/// The file, without extension, of the sound that a chat line names; empty when it names none.
std::string_view FunToneOf(std::string_view line);

}  // namespace ilumerio
