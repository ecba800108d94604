#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>

#include "Client/windows/ReadingTime.h"

namespace ilumerio {

/// `Reading` in QML: a banner that goes by itself stays as long as a toast of the same words.
class ReadingPace : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Reading)
    QML_SINGLETON

public:
    /// In milliseconds.
    Q_INVOKABLE int timeFor(const QString& text) const { return static_cast<int>(ReadingTime(text).count()); }
};

}  // namespace ilumerio
