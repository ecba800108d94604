/*
 * Describes the visible Qt Quick screens as compact JSON. DescribeScreens goes through the
 * application's widgets, and for each shown screen Describe walks the item tree from the window's
 * content item, passing down the clip. Boxes are cut in scene coordinates and only then moved to
 * the place of the screen in its window. All of it reads live items, so it must run on the UI
 * thread.
 */
#include "tests/driver/ScreenContents.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWidget>

#include "Client/screens/Host.h"

namespace ilumerio {
namespace {

QString TextOf(const QQuickItem& item) {
    // The displayed text is what the user sees, so a password field gives its mask and not its
    // content.
    if (item.inherits("QQuickTextInput")) return item.property("displayText").toString();
    const bool isText = item.inherits("QQuickText") || item.inherits("QQuickTextEdit");
    // A text item with both a `name` and a `size` property counts as an icon, and its text is left
    // out.
    const bool isIcon = item.property("name").isValid() && item.property("size").isValid();
    return isText && !isIcon ? item.property("text").toString() : QString();
}

/// `clip` is what the item's ancestors leave visible, and `origin` the screen's place in its window.
void Describe(QQuickItem& item, QRectF clip, QPointF origin, QJsonArray& items) {
    // Hiding an item hides its whole subtree, so the walk stops here.
    if (!item.isVisible() || item.opacity() == 0) return;
    const QRectF box = item.mapRectToScene(item.boundingRect()) & clip;
    // Only a clipping item narrows the clip for its children. If an item spans 80 to 120 and its
    // child 110 to 140, the child ends at 120 when the item clips, and otherwise at 140.
    if (item.clip()) clip = box;

    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&item);
    const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
    const QString text = TextOf(item);
    // An item with an empty box or no words is left out, but its children are still visited, since
    // they may lie outside it.
    if (!box.isEmpty() && !(name.isEmpty() && text.isEmpty())) {
        const QRect place = box.translated(origin).toRect();
        items.append(QJsonObject{{"name", name},
                                 {"text", text},
                                 {"box", QJsonArray{place.x(), place.y(), place.width(), place.height()}},
                                 {"enabled", item.isEnabled()},
                                 {"checked", item.property("checked").toBool()},
                                 {"control", !item.inherits("QQuickText")}});
    }
    for (QQuickItem* child : item.childItems())
        Describe(*child, clip, origin, items);
}

}  // namespace

std::string ScreenName(const QQuickWidget& screen) {
    // The Host is owned here and freed on return, so the name is copied out first.
    const std::unique_ptr<Host> host(Host::qmlAttachedProperties(screen.rootObject()));
    return host->property("windowName").toString().toStdString();
}

std::string DescribeScreens() {
    QJsonArray screens;
    for (QWidget* widget : QApplication::allWidgets()) {
        const auto* screen = qobject_cast<QQuickWidget*>(widget);
        // ScreenName and the walk need a loaded scene, so a screen without a root object is passed
        // over.
        if (!screen || !screen->isVisible() || !screen->rootObject()) continue;
        QJsonArray items;
        Describe(*screen->quickWindow()->contentItem(), screen->rect(), screen->mapTo(screen->window(), QPoint()),
                 items);
        // Objects that the engine is still building a slice at a time, for any screen.
        const QQmlIncubationController* building = screen->engine()->incubationController();
        // The count belongs to the engine, so screens that share one report the same number. An
        // engine without a controller gives 0.
        screens.append(QJsonObject{{"name", QString::fromStdString(ScreenName(*screen))},
                                   {"id", static_cast<qint64>(screen->window()->winId())},
                                   {"items", items},
                                   {"building", building ? building->incubatingObjectCount() : 0}});
    }
    return QJsonDocument(screens).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace ilumerio
