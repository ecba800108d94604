/*
 * Starts the browser on an opener's thread and posts the outcome back under an id, so that the
 * script value `failed` is touched on the UI thread alone.
 */
#include "Client/screens/Browser.h"

#include "Client/screens/ScriptValues.h"

namespace ilumerio {

void Browser::open(QObject* owner, const QString& url, const QJSValue& failed) {
    const int id = ++m_LastId;
    m_Pending.emplace(id, Pending{owner, failed});
    m_Openers.Open(OpenInBrowser, url.toStdString(), [this, id](OpenResult result) {
        QMetaObject::invokeMethod(
            this, [this, id, result] { Finish(id, result); }, Qt::QueuedConnection);
    });
}

void Browser::Finish(int id, OpenResult result) {
    const auto found = m_Pending.find(id);
    if (found == m_Pending.end()) return;
    // Taken out before the call, since `failed` may itself call `open` and add to the map.
    const Pending pending = std::move(found->second);
    m_Pending.erase(found);
    if (result != OpenResult::Opened && pending.owner && pending.failed.isCallable())
        WarnIfThrown(pending.failed.call());
}

}  // namespace ilumerio
