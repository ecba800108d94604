#include "Client/screens/WebService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>

#include "Client/screens/ScriptValues.h"
#include "Client/web/WebAccess.h"

namespace ilumerio {
namespace {

QJSValue Json(QQmlEngine& engine, const char* function, const QJSValue& argument) {
    return engine.globalObject().property("JSON").property(function).call({argument});
}

QString Complaint(const QNetworkReply& reply, int status, const QJSValue& answer) {
    if (answer.property("error").isString()) return answer.property("error").toString();
    if (status != 0) return QString("The service gave an answer that cannot be used (status %1).").arg(status);
    if (reply.error() == QNetworkReply::SslHandshakeFailedError) {
        return "The service's certificate is not trusted. Get a current service.cfg from whoever runs the service.";
    }
    return "The service cannot be reached. Check your network connection and try again.";
}

QJSValueList Outcome(QQmlEngine& engine, QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString text = reply.isOpen() ? QString::fromUtf8(reply.readAll()) : QString();
    const QJSValue answer = text.isEmpty() ? engine.newObject() : Json(engine, "parse", text);
    if (reply.error() == QNetworkReply::NoError && status / 100 == 2 && !answer.isError()) {
        return {answer, QJSValue::NullValue};
    }
    QJSValue error = engine.newObject();
    error.setProperty("status", status);
    error.setProperty("message", Complaint(reply, status, answer));
    return {QJSValue::NullValue, error};
}

}  // namespace

WebService::WebService(QQmlEngine& engine, const WebAccess& web, QString url)
    : QObject(&engine), m_Engine(engine), m_Web(web), m_Url(std::move(url)) {
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

WebService* WebService::create(QQmlEngine* engine, QJSEngine*) {
    return engine->findChild<WebService*>();
}

WebService::~WebService() {
    m_Web.Forget(*this);
}

void WebService::call(QObject* owner, const QString& method, const QJSValue& body, const QJSValue& done) {
    Post post{method, body.isObject() ? Json(m_Engine, "stringify", body).toString().toUtf8() : "{}", m_Token,
              PendingCall{owner ? owner : this, done}};
    // Asked before each post: the roots are read once the main window is seen or at the first post, and a sign-in with
    // a saved password would otherwise hold the window still until they are; the proxies may need a script from a
    // server that is slow.
    if (m_Waiting.empty() && m_Web.WhenReady(*this, QUrl(m_Url + post.method), [this] { SendWaiting(); })) {
        Send(post);
    } else {
        m_Waiting.push_back(std::move(post));
    }
}

void WebService::SendWaiting() {
    for (const Post& post : std::exchange(m_Waiting, {}))
        Send(post);
}

void WebService::Send(const Post& post) {
    QNetworkRequest request = m_Web.Request(QUrl(m_Url + post.method));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (!post.token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + post.token.toUtf8());

    // Nothing of ours is connected to a reply: Qt may free a reply's connections on the manager's network thread,
    // when the reply's worker there goes at the same time, under locks that the thread sanitizer cannot see. A
    // connection that we allocated would then look raced. The manager's own signal tells of each answer instead.
    if (!m_Network) {
        m_Network = std::make_unique<QNetworkAccessManager>(this).release();
        m_Web.Route(*m_Network);
        connect(m_Network, &QNetworkAccessManager::finished, this, &WebService::Answered);
    }
    const QNetworkReply* reply = m_Network->post(request, post.json);
    m_Calls.emplace(reply, post.call);
}

void WebService::forgetConnections() {
    if (m_Network) m_Network->clearConnectionCache();
    m_Web.Renew();
}

void WebService::Answered(QNetworkReply* reply) {
    reply->deleteLater();
    const auto found = m_Calls.find(reply);
    if (found == m_Calls.end()) return;
    const PendingCall call = std::move(found->second);
    m_Calls.erase(found);
    if (call.owner && call.done.isCallable()) WarnIfThrown(call.done.call(Outcome(m_Engine, *reply)));
}

}  // namespace ilumerio
