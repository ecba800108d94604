#include "Client/screens/ScriptValues.h"

#include <QJSEngine>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <vector>

#include "xUtil/xml/XmlDocument.h"

namespace ilumerio {
namespace {

void AddProperties(QJSEngine& engine, QJSValue& object, const std::vector<XmlElement>& elements);

QJSValue ValueOf(QJSEngine& engine, const XmlElement& element) {
    if (!element.Child()) return QString::fromStdString(element.Text());
    QJSValue object = engine.newObject();
    AddProperties(engine, object, element.Children());
    return object;
}

/// Sets each element's value on `object` under its name, each name once and in the order of its first element. A
/// name that comes again gives the array of its values in their order. Gathering the names first spares a look-up of
/// the property for each element of a long list.
void AddProperties(QJSEngine& engine, QJSValue& object, const std::vector<XmlElement>& elements) {
    std::vector<std::string> names;
    names.reserve(elements.size());
    for (const XmlElement& element : elements)
        names.push_back(element.Name());
    std::vector<std::uint32_t> order(elements.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [&names](std::uint32_t index) -> const std::string& { return names[index]; });

    struct Group {
        std::size_t begin, end;  ///< Its places in `order`.
    };
    std::vector<Group> groups;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && names[order[end]] == names[order[begin]])
            ++end;
        groups.push_back({begin, end});
        begin = end;
    }
    std::ranges::sort(groups, {}, [&order](const Group& group) { return order[group.begin]; });

    for (const auto& [begin, end] : groups) {
        const QString name = QString::fromStdString(names[order[begin]]);
        const QJSValue first = ValueOf(engine, elements[order[begin]]);
        object.setProperty(name, first);
        if (end - begin == 1) continue;
        // A name the object does not keep as its own ("__proto__" sets its prototype) takes each value in turn, as
        // when the elements were set one by one.
        if (!object.hasOwnProperty(name)) {
            for (std::size_t place = begin + 1; place < end; ++place)
                object.setProperty(name, ValueOf(engine, elements[order[place]]));
            continue;
        }
        QJSValue list = engine.newArray(static_cast<std::uint32_t>(end - begin));
        list.setProperty(0, first);
        for (std::size_t place = begin + 1; place < end; ++place)
            list.setProperty(static_cast<std::uint32_t>(place - begin), ValueOf(engine, elements[order[place]]));
        object.setProperty(name, list);
    }
}

}  // namespace

QJSValueList EventArguments(QJSEngine& engine, const std::string& eventXml) {
    const auto document = XmlDocument::Parse(eventXml, XmlDocument::WhiteSpace::Preserve);
    if (!document) return {};
    std::vector<XmlElement> parts;
    for (const XmlElement& part : document->Root().Children()) {
        if (part.Name() == "data") {
            std::ranges::move(part.Children(), std::back_inserter(parts));
        } else if (part.Name() != "command") {
            parts.push_back(part);
        }
    }
    QJSValue data = engine.newObject();
    AddProperties(engine, data, parts);
    return {QString::fromStdString(document->Root().ChildText("command")), data};
}

void WarnIfThrown(const QJSValue& result) {
    if (!result.isError()) return;
    qWarning("%s:%d: %s", qUtf8Printable(result.property("fileName").toString()), result.property("lineNumber").toInt(),
             qUtf8Printable(result.toString()));
}

}  // namespace ilumerio
