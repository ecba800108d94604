/*
 * Loads a page over HTTP or HTTPS into a text browser and fetches its pictures as the layout asks
 * for them. `Navigate` starts afresh with a new network manager, and `Fetch` serves both page and
 * pictures, first waiting until `WebAccess` is ready for the address. Each picture is blank until
 * its data arrives and the document is laid out again.
 */
#include "Client/windows/panes/WebView.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "Client/web/WebAccess.h"

namespace ilumerio {
namespace {

// 4 MiB, for a page or a single picture.
constexpr qint64 kMaxBodySize = 4 << 20;
constexpr qsizetype kMaxPictures = 32;

bool IsWebUrl(const QUrl& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

QImage BlankPicture() {
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
}

}  // namespace

WebView::WebView(const WebAccess& web) : m_Web(web) {
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFrameShape(QFrame::NoFrame);
    // The browser would otherwise load a clicked link into itself; `anchorClicked` still comes.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, [this](const QUrl& link) {
        if (const QUrl url = m_Page.resolved(link); IsWebUrl(url)) QDesktopServices::openUrl(url);
    });
}

WebView::~WebView() = default;

void WebView::Navigate(const std::string& url) {
    // The old manager takes its unfinished replies with it, so no late answer from the former page
    // reaches the new one.
    m_Network = std::make_unique<QNetworkAccessManager>();
    m_Web.Route(*m_Network);
    m_Pictures.clear();
    clear();
    Fetch(QUrl(QString::fromStdString(url)), [this](const QUrl& finalUrl, const QByteArray& body) {
        // Set before `setHtml`, since pictures are resolved against it, and to the address after
        // redirects.
        m_Page = finalUrl;
        setHtml(QString::fromUtf8(body));
    });
}

void WebView::Fetch(const QUrl& url, std::function<void(const QUrl&, const QByteArray&)> done) {
    if (!IsWebUrl(url)) return;
    // What waits goes with its page's manager.
    if (!m_Web.WhenReady(*m_Network, url, [this, url, done] { Fetch(url, done); })) return;
    QNetworkRequest request = m_Web.Request(url);
    // Followed as Qt would, never from HTTPS to HTTP, once the proxies for where it leads are known.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = m_Network->get(request);
    // The reply's own address is already the target's when it tells of a redirect, so the one it leaves is kept here.
    connect(reply, &QNetworkReply::redirected, this, [this, reply, from = url](const QUrl& target) mutable {
        const QUrl next = from.resolved(target);
        const bool lessSafe = from.scheme() == "https" && next.scheme() != "https";
        // Moves along with each hop, so the next relative target and the HTTPS test start from the
        // right address.
        from = next;
        if (!IsWebUrl(next) || lessSafe) {
            reply->abort();
        } else if (m_Web.WhenReady(*reply, next, [reply] { Q_EMIT reply->redirectAllowed(); })) {
            Q_EMIT reply->redirectAllowed();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, [reply](qint64 received) {
        // An aborted reply finishes with an error, so `done` is not called and nothing of the body
        // is shown.
        if (received > kMaxBodySize) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError) done(reply->url(), reply->readAll());
    });
}

// Never answers "none": Qt would then look for a local file of that name.
QVariant WebView::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource) return QString(" ");
    if (!m_Pictures.contains(name) && m_Pictures.size() < kMaxPictures) {
        // Entered before the fetch, so that asking again for the same name starts no second one. A
        // picture that fails stays blank, and names beyond the limit are blank without a fetch.
        m_Pictures[name] = BlankPicture();
        Fetch(m_Page.resolved(name), [this, name](const QUrl&, const QByteArray& body) {
            const QImage picture = QImage::fromData(body);
            if (picture.isNull()) return;
            m_Pictures[name] = picture;
            document()->addResource(QTextDocument::ImageResource, name, picture);
            // The layout was made with the blank picture's size of 1 x 1 and has to be done again.
            document()->markContentsDirty(0, document()->characterCount());
        });
    }
    return m_Pictures.value(name, BlankPicture());
}

}  // namespace ilumerio
