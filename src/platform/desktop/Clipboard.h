#pragma once

#include <optional>

#include "platform/desktop/XConnection.h"

namespace ilumerio::desktop {

/// Watches and sets the clipboard's text, in Latin-1. Text that is set can be pasted for as long as this object lives.
class Clipboard {
public:
    explicit Clipboard(const XConnection& connection);
    ~Clipboard();

    void SetText(std::string text);

    void OnEvent(const _XEvent& event);

    /// What another program has copied since the last call. Text that its owner hands over in instalments is missed.
    std::optional<std::string> TakeCopiedText();

private:
    void Ask(unsigned long type) const;
    void Receive();
    void Serve(const _XEvent& event) const;

    const XConnection& m_Connection;
    const unsigned long m_Selection;
    const unsigned long m_Utf8;
    const WindowId m_Window;
    int m_FixesEvents = 0;
    std::string m_OwnText;
    std::optional<std::string> m_CopiedText;
};

}  // namespace ilumerio::desktop
