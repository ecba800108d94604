/*
 * Registers itself as the surface provider, so that each surface made through it becomes a tile in
 * one list that a test can query. A surface holds an iterator to its own tile and changes it under
 * the screen's mutex. Queries copy tiles out under that same mutex, so what they return is a
 * snapshot that later changes leave alone. The order of the list is the stacking order: new
 * surfaces join at the end, and raising one moves it there.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

#include "platform/graph/Surface.h"

namespace ilumerio::test {

/// Stands in for the windows while it lives, and tells what each surface shows. It must outlive the surfaces.
class Screen {
public:
    struct Tile {
        uint32_t window = 0;
        graph::Rect rect;
        bool visible = false;
        double zoom = 1;
        int pictures = 0;
        // Null until the surface's first `Present`, so `Colour` needs `pictures` to be above 0.
        std::shared_ptr<const graph::ScreenPicture> picture;

        /// 0xRRGGBB, in the middle.
        uint32_t Colour() const {
            const auto [width, height] = picture->size;
            // Rows follow one another: in a picture 4 wide and 2 high this is pixel 1 * 4 + 2 = 6.
            // The mask drops the top byte.
            return picture->pixels.at(height / 2 * width + width / 2) & 0xFFFFFF;
        }
    };

    /// `onPicture` runs on the streaming threads.
    explicit Screen(std::function<void(const Tile&)> onPicture = {}) : m_OnPicture(std::move(onPicture)) {
        graph::SetSurfaceProvider(std::make_shared<Provider>(*this));
    }
    ~Screen() { graph::SetSurfaceProvider(nullptr); }

    /// Those that can be seen in a window, the topmost last.
    std::vector<Tile> Tiles(uint32_t window) const {
        const std::lock_guard lock(m_Mutex);
        std::vector<Tile> tiles;
        std::ranges::copy_if(m_Tiles, std::back_inserter(tiles),
                             [&](const Tile& tile) { return tile.window == window && tile.visible; });
        return tiles;
    }

    // Hidden surfaces are not found. Of several on the same rectangle, the lowest is returned, as
    // the list runs from bottom to top.
    std::optional<Tile> At(uint32_t window, const graph::Rect& rect) const {
        for (const Tile& tile : Tiles(window))
            if (tile.rect == rect) return tile;
        return std::nullopt;
    }

    /// Allows for what conversion and compression do to a colour.
    bool Shows(uint32_t window, const graph::Rect& rect, uint32_t colour) const {
        const std::optional<Tile> tile = At(window, rect);
        // Each of the three channels may be off by up to 23: a wanted 128 accepts 105 to 151.
        return tile && std::ranges::all_of(std::initializer_list{0, 8, 16}, [&](int shift) {
                   return std::abs(int(tile->Colour() >> shift & 0xFF) - int(colour >> shift & 0xFF)) < 24;
               });
    }

    int Pictures(uint32_t window, const graph::Rect& rect) const { return At(window, rect).value_or(Tile{}).pictures; }

    /// As a window that has grown shows its surfaces.
    void Zoom(uint32_t window, double zoom) {
        const std::lock_guard lock(m_Mutex);
        // Hidden surfaces change too, but one created later starts at 1 again.
        for (Tile& tile : m_Tiles)
            if (tile.window == window) tile.zoom = zoom;
    }

private:
    class Surface : public graph::Surface {
    public:
        Surface(Screen& screen, const Tile& tile) : m_Screen(screen) {
            Change([&] { m_Tile = screen.m_Tiles.insert(screen.m_Tiles.end(), tile); });
        }
        ~Surface() override {
            Change([&] { m_Screen.m_Tiles.erase(m_Tile); });
        }
        void SetRect(const graph::Rect& rect) override {
            Change([&] { m_Tile->rect = rect; });
        }
        void Show(bool visible) override {
            Change([&] { m_Tile->visible = visible; });
        }
        double Zoom() const override {
            const std::lock_guard lock(m_Screen.m_Mutex);
            return m_Tile->zoom;
        }
        void Raise() override {
            Change([&] { m_Screen.m_Tiles.splice(m_Screen.m_Tiles.end(), m_Screen.m_Tiles, m_Tile); });
        }
        void Present(std::shared_ptr<const graph::ScreenPicture> picture) override {
            Change([&] {
                m_Tile->picture = std::move(picture);
                ++m_Tile->pictures;
                // Called with the mutex held, which is not recursive: the callback must not query
                // the screen or change a surface, or it deadlocks.
                if (m_Screen.m_OnPicture) m_Screen.m_OnPicture(*m_Tile);
            });
        }

    private:
        void Change(const std::function<void()>& change) {
            const std::lock_guard lock(m_Screen.m_Mutex);
            change();
        }

        Screen& m_Screen;
        // Stays valid while other tiles come, go or are raised, which a list guarantees and a
        // vector would not.
        std::list<Tile>::iterator m_Tile;
    };

    struct Provider : graph::SurfaceProvider {
        explicit Provider(Screen& owner) : screen(owner) {}
        std::unique_ptr<graph::Surface> CreateSurface(uint32_t parent, const graph::Rect& rect) override {
            // The tile starts hidden, so `Tiles` leaves it out until `Show(true)`.
            return std::make_unique<Surface>(screen, Tile{parent, rect});
        }
        Screen& screen;
    };

    const std::function<void(const Tile&)> m_OnPicture;
    mutable std::mutex m_Mutex;
    std::list<Tile> m_Tiles;
};

}  // namespace ilumerio::test
