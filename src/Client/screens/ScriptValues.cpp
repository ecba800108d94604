#include "Client/screens/ScriptValues.h"

#include <QJSEngine>

#include "xUtil/xml/XmlDocument.h"

namespace ilumerio {
namespace {

QJSValue ValueOf(QJSEngine& engine, const XmlElement& element);

void AddProperty(QJSEngine& engine, QJSValue& object, const XmlElement& element) {
    const QString name = QString::fromStdString(element.Name());
    if (!object.hasOwnProperty(name)) return object.setProperty(name, ValueOf(engine, element));

    QJSValue list = object.property(name);
    if (!list.isArray()) {
        const QJSValue first = std::exchange(list, engine.newArray());
        list.setProperty(0, first);
        object.setProperty(name, list);
    }
    list.setProperty(list.property("length").toUInt(), ValueOf(engine, element));
}

QJSValue ValueOf(QJSEngine& engine, const XmlElement& element) {
    if (!element.Child()) return QString::fromStdString(element.Text());
    QJSValue object = engine.newObject();
    for (const XmlElement& child : element.Children())
        AddProperty(engine, object, child);
    return object;
}

}  // namespace

QJSValueList EventArguments(QJSEngine& engine, const std::string& eventXml) {
    const auto document = XmlDocument::Parse(eventXml, XmlDocument::WhiteSpace::Preserve);
    if (!document) return {};
    QJSValue data = engine.newObject();
    for (const XmlElement& part : document->Root().Children()) {
        if (part.Name() == "data") {
            for (const XmlElement& entry : part.Children())
                AddProperty(engine, data, entry);
        } else if (part.Name() != "command") {
            AddProperty(engine, data, part);
        }
    }
    return {QString::fromStdString(document->Root().ChildText("command")), data};
}

void WarnIfThrown(const QJSValue& result) {
    if (!result.isError()) return;
    qWarning("%s:%d: %s", qUtf8Printable(result.property("fileName").toString()), result.property("lineNumber").toInt(),
             qUtf8Printable(result.toString()));
}

}  // namespace ilumerio
