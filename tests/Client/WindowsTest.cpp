#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

#include "Client/protocol/FilePaths.h"
#include "Client/windows/BaseFrame.h"
#include "Client/windows/Look.h"
#include "Client/windows/panes/AppShareView.h"
#include "Client/windows/panes/ThumbnailView.h"
#include "Client/windows/popups/ToastWindow.h"
#include "Client/windows/popups/Toasts.h"
#include "platform/graph/Surface.h"
#include "platform/system/Clock.h"
#include "platform/system/Folders.h"
#include "tests/Client/ClientFixture.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

using testing::ElementsAre;

using Windows = test::ClientFixture;

constexpr QRgb kRed = 0xFFFF0000;

TEST_F(Windows, AnEventReachesOnlyTheWindowsThatWereOpenWhenItWasSent) {
    for (const char* name : {"IM.a", "IM.b", "IM.a", "IM", "CALLS"})
        windows.OpenWindow(name);
    EXPECT_THAT(Take(), ElementsAre("+IM.a", "+IM.b"));

    windows.SendToWindow("CALL", UiEvent("EARLY").Xml());
    windows.OpenWindow("CALL");
    std::thread([&] { windows.SendToWindow("IM.", UiEvent("CHATS").Xml(), Delivery::Prefix); }).join();
    windows.CloseWindow("");
    windows.SendToWindow("", UiEvent("ALL").Xml());
    EXPECT_THAT(Take(), ElementsAre("+CALL", "IM.a CHATS", "IM.b CHATS", "-CALL", "-IM.a", "-IM.b", "MAIN ALL"));
}

TEST_F(Windows, AnIdleUserIsShownAwayEveryMinuteUnlessAppearingOffline) {
    app.Engine().GetUserDataConfig().SavePreferences({.SetIdlePresence = "1", .SetIdlePresenceTimeout = "0"});
    windows.SetAutoAwayTimer(true);
    for (int minute = 0; minute < 2; ++minute) {
        EXPECT_TRUE(test::Eventually([&] {
            Clock::Advance(std::chrono::minutes(1));
            return std::ranges::count(Take(), "MAIN PRESENCECHANGED <presence>Away</presence>") > 0;
        }));
    }
    app.Engine().SetPresenceMode(true, "");
    EXPECT_FALSE(static_cast<WindowListener&>(app).GetIdlePresence());
}

TEST_F(Windows, VideoIsDrawnAboveAScreenAndMayOutliveIt) {
    windows.OpenWindow("CALL");
    const WindowHandle parent = windows.GetScreenHandle("CALL");
    // Of the place's own shape, which it fills.
    const auto picture = std::make_shared<graph::ScreenPicture>(
        graph::ScreenPicture{{302, 190}, std::vector<uint32_t>(302 * 190, kRed)});
    const auto colourAt = [&](int x, int y) {
        Take();
        return windows.FindWindowByName("CALL")->grab().toImage().pixel(x, y);
    };

    auto surface = graph::CreateSurface(parent, {46, 353, 348, 543});
    std::thread([&] { surface->Present(picture); }).join();
    EXPECT_NE(colourAt(46, 353), kRed);
    surface->Show(true);
    EXPECT_EQ(colourAt(46, 353), kRed);
    EXPECT_EQ(colourAt(347, 542), kRed);
    EXPECT_NE(colourAt(348, 543), kRed);

    windows.CloseWindow("CALL");
    Take();
    surface->Present(picture);
    surface.reset();
    Take();
    EXPECT_FALSE(graph::CreateSurface(parent, {}));
}

struct RecordingViewer : ViewerControl {
    void WithPicture(const std::function<void(const ViewerPicture&)>& paint) override {
        paint({600, 400, pixels.data()});
    }
    void OnUpdateShown() override { calls.push_back("shown"); }
    void OnKey(uint32_t keysym, bool down) override { calls.push_back(FormatString("key %x %d", keysym, int{down})); }
    void OnPointer(int x, int y, uint8_t buttons, int wheel) override {
        calls.push_back(FormatString("pointer %d %d %d %d", x, y, int{buttons}, wheel));
    }
    void OnFocusLost() override {}
    void OnClipboardChanged(const std::string& text) override { calls.push_back("clipboard " + text); }
    void SetSuspended(bool suspended) override { calls.push_back(suspended ? "suspended" : "resumed"); }

    std::vector<uint32_t> pixels = std::vector<uint32_t>(600 * 400, kRed);
    std::vector<std::string> calls;
};

/// A desktop-share window, its view, and a surface in it that shows `viewer`.
struct ShareWindow {
    explicit ShareWindow(WindowManager& windows)
        : frame(Open(windows)),
          view(dynamic_cast<AppShareView&>(*WidgetHandle::Find(frame.SharePaneHandle()))),
          surface(ViewerSurface::provider(frame.SharePaneHandle(), viewer)) {}

