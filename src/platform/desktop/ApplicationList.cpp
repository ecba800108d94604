#include "platform/desktop/ApplicationList.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/system/Handle.h"

namespace ilumerio {
namespace {

constexpr uint32_t kMaxPropertyWords = 4096;

// XCB, unlike Xlib, answers a question about a window that has just gone with nothing, and not by ending the process.
class Server {
public:
    bool IsConnected() const { return !xcb_connection_has_error(m_Connection.get()); }
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_Connection.get())).data->root; }

    bool IsShowing(xcb_window_t window) const {
        const auto attributes = Ask(xcb_get_window_attributes, xcb_get_window_attributes_reply, window);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::string Text(xcb_window_t window, std::string_view property) const {
        const auto value = Ask(xcb_get_property, xcb_get_property_reply, false, window, Atom(property),
                               XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyWords);
        if (!value) return {};
        return {static_cast<const char*>(xcb_get_property_value(value.get())),
                static_cast<size_t>(xcb_get_property_value_length(value.get()))};
    }

    std::vector<uint32_t> Numbers(xcb_window_t window, std::string_view property) const {
        const std::string bytes = Text(window, property);
        std::vector<uint32_t> numbers(bytes.size() / sizeof(uint32_t));
        if (!numbers.empty()) std::memcpy(numbers.data(), bytes.data(), numbers.size() * sizeof(uint32_t));
        return numbers;
    }

    xcb_atom_t Atom(std::string_view name) const {
        const auto reply = Ask(xcb_intern_atom, xcb_intern_atom_reply, false, name.size(), name.data());
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

private:
    template <typename Request, typename Reply, typename Cookie, typename... Arguments>
    Handle<Reply, free> Ask(Request request, Reply* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                            Arguments... arguments) const {
        return Handle<Reply, free>(reply(m_Connection.get(), request(m_Connection.get(), arguments...), nullptr));
    }

    const Handle<xcb_connection_t, xcb_disconnect> m_Connection{xcb_connect(nullptr, nullptr)};
};

std::string ProgramOf(uint32_t process) {
    std::error_code unknown;
    return std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe", unknown).filename();
}

}  // namespace

bool ApplicationList::Refresh() {
    m_Windows.clear();
    const Server server;
    if (!server.IsConnected()) return false;

    const std::vector<uint32_t> desktopType{server.Atom("_NET_WM_WINDOW_TYPE_DESKTOP")};
    for (const xcb_window_t window : server.Numbers(server.Root(), "_NET_CLIENT_LIST")) {
        if (!server.IsShowing(window) || server.Numbers(window, "_NET_WM_WINDOW_TYPE") == desktopType) continue;
        const std::vector<uint32_t> process = server.Numbers(window, "_NET_WM_PID");
        if (process.empty() || process.front() == static_cast<uint32_t>(getpid())) continue;

        Entry entry{ProgramOf(process.front()), server.Text(window, "_NET_WM_NAME")};
        if (entry.title.empty()) entry.title = server.Text(window, "WM_NAME");
        if (!entry.program.empty() && !entry.title.empty()) m_Windows.emplace(window, std::move(entry));
    }
    return true;
}

}  // namespace ilumerio
