#pragma once

#include <string>

class QQuickWidget;

namespace ilumerio {

/// The window that the screen is for: "CALLLOGS", "IM.bob". The screen must have its root object.
std::string ScreenName(const QQuickWidget& screen);

/// What the user can see, as one line of JSON: each shown screen with its `name`, its window's `id` and its `items`,
/// and `building`: how many objects its engine is still making a slice at a time, shown or not. An item has its
/// accessible `name`, its `text`, its `box` in the window, and `enabled`, `checked` and `control`. Items are in the
/// order of painting. For the UI thread.
std::string DescribeScreens();

}  // namespace ilumerio