    BaseFrame& frame;
    AppShareView& view;
    const std::shared_ptr<RecordingViewer> viewer = std::make_shared<RecordingViewer>();
    std::unique_ptr<ViewerSurface> surface;

private:
    static BaseFrame& Open(WindowManager& windows) {
        windows.OpenWindow("DSHARE.1");
        return *windows.FindWindowByName("DSHARE.1");
    }
};

TEST_F(Windows, AShareViewShowsItsViewerAndPassesInputOn) {
    ShareWindow share(windows);
    auto& [frame, view, viewer, surface] = share;
    surface->Resized(600, 400);
    surface->UpdateComplete();
    surface->SetClipboard("theirs");
    Take();
    EXPECT_EQ(frame.size(), QSize(600, 485));
    EXPECT_EQ(frame.grab().toImage().pixel(599, 484), kRed);

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), {}, Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view.viewport(), &move);  // Before the view has the focus.
    frame.activateWindow();
    view.setFocus();
    ASSERT_TRUE(RunUntil([&] { return view.hasFocus(); }));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 20), {}, Qt::RightButton, Qt::RightButton, {});
    QWheelEvent wheel({10, 20}, {10, 20}, {}, {0, -240}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, {}, 23, 0xFF09, 0);
    QApplication::sendEvent(view.viewport(), &press);
    QApplication::sendEvent(view.viewport(), &wheel);
    QApplication::sendEvent(&view, &tab);
    QApplication::clipboard()->setText("mine");
    frame.showMinimized();
    EXPECT_THAT(viewer->calls, ElementsAre("shown", "pointer 10 20 4 0", "pointer 10 20 0 -2", "key ff09 1",
                                           "clipboard mine", "suspended"));

    surface.reset();
    Take();
    EXPECT_EQ(viewer.use_count(), 1);
}

TEST_F(Windows, AShareViewScrollsTwoPixelsALineAQuarterOfWhatItShowsAPageAndLinesOfTextAWheelNotch) {
    ShareWindow share(windows);
    auto& [frame, view, viewer, surface] = share;
    surface->Resized(8000, 6000);
    Take();
    for (QScrollBar* bar : {view.horizontalScrollBar(), view.verticalScrollBar()}) {
        ASSERT_GT(bar->maximum(), bar->pageStep());
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(bar->value(), 2);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(bar->value(), 2 + bar->pageStep() / 4);
    }

    // Before the picture has been clicked into, a notch of the wheel moves the view by lines of 20 pixels.
    ASSERT_FALSE(view.hasFocus());
    const QPoint before(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    const int notch = QApplication::wheelScrollLines() * 20;
    for (const QPoint delta : {QPoint(0, -120), QPoint(-120, 0), QPoint(0, 60)}) {
        QWheelEvent wheel({10, 20}, {10, 20}, {}, delta, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
    }
    EXPECT_EQ(QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()),
              before + QPoint(notch, notch / 2));
    EXPECT_THAT(viewer->calls, testing::IsEmpty());
    surface.reset();
    Take();
}

TEST_F(Windows, ThumbnailsFollowTheLatestList) {
    EXPECT_EQ(ThumbnailView::PlaceOf({200, 100}), QRect(0, 20, 100, 50));
    EXPECT_EQ(ThumbnailView::PlaceOf({100, 200}), QRect(27, 0, 45, 90));

    const std::string folder = GetUserFolder();
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(kRed);
    ASSERT_TRUE(wide.save(QString::fromStdString(folder + "b|.PNG")));
    windows.OpenWindow("MYALBUMS");
    windows.SendToWindow(WindowManager::kThumbnailPane, JoinFileList(std::vector(100, folder + "b|.PNG")));
    windows.SendToWindow(WindowManager::kThumbnailPane, JoinFileList({folder + "b|.PNG", folder + "a.txt"}));

    const auto& view = *windows.FindWindowByName("MYALBUMS")->findChild<QListWidget*>();
    const auto pixel = [&](int row, int y) { return view.item(row)->icon().pixmap(100, 90).toImage().pixel(50, y); };
    ASSERT_TRUE(RunUntil([&] { return view.count() == 2 && pixel(1, 45) == kRed; }));
    EXPECT_EQ(view.item(1)->text(), "b|.PNG");
    EXPECT_EQ(qAlpha(pixel(1, 10)), 0) << "the pane shows above and below a wide picture, not a white bar";
    EXPECT_NE(pixel(0, 45), kRed);
}

TEST_F(Windows, AnEmojiIsDrawnInItsColours) {
    look::Apply();
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(QFont("Inter", 24));
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8("\U0001F600"));
    painter.end();
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            yellow += colour.red() > 180 && colour.green() > 140 && colour.blue() < 100;
        }
    }
    EXPECT_GT(yellow, 100) << "a grinning face is yellow, not an outline or a box";
}

