#pragma once

#include <QFont>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace ilumerio {

/// A notice that slides out into its place, stays for a while, and slides back. It never takes the keyboard.
class ToastWindow : public QWidget {
public:
    static constexpr QSize kSize{175, 125};
    static constexpr QRect kTextArea{8, 28, kSize.width() - 16, kSize.height() - 56};

    /// Shows itself at once, growing from the side `from` of `place`; it is hidden when it has finished.
    ToastWindow(const QString& text, const QRect& place, Qt::Edge from);

    const QString& Text() const { return m_Text; }

    /// The lines that a toast shows of `text` in `font`: wrapped, and cut short on the last that fits.
    static QStringList LinesOf(const QString& text, const QFont& font);

private:
    void OnSlid();
    void OnDisplayTimeOver();

    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    const QString m_Text;
    QVariantAnimation m_Slide;
    QTimer m_Display;
};

}  // namespace ilumerio
