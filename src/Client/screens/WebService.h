#pragma once

#include <QtQml/qqmlregistration.h>

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QQmlEngine;

namespace ilumerio {

class WebAccess;

/// `WebService` in QML: the one connection of all the screens to the service, and the token of their session.
class WebService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString url MEMBER m_Url CONSTANT)
    Q_PROPERTY(QString token MEMBER m_Token NOTIFY tokenChanged)

public:
    /// Becomes a child of the engine, whose screens then use it.
    WebService(QQmlEngine& engine, const WebAccess& web, QString url);
    ~WebService() override;

    static WebService* create(QQmlEngine* engine, QJSEngine*);

    /// Posts `body` as JSON to the URL followed by `method`. Unless `owner` has gone by then, `done` gets the reply's
    /// JSON and `null`, or `null` and `{status, message}`; the status is 0 when the service was not reached. While
    /// the system's trusted roots are still being read, or the service's proxies looked up, the post waits for them in
    /// order, and the screens go on.
    Q_INVOKABLE void call(QObject* owner, const QString& method, const QJSValue& body = QJSValue(),
                          const QJSValue& done = QJSValue());

    /// A new sign-in opens new connections, through proxies looked up again. One kept from before a network outage
    /// may have been closed by the service meanwhile, and a request sent on it would fail; and the network may be
    /// another one now.
    Q_INVOKABLE void forgetConnections();

    const QString& Token() const { return m_Token; }

Q_SIGNALS:
    void tokenChanged();

private:
    struct PendingCall {
        QPointer<QObject> owner;
        QJSValue done;
    };

    struct Post {
        QString method;
        QByteArray json;
        QString token;  ///< As it was when the screen posted.
        PendingCall call;
    };

    void Send(const Post& post);
    void SendWaiting();
    void Answered(QNetworkReply* reply);

    QQmlEngine& m_Engine;
    const WebAccess& m_Web;
    QNetworkAccessManager* m_Network = nullptr;           ///< A child, made at the first call.
    std::map<const QNetworkReply*, PendingCall> m_Calls;  ///< Until the manager tells of their answers.
    std::vector<Post> m_Waiting;                          ///< For the trusted roots and the proxies.
    QString m_Url;
    QString m_Token;
};

}  // namespace ilumerio
