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

    /// What another program has copied since the last call, also when its owner hands it over in instalments.
    std::optional<std::string> TakeCopiedText();

private:
    /// Text that comes in instalments, each one a new value of the property, until an empty one.
    struct Instalments {
        unsigned long type = 0;
        std::string text;
        bool tooLarge = false;
    };

    void Ask(unsigned long type) const;
    void Receive();
    void ReceiveInstalment();
    void Accept(unsigned long type, std::string received);
    void Serve(const _XEvent& event) const;

    const XConnection& m_Connection;
    const unsigned long m_Selection;
    const unsigned long m_Utf8;
    const unsigned long m_Incr;
    const WindowId m_Window;
    int m_FixesEvents = 0;
    std::string m_OwnText;
    std::optional<std::string> m_CopiedText;
    std::optional<Instalments> m_Instalments;
};

}  // namespace ilumerio::desktop
