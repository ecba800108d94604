#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>

namespace ilumerio {

/// `Codec` in QML: the codings that commands and events use for text.
class TextCodings : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Codec)
    QML_SINGLETON

public:
    // The bytes are UTF-8.
    Q_INVOKABLE QString toBase64(const QString& text) const { return QString::fromLatin1(text.toUtf8().toBase64()); }
    Q_INVOKABLE QString fromBase64(const QString& code) const {
        return QString::fromUtf8(QByteArray::fromBase64(code.toLatin1()));
    }

    /// Fit for a text or for an attribute in double quotes.
    Q_INVOKABLE QString escapeXml(const QString& text) const { return text.toHtmlEscaped(); }
};

}  // namespace ilumerio
