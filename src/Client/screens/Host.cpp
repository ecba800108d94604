/*
 * Gives each QML object that asks a host copied from the one served in its context, and passes
 * what scripts send to the window's sink as XML.
 */
#include "Client/screens/Host.h"

#include <QJSValueIterator>
#include <QQmlContext>
#include <QQmlEngine>

#include "Client/protocol/Envelope.h"

namespace ilumerio {
namespace {

constexpr char kContextProperty[] = "__host";

}  // namespace

Host::Host(QString windowName, CommandSink sink, QObject* parent)
    : QObject(parent), m_WindowName(std::move(windowName)), m_Sink(std::move(sink)) {}

void Host::Serve(QQmlContext& context) {
    context.setContextProperty(kContextProperty, this);
}

Host* Host::qmlAttachedProperties(QObject* object) {
    const QQmlContext* context = qmlContext(object);
    // The look-up also goes through the parent contexts, so objects in nested components find the
    // host; without one, the result is null.
    const Host* host = context ? context->contextProperty(kContextProperty).value<Host*>() : nullptr;
    // The copy is a child of `object`, which frees it.
    return host ? std::make_unique<Host>(host->m_WindowName, host->m_Sink, object).release() : nullptr;
}

void Host::send(const QString& name, const QJSValue& data) const {
    UiCommand command(name.toStdString());
    for (QJSValueIterator entry(data); entry.next();) {
        const QJSValue value = entry.value();
        // Left out altogether: `{a: 1, b: null}` adds only `a`, while an empty string is still
        // added.
        if (value.isUndefined() || value.isNull()) continue;
        command.Add(entry.name().toStdString(), value.toString().toStdString());
    }
    m_Sink(command.Name(), command.Xml());
}

void Host::sendXml(const QString& name, const QString& dataXml) const {
    m_Sink(name.toStdString(), UiCommand(name.toStdString()).Raw(dataXml.toStdString()).Xml());
}

}  // namespace ilumerio
