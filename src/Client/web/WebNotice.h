#pragma once

#include <QObject>

namespace ilumerio {

/// Tells those that wait on `WebAccess` that something they may wait for is known: the system's trusted roots, or the
/// proxies for an address. A queued connection to `Known` runs on its receiver's thread what that thread gave it, so
/// nothing made on another thread is handed over through Qt's own queue, whose locks the thread sanitizer cannot see.
class WebNotice : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void Known();
};

}  // namespace ilumerio
