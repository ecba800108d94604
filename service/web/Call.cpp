/*
 * Gives typed access to a request's JSON values; each getter goes through `Value`, which refuses
 * one that is missing or of another type.
 */
#include "service/web/Call.h"

#include <algorithm>

#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio::service::web {

const Json& Arguments::Value(const char* name, bool (Json::*isOfType)() const noexcept) const {
    // `Has` comes first, because indexing a const `Json` by a missing key is undefined.
    if (!Has(name) || !(m_Values[name].*isOfType)()) {
        throw Refusal(Status::BadRequest, FormatString("The request has no usable \"%s\".", name));
    }
    return m_Values[name];
}

const std::string& Arguments::Text(const char* name, size_t maxSize) const {
    const auto& text = Value(name, &Json::is_string).get_ref<const std::string&>();
    if (text.size() > maxSize) throw Refusal(Status::TooLarge, FormatString("The value of \"%s\" is too long.", name));
    return text;
}

const Json& Arguments::Object(const char* name) const {
    return Value(name, &Json::is_object);
}

int64_t Arguments::Number(const char* name) const {
    // 5 passes; 5.0 and "5" are refused.
    return Value(name, &Json::is_number_integer).get<int64_t>();
}

bool Arguments::Flag(const char* name) const {
    return Value(name, &Json::is_boolean).get<bool>();
}

std::string Arguments::SipId(const char* name) const {
    std::string id = ToLower(Trimmed(Text(name)));
    std::ranges::replace(id, '@', '_');
    return id;
}

}  // namespace ilumerio::service::web
