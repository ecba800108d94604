#pragma once

#include <QJSValue>
#include <string>

namespace ilumerio {

/// The arguments of `onMessageFromVC`: the event's name, and its data as an object (docs/screens.md).
/// Empty when the XML is malformed.
QJSValueList EventArguments(QJSEngine& engine, const std::string& eventXml);

/// Prints the exception, when that is what a call into a screen gave.
void WarnIfThrown(const QJSValue& result);

}  // namespace ilumerio
