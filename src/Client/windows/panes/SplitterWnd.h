#pragma once

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace ilumerio {

/// Stacks two panes: the upper keeps its height, and the lower takes the rest. There is no bar to drag. Only where
/// the rest would be lower than the lower pane's minimum height does the upper pane give up what it lacks.
class SplitterWnd : public QWidget {
public:
    SplitterWnd(QWidget& upper, QWidget& lower, int splitPosition)
        : m_Upper(upper), m_Lower(lower), m_SplitPosition(splitPosition) {
        upper.setParent(this);
        lower.setParent(this);
        m_Dim.setParent(this);
        m_Dim.hide();
    }

    /// While the upper pane shows a modal dialog, the lower one is dimmed as the upper one is, and the cover takes its
    /// clicks. The pane is left enabled, since a disabled one would grey its pictures under the dimming.
    void DimLower(bool dimmed) {
        if (dimmed && m_Lower.hasFocus()) m_Upper.setFocus();
        m_Dim.setVisible(dimmed);
        m_Dim.raise();
    }

private:
    void resizeEvent(QResizeEvent*) override {
        const int split = std::clamp(height() - m_Lower.minimumHeight(), 0, std::min(m_SplitPosition, height()));
        m_Upper.setGeometry(0, 0, width(), split);
        m_Lower.setGeometry(0, split, width(), height() - split);
        m_Dim.setGeometry(m_Lower.geometry());
    }

    /// The colour of a dialog's dimming in the screens.
    class Dim : public QWidget {
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 153)); }
    };

    QWidget& m_Upper;
    QWidget& m_Lower;
    const int m_SplitPosition;
    Dim m_Dim;
};

}  // namespace ilumerio
