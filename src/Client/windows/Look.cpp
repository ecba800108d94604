#include "Client/windows/Look.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPalette>

#include "platform/system/Folders.h"

namespace ilumerio::look {

void Apply() {
    QPalette palette(kSurface, kSurface);
    palette.setColor(QPalette::Base, kBackground);
    palette.setColor(QPalette::AlternateBase, kSurface);
    palette.setColor(QPalette::ToolTipBase, kSurface);
    palette.setColor(QPalette::Highlight, kAccent);
    palette.setColor(QPalette::HighlightedText, kBackground);
    palette.setColor(QPalette::Link, kAccent);
    palette.setColor(QPalette::PlaceholderText, kMutedText);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
        palette.setColor(role, kText);
        palette.setColor(QPalette::Disabled, role, kMutedText.darker());
    }
    QApplication::setStyle("Fusion");
    QApplication::setPalette(palette);
    palette.setColor(QPalette::Base, kOutline);  // Or a menu could not be told from the screen behind it.
    palette.setColor(QPalette::Disabled, QPalette::Text, kMutedText);
    QApplication::setPalette(palette, "QMenu");
    // Inter has no emoji, and the first system font that has them may draw some as outlines: the colour ones come next.
    QFont::insertSubstitution("Inter", "Noto Color Emoji");
    QApplication::setFont(QFont("Inter", 10));
    QApplication::setWindowIcon(QIcon(QString::fromStdString(GetInstallFolder() + "UI/ilumerio.png")));
}

}  // namespace ilumerio::look
