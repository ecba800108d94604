/*
 * Serves lists from JSON files in the site's folder, read anew for each request.
 */
#include <algorithm>

#include "platform/system/Files.h"
#include "service/web/Methods.h"

namespace ilumerio::service::web {

Json GetCatalogue(Call& call) {
    constexpr std::string_view kNames[] = {"stations", "channels", "feeds", "quotes", "weather", "archive", "upgrades"};
    const std::string& name = call.in.Text("name");
    // Must precede the read, because the name becomes part of a path.
    if (std::ranges::count(kNames, name) == 0) throw Refusal(Status::NotFound, "The service has no such list.");

    // A missing file counts as an empty list. Malformed JSON throws nothing here but yields a
    // discarded value, which is no array and so is refused below.
    const Json items = Json::parse(ReadFile(call.site.folder + name + ".json").value_or("[]"), nullptr, false);
    if (!items.is_array() || !std::ranges::all_of(items, &Json::is_object)) {
        throw Refusal(Status::Conflict, "The service's " + name + ".json is damaged. Tell whoever runs the service.");
    }
    return {{"items", items}};
}

}  // namespace ilumerio::service::web
