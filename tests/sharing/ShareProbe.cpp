// Runs the sharing or the viewing end of the session "share" by the commands of `Probe::Run`, one to a line, and
// answers each with "done". It prints "report CODE", and for a viewer "update" and "clipboard HEX".

#include <fstream>
#include <iostream>

#include "model/ViewerSurface.h"
#include "network/rudp/RudpConnection.h"
#include "platform/desktop/XConnection.h"
#include "platform/system/Handle.h"
#include "sharing/DesktopShareController.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

// Last, since their macros take common names.
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

using namespace ilumerio;

namespace {

using Words = std::vector<std::string>;

const std::string kKey = "share";

void Print(const std::string& line) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::cout << line << std::endl;
}

struct Surface : ViewerSurface {
    explicit Surface(ViewerControl& control) : viewer(control) {}

    void Resized(int, int) override {}
    void Invalidate(int, int, int, int) override {}
    void Bell() override {}
    void SetClipboard(const std::string& text) override { Print("clipboard " + HexEncode(AsBytes(text))); }
    void UpdateComplete() override {
        Print("update");
        viewer.OnUpdateShown();
    }

    ViewerControl& viewer;
};

/// COMMAND PARTY LOCAL:PORT PEER:PORT [MODE WINDOW], where window 0 is the desktop.
CallRecord RecordOf(const Words& words) {
    CallRecord call{.Incoming = words.size() == 4};
    call.A = {.LocalAddress = TextBefore(words[2], ":"),
              .LocalPort = ToInt(TextAfter(words[2], ":")),
              .RemoteAddress = TextBefore(words[3], ":"),
              .RemotePort = ToInt(TextAfter(words[3], ":")),
              .Channel = ToInt(words[1])};
    call.P2P.MediaKey = "0123456789abcdef";
    if (call.Incoming) return call;
    call.Collab.Mode = static_cast<ShareMode>(ToInt(words[4]));
    call.Collab.WindowId = ToInt(words[5]);
    call.Collab.DesktopShare = call.Collab.WindowId == 0;
    return call;
}

/// Presses keys together, or with none moves the mouse, on the server's own devices, which count as the user's.
void TouchLocalDevice(const Words& keys) {
    const auto connection = desktop::XConnection::Open("");
    Display* display = connection->Get();
    int count = 0;
    const Handle<XDeviceInfo, XFreeDeviceList> devices(XListInputDevices(display, &count));
    const std::string name = keys.empty() ? "Xvfb mouse" : "Xvfb keyboard";
    const auto* found =
        std::find_if(devices.get(), devices.get() + count, [&](auto& each) { return each.name == name; });
    XDevice* device = XOpenDevice(display, found->id);
    int step[] = {1, 0};
    if (keys.empty()) XTestFakeDeviceMotionEvent(display, device, True, 0, step, 2, 0);
    for (const bool down : {true, false}) {
        for (const std::string& key : keys)
            XTestFakeDeviceKeyEvent(display, device, XKeysymToKeycode(display, XStringToKeysym(key.c_str())), down,
                                    nullptr, 0, 0);
    }
    XCloseDevice(display, device);
}

class Probe : ChannelEventSink {
public:
    Probe() {
        ViewerSurface::provider = [this](WindowHandle, std::shared_ptr<ViewerControl> viewer) {
            m_Viewer = std::move(viewer);
            return std::make_unique<Surface>(*m_Viewer);
        };
    }

    void Run(const Words& words) {
        const std::string& command = words[0];
        const auto number = [&](size_t index) { return ToInt(words[index]); };
        if (command == "start") m_Controller->StartAppShareSession(kKey, RecordOf(words));
        if (command == "stop") m_Controller->StopSession(kKey, number(1), true);
        if (command == "add") m_Controller->AddSharedWindow(kKey, number(1));
        if (command == "remove") m_Controller->RemoveSharedWindow(kKey, number(1));
        if (command == "local") TouchLocalDevice({words.begin() + 1, words.end()});

        if (command == "key") m_Viewer->OnKey(number(1), number(2));
        if (command == "pointer") m_Viewer->OnPointer(number(1), number(2), number(3), number(4));
        if (command == "copy") m_Viewer->OnClipboardChanged(std::string(AsText(HexDecode(words[1]))));
        if (command == "suspend") m_Viewer->SetSuspended(number(1));
        if (command == "picture") SavePicture(words[1]);

        // A bare connection, through which a test speaks the protocol itself: "connect" as a viewer, "accept" as the
        // sharing side. Both wait for the other end.
        if (command == "connect") Connect(RecordOf(words), false);
        if (command == "accept") Connect(RecordOf(words), true);
        if (command == "close") m_Connection->Close();
        if (command == "write") m_Connection->WriteAll(HexDecode(words[1]));
        if (command == "read") {
            Bytes bytes(65536);
            bytes.resize(std::max(m_Connection->Read(bytes), 0));
            Print("bytes " + HexEncode(bytes));
        }
    }

private:
    void OnChannelEvent(const std::string&, ChannelEventCode code) override {
        Print("report " + std::to_string(static_cast<int>(code)));
    }

    void SavePicture(const std::string& path) const {
        std::ofstream file(path);
        m_Viewer->WithPicture([&](const ViewerPicture& picture) {
            file.write(reinterpret_cast<const char*>(picture.pixels), 4L * picture.width * picture.height);
        });
    }

    /// As the viewer, or as the sharing side.
    void Connect(const CallRecord& call, bool sharing) {
        RudpSettings settings = RudpSettings::ForSession(call, RudpPayloadType::Sharing);
        (sharing ? settings.peerId : settings.localId) = call.A.Channel;
        sharing ? m_Connection.emplace(settings).Accept() : m_Connection.emplace(settings).Connect();
    }

    std::shared_ptr<ViewerControl> m_Viewer;
    std::optional<RudpConnection> m_Connection;
    const std::unique_ptr<DesktopShareController> m_Controller = DesktopShareController::Create(*this);
};

}  // namespace

int main() {
    Probe probe;
    std::cin.tie(nullptr);
    for (std::string line; std::getline(std::cin, line);) {
        probe.Run(Split(line, ' '));
        Print("done");
    }
}
