/*
 * Keeps a process-wide map from numbers to living widgets: the constructor adds an entry, the
 * destructor removes it and Find looks it up, under one mutex.
 */
#include "Client/windows/WidgetHandle.h"

#include <map>
#include <mutex>

namespace ilumerio {
namespace {

std::mutex g_Mutex;
std::map<WindowHandle, QWidget*> g_Widgets;
WindowHandle g_LastHandle = 0;

}  // namespace

WidgetHandle::WidgetHandle(QWidget& widget) {
    const std::lock_guard lock(g_Mutex);
    // The first handle is 1, which leaves 0 free to mean none.
    m_Handle = ++g_LastHandle;
    g_Widgets[m_Handle] = &widget;
}

WidgetHandle::~WidgetHandle() {
    const std::lock_guard lock(g_Mutex);
    g_Widgets.erase(m_Handle);
}

QWidget* WidgetHandle::Find(WindowHandle handle) {
    const std::lock_guard lock(g_Mutex);
    const auto entry = g_Widgets.find(handle);
    return entry == g_Widgets.end() ? nullptr : entry->second;
}

}  // namespace ilumerio
