#pragma once

#include <span>
#include <string_view>

namespace ilumerio {

enum class PaneLayout { Screen, ScreenAndShare, ScreenAndThumbnails, WebPage };
enum class PositionRule { Centre, RightEdge };
enum class ResizeRule { Free, HeightOnly, Fixed };

/// What happens when the user closes a window. One that names a kind of session stays open while there is one.
enum class CloseGuard { Unguarded, Call, FileTransfer, EndAppShare, DesktopShare, Video, StopVoiceMessages };

struct WindowSize {
    int width = 0;
    int height = 0;
};

struct WindowKind {
    static constexpr WindowSize kSmallest{100, 100};

    std::string_view key;  ///< The window's name; with a final dot, what the names of its windows start with.
    std::string_view title;
    std::string_view screen;  ///< The base name of the file in "UI".
    WindowSize size;
    ResizeRule resize = ResizeRule::Free;
    WindowSize minimum = kSmallest;
    CloseGuard guard = CloseGuard::Unguarded;
    PaneLayout panes = PaneLayout::Screen;
    int splitPosition = 0;  ///< The height of the screen above a second pane.
    PositionRule position = PositionRule::Centre;
};

std::span<const WindowKind> WindowKindTable();

/// Null when no window can have that name.
const WindowKind* FindWindowKind(std::string_view name);

}  // namespace ilumerio
