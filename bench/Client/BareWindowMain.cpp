// The least that shows a Qt Quick window of the main window's size.

#include <QApplication>
#include <QQuickWidget>

int main(int argc, char** argv) {
    const QApplication application(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickWidget window(QUrl("data:,import QtQuick; Rectangle { width: 450; height: 725; Text { text: 'bare' } }"));
    window.show();
    return QApplication::exec();
}
