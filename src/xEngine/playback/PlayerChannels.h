#pragma once

namespace ilumerio {

// The names under which the stream players are started, and report.
inline constexpr char kIptvChannel[] = "IPTV";
inline constexpr char kVideoProfileChannel[] = "VPROFILE";

}  // namespace ilumerio
