#pragma once

#include <QtQml/qqmlregistration.h>

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <map>

#include "Client/screens/FileOpeners.h"

namespace ilumerio {

/// `Browser` in QML: shows a page of the web in the desktop's browser. UI thread only.
class Browser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// `failed` is called, unless `owner` has gone by then, when no browser could be started for an "http" or
    /// "https" address.
    Q_INVOKABLE void open(QObject* owner, const QString& url, const QJSValue& failed);

private:
    struct Pending {
        QPointer<QObject> owner;
        QJSValue failed;  ///< Script values stay on the UI thread.
    };

    void Finish(int id, OpenResult result);

    int m_LastId = 0;
    std::map<int, Pending> m_Pending;
    FileOpeners m_Openers;  ///< Last, so that its threads end before the rest goes.
};

}  // namespace ilumerio
