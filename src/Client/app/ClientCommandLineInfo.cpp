/*
 * Reads the arguments from left to right: Parse remembers the latest known flag, and TakeValue
 * stores a plain argument under it.
 */
#include "Client/app/ClientCommandLineInfo.h"

#include <algorithm>

namespace ilumerio {
namespace {

constexpr std::string_view kFlags[] = {"u", "p", "callto", "smsto", "q"};

// "-callto 5 -smsto 7" keeps only the call, since each of the three checks that the other two are
// unset. Giving "-callto" twice keeps the later value.
void TakeValue(ClientCommandLineInfo& info, std::string_view flag, const std::string& value) {
    if (flag == "u") info.user = value;
    if (flag == "p") info.password = value;
    if (flag == "callto" && info.smsTo.empty() && !info.quit) info.callTo = value;
    if (flag == "smsto" && info.callTo.empty() && !info.quit) info.smsTo = value;
    if (flag == "q" && info.callTo.empty() && info.smsTo.empty()) info.quit = true;
}

}  // namespace

const char ClientCommandLineInfo::kUsage[] = R"(Usage: ilumerio [OPTION]...

At the first start:
  -u USER -p PASSWORD   sign in at once

While iLumerio runs, a further start brings it to the front and hands it one of:
  -callto CONTACT       call a contact or a number
  -smsto NUMBER         write a text message
  -q                    sign out and quit

  --help                print this
)";

ClientCommandLineInfo ClientCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
    ClientCommandLineInfo info;
    std::string flag;
    for (const std::string& argument : arguments) {
        if (!argument.starts_with('-') && !argument.starts_with('/')) {
            TakeValue(info, flag, argument);
            continue;
        }
        const std::string name = argument.substr(argument.starts_with("--") ? 2 : 1);
        if (std::ranges::count(kFlags, name) != 0) flag = name;
        // The flag q needs no value, so as the last argument it must be stored here. Comparing
        // addresses finds the last element even if an earlier one has the same text.
        if (name == "q" && &argument == &arguments.back()) TakeValue(info, flag, "");
        if (name == "help") info.help = true;
    }
    return info;
}

}  // namespace ilumerio
