#pragma once

#include <string>

namespace ilumerio {

/// What the user can see, as one line of JSON: each shown screen with its `name`, its window's `id` and its `items`.
/// An item has its accessible `name`, its `text`, its `box` in the window, and `enabled`, `checked` and `control`.
/// Items are in the order of painting. For the UI thread.
std::string DescribeScreens();

}  // namespace ilumerio
