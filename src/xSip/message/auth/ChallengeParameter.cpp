#include "xSip/message/auth/ChallengeParameter.h"

#include <algorithm>

#include "xSip/message/HeaderValues.h"

namespace ilumerio {

std::string ChallengeParameter(std::string_view challenge, std::string_view name, std::string_view whenAbsent) {
    const std::string_view parameters(std::ranges::find_if_not(challenge, IsLetter), challenge.end());
    std::optional<std::string> value;
    ForEachItem(parameters, ',', [&](std::string_view parameter) {
        if (!value) value = ParameterOf(parameter, name);
    });
    return value.value_or(std::string(whenAbsent));
}

std::string DigestQop(std::string_view challenge) {
    bool offered = false;
    ForEachItem(ChallengeParameter(challenge, "qop"), ',',
                [&](std::string_view option) { offered |= EqualsIgnoreCase(option, "auth"); });
    return offered ? "auth" : "";
}

}  // namespace ilumerio
