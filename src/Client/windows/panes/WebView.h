#pragma once

#include <QHash>
#include <QTextBrowser>
#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;

namespace ilumerio {

class WebAccess;

/// Shows a page from the web, with its pictures. It runs no script and reads no local file; a link opens in the
/// user's browser.
class WebView : public QTextBrowser {
public:
    explicit WebView(const WebAccess& web);
    ~WebView() override;

    /// Replaces the page, also one that is still loading.
    void Navigate(const std::string& url);

private:
    void Fetch(const QUrl& url, std::function<void(const QUrl& finalUrl, const QByteArray& body)> done);
    QVariant loadResource(int type, const QUrl& name) override;

    const WebAccess& m_Web;
    QUrl m_Page;
    QHash<QUrl, QImage> m_Pictures;  ///< One that has not arrived is blank.
    std::unique_ptr<QNetworkAccessManager> m_Network;
};

}  // namespace ilumerio
