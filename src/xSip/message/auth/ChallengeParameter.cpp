#include "xSip/message/auth/ChallengeParameter.h"

#include <algorithm>

#include "xSip/message/Fields.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

std::string ChallengeParameter(std::string_view challenge, std::string_view name, std::string_view whenAbsent) {
    const std::string_view parameters(std::ranges::find_if_not(challenge, IsLetter), challenge.end());
    std::string value(whenAbsent);
    ForEachField(parameters, ',', [&](std::string_view parameter) {
        const auto [key, text] = SplitAtFirst(Trimmed(parameter, " "), "=");
        if (key == name) value = Trimmed(text, "\"");
    });
    return value;
}

}  // namespace ilumerio
