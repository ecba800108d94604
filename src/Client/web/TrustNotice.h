#pragma once

#include <QObject>

namespace ilumerio {

/// Tells those that wait for the system's trusted roots that `WebAccess` has read them. A queued connection to `Read`
/// runs on its receiver's thread what that thread gave it, so nothing made on the reading thread is handed over
/// through Qt's own queue, whose locks the thread sanitizer cannot see.
class TrustNotice : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void Read();
};

}  // namespace ilumerio
