#pragma once

#include <QtQml/qqmlregistration.h>

#include <QJSValue>
#include <QObject>
#include <functional>
#include <string>

class QQmlContext;

namespace ilumerio {

/// `Host` in QML: the way from any object of a screen to the window that shows it.
class Host : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Use Host.send()")
    QML_ATTACHED(Host)
    Q_PROPERTY(QString windowName MEMBER m_WindowName CONSTANT)

public:
    using CommandSink = std::function<void(const std::string& name, const std::string& xml)>;

    Host(QString windowName, CommandSink sink, QObject* parent);

    /// Makes this the host of all that is created in `context`.
    void Serve(QQmlContext& context);

    static Host* qmlAttachedProperties(QObject* object);

    /// Each property of `data` becomes an element with its value, escaped, as the text.
    Q_INVOKABLE void send(const QString& name, const QJSValue& data = QJSValue()) const;

    /// For the commands whose data is cut from the raw text: `dataXml` goes into the data element as it is.
    Q_INVOKABLE void sendXml(const QString& name, const QString& dataXml) const;

private:
    QString m_WindowName;
    const CommandSink m_Sink;
};

}  // namespace ilumerio