TEST_F(Windows, ASaveDialogOffersItsNameAndShowsItsColumnsWhole) {
    QWidget owner;
    std::string chosen = "none";
    const std::string name = "Call with Bob, 2026-12-29 10.55.wav";
    const auto dialog = AsyncFileDialog::Start(owner, {.kind = FileDialogKind::SaveRecording, .suggestedName = name},
                                               [&](const std::string& path) { chosen = path; });
    auto& shown = *owner.findChild<QFileDialog*>();
    const auto& details = *shown.findChild<QTreeView*>();
    const QHeaderView& header = *details.header();
    ASSERT_TRUE(RunUntil([&] { return details.isVisible() && header.count() > 1; }));
    EXPECT_EQ(QFileInfo(shown.selectedFiles().value(0)).fileName().toStdString(), name);
    int width = 0;
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column)) continue;
        EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << "column " << column;
        width += header.sectionSize(column);
    }
    EXPECT_LE(width, details.viewport()->width());

    QMetaObject::invokeMethod(&shown, "accept");  // As its Save button does.
    ASSERT_TRUE(RunUntil([&] { return chosen != "none"; }));
    EXPECT_EQ(chosen, QDir::home().filePath(QString::fromStdString(name)).toStdString());
}

TEST_F(Windows, ADialogOfTheAlbumScreenDimsTheThumbnailsToo) {
    windows.OpenWindow("MYALBUMS");
    BaseFrame& frame = *windows.FindWindowByName("MYALBUMS");
    const auto& view = *frame.findChild<QListWidget*>();
    Take();
    const QPoint inPane = view.geometry().center();
    const auto brightness = [&] { return qGray(frame.grab().toImage().pixel(inPane)); };
    const int bright = brightness();

    const auto dim = [&](bool dimmed) {
        script.Take({"MYALBUMS", "SCREENDIMMED", UiCommand("SCREENDIMMED").AddFlag("dimmed", dimmed).Xml()});
        Take();
    };
    const auto clicked = [&] { return frame.childAt(inPane); };
    const QWidget* const list = clicked();
    ASSERT_TRUE(list == &view || list->parentWidget() == &view);

    dim(true);
    EXPECT_LT(brightness(), bright * 0.6);
    EXPECT_NE(clicked(), list) << "a click on the pane reaches the cover";
    dim(false);
    EXPECT_EQ(brightness(), bright);
    EXPECT_EQ(clicked(), list);
    EXPECT_THAT(Take(), testing::IsEmpty()) << "the screen's dimming is the window's own affair";
}

TEST_F(Windows, TheAlbumScreenGivesUpHeightOnlyForARowOfWholeThumbnails) {
    windows.OpenWindow("MYALBUMS");
    BaseFrame& frame = *windows.FindWindowByName("MYALBUMS");
    const auto& view = *frame.findChild<QListWidget*>();
    const auto screenHeight = [&](QSize size) {
        frame.resize(size);
        Take();
        return view.y();
    };
    EXPECT_EQ(screenHeight({800, 640}), 255);
    EXPECT_EQ(screenHeight({400, 320}), 320 - view.gridSize().height());
    EXPECT_EQ(view.height(), view.gridSize().height());
}

TEST_F(Windows, AToastShowsALongNoticeWholeAndCutsOnlyWhatCannotFit) {
    QFont bold;
    bold.setBold(true);
    const QString sentence = "The desktop share from Annabelle Smith was declined or has ended.";
    EXPECT_EQ(ToastWindow::LinesOf(sentence, bold).join(' '), sentence);

    const QStringList cut = ToastWindow::LinesOf(sentence.repeated(4), bold);
    EXPECT_TRUE(cut.last().endsWith(QChar(0x2026))) << cut.join('|').toStdString();
    EXPECT_EQ(cut.size(), ToastWindow::kTextArea.height() / QFontMetrics(bold).lineSpacing());
}

TEST(Toasts, FillColumnsFromTheTaskbarsCorner) {
    const QRect screen(0, 0, 1280, 1024);
    const ToastGrid bottom{screen, screen.adjusted(0, 0, 0, -24)};
    EXPECT_EQ(bottom.Slot(1), QRect(1105, 750, 175, 125));
    EXPECT_EQ(bottom.Slot(8), QRect(930, 875, 175, 125));
    EXPECT_FALSE(bottom.Slot(56));
    EXPECT_EQ((ToastGrid{screen, screen.adjusted(0, 30, 0, 0)}.Slot(1)), QRect(1105, 155, 175, 125));
    EXPECT_EQ((ToastGrid{screen, screen.adjusted(40, 0, 0, 0)}.Slot(8)), QRect(215, 899, 175, 125));
}

}  // namespace
}  // namespace ilumerio
