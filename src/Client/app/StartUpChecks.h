#pragma once

#include <string>

namespace ilumerio {

class Frontend;

/// Lets the hidden screen "Verify" say whether the screens can run here. Gives what to tell the user when they
/// cannot, and otherwise an empty text. A screen that says nothing for some seconds has no objection.
std::string VerifyScreens(Frontend& frontend);

/// The first line of "xelvar_url.txt" in `installFolder` when there is one and it is not plain HTTP, else `configured`.
std::string ChooseWebServiceUrl(const std::string& installFolder, const std::string& configured);

}  // namespace ilumerio
