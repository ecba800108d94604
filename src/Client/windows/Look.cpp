#include "Client/windows/Look.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QPalette>
#include <tuple>

#include "platform/system/Folders.h"

namespace ilumerio::look {
namespace {

/// The icon font is installed three times over, and of a family's files the font database takes the last it lists:
/// here the WOFF2 one, which FreeType unpacks in full at each start, some 25 million instructions of the main window's.
constexpr char kPlainIconFont[] = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

void PreferPlainIconFont() {
    // The system's fonts are listed first, so that the file added after them takes the place of its packed forms.
    // Without the file, the packed form stays.
    std::ignore = QFontDatabase::families();
    QFontDatabase::addApplicationFont(kPlainIconFont);
}

}  // namespace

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
    PreferPlainIconFont();
    QApplication::setFont(QFont("Inter", 10));
    QApplication::setWindowIcon(QIcon(QString::fromStdString(GetInstallFolder() + "UI/ilumerio.png")));
}

}  // namespace ilumerio::look
