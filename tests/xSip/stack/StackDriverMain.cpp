// sip-stack-driver USER ADDRESS: one SIP stack on a host of the test rig. It reads commands, whose words are separated
// by tabs, acknowledges each with "ok", and prints its reports.

#include <iostream>
#include <map>

#include "platform/system/Files.h"
#include "tests/xSip/stack/StackClient.h"

namespace {

using namespace ilumerio;
using Words = std::vector<std::string>;

// Turns lines from standard input into calls on a SIP stack and the stack's reports into lines on
// standard output. The main thread splits each line and hands it to Run, which picks the action by
// the first word. Reports come back on other threads through the callback given to m_Client and
// end in OnReport. That prints them or, once serving, answers calls and counts replies for
// TimeCalls. All actions go through m_Stack, which ConnectAlone can point at a second stack.
const LocalMedia kAudio{.first = {.port = 4000}};

class Driver {
public:
    Driver(const std::string& user, const std::string& address)
        : m_Address(address), m_Client(user, address, [this](const std::string& line) { OnReport(line); }) {
        Print(FormatString("ready %d", m_Client.socket.LocalPort()));
    }

    void Run(const Words& w) {
        // Built anew for each line, since the actions refer to this call's words. An unknown
        // command or a missing word makes at() throw before "ok" is printed, and nothing here
        // catches it.
        const std::map<std::string, std::function<void()>> commands = {
            {"peer",
             [&] {
                 m_Client.Learn(w.at(1), {w.at(2), ToInt(w.at(3)), w.at(2), ToInt(w.at(3))});
             }},
            {"dialout", [&] { m_Stack->Dialout(ServerAccount(w)); }},
            {"connect", [&] { ConnectAlone(ServerAccount(w)); }},
            {"signout", [&] { m_Stack->SignOut(); }},
            {"logout", [&] { m_Stack->StartLogout(); }},
            {"subscribe", [&] { m_Stack->Subscribe(w.at(1), "presence"); }},
            {"buddy", [&] { m_Stack->P2PBuddy(w.at(1)); }},
            {"accept", [&] { m_Stack->P2PAccept(w.at(1), "ACCEPTED"); }},
            {"presence", [&] { m_Stack->P2PPresence(w.at(1), w.at(2)); }},
            {"message",
             [&] {
                 // A command is a single line, so each line of the text is a word of its own:
                 // "message", "bob", "a", "b" sends a and b with a line break between them.
                 m_Stack->SendIM(w.at(1), Join({w.begin() + 2, w.end()}, "\r\n"), false, "text/html");
             }},
            {"invite", [&] { Invite(w.at(1), w.at(2)); }},
            {"referred", [&] { m_Stack->SetReferringCall(w.at(1), w.at(2)); }},
            {"answer", [&] { m_Stack->Ok(w.at(1), kAudio); }},
            {"hold", [&] { m_Stack->Hold(w.at(1)); }},
            {"resume", [&] { m_Stack->Unhold(w.at(1)); }},
            {"video",
             [&] {
                 if (!m_Stack->AddVideo(w.at(1), {.port = ToInt(w.at(2))})) Print("video-refused " + w.at(1));
             }},
            {"no-video", [&] { m_Stack->RemoveVideo(w.at(1)); }},
            {"accept-video", [&] { m_Stack->AcceptPendingInvite(w.at(1), {.port = ToInt(w.at(2))}); }},
            {"refuse-video", [&] { m_Stack->RejectPendingInvite(w.at(1)); }},
            {"refer", [&] { m_Stack->Refer(w.at(1), w.at(2)); }},
            {"end", [&] { m_Stack->EndCall(w.at(1)); }},
            {"redirect", [&] { m_Stack->Redirect(w.at(1), w.at(2)); }},
            {"advance", [&] { Advance(ToInt(w.at(1))); }},
            {"status", [&] { PrintStatus(); }},
            {"serve", [&] { m_Serving = true; }},
            {"time-calls", [&] { TimeCalls(w.at(1), ToInt(w.at(2))); }},
            {"notify", [&] { SendNotices(w.at(1), ToInt(w.at(2))); }},
        };
        commands.at(w.at(0))();
        // Says only that the call returned: a refused video prints its own line first, and reports
        // may come before or after.
        Print("ok");
    }

private:
    /// ADDRESS PORT TRANSPORT DOMAIN USER PASSWORD EXPIRY PRESENCE CERTIFICATE-FILE [SERVER-KIND]
    SipStackConfig ServerAccount(const Words& w) const {
        SipStackConfig config = test::Account(w.at(5), m_Address);
        config.proxyAddress = w.at(1);
        config.proxyPort = ToInt(w.at(2));
        config.transport = static_cast<SipTransportKind>(ToInt(w.at(3)));
        config.domain = config.proxyName = w.at(4);
        config.credentials.password = w.at(6);
        config.expiry = ToInt(w.at(7));
        config.presenceEnabled = w.at(8) == "True";
        config.trustedCertificate = ReadFile(w.at(9)).value_or("");
        config.suppressRinging = false;
        // The command itself is word 0, so the nine required values are words 1 to 9 and an
        // eleventh word is the server kind.
        if (w.size() > 10) config.serverKind = w.at(10);
        return config;
    }

    /// From now on the commands go to a stack whose main account is on that server.
    void ConnectAlone(const SipStackConfig& config) {
        m_Stack = &m_ServerOnlyStack;
        m_Stack->Start(config, &m_Client.reports, nullptr, nullptr);
    }

    // Taken by value because the stack's Invite can write to the id, as TimeCalls relies on, while
    // the command's words are const.
    void Invite(std::string callId, const std::string& callee) {
        m_Stack->Invite(callId, {.remoteParty = callee, .media = kAudio});
    }

    void Advance(int milliseconds) {
        m_Stack->RunningTimers();  // Waits for the stack to finish what it is doing.
        Clock::Advance(std::chrono::milliseconds(milliseconds));
    }

    void PrintStatus() {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
        Print(FormatString("status %d %d %d", now.count(), m_Stack->OpenTransactions(), m_Stack->RunningTimers()));
    }

    // For the benchmark: a serving driver answers every call, and its caller counts the replies that it waits for.

    void OnReport(const std::string& line) {
        // While serving, reports are no longer printed.
        if (!m_Serving) return Print(line);
        if (line.starts_with("arrived ")) m_Stack->Ok(Split(line, ' ')[1], kAudio);
        if (!Contains(line, " Answered")) return;
        ++m_Replies;
        m_Replies.notify_one();
    }

    // Needs "serve" first: otherwise no reply is counted and the wait never ends.
    void TimeCalls(const std::string& callee, int count) {
        for (int i = 0; i < count; ++i) {
            std::string callId;
            // Read before the INVITE goes out, so that a quick answer is not missed: if it was 3
            // and the reply has already made it 4, wait(3) returns at once.
            const int before = m_Replies;
            // Real time, not the test clock that Advance moves.
            const auto start = std::chrono::steady_clock::now();
            m_Stack->Invite(callId, {.remoteParty = callee, .media = kAudio});
            m_Replies.wait(before);
            Print(FormatString("nanoseconds %d", (std::chrono::steady_clock::now() - start).count()));
            m_Stack->EndCall(callId);
            // Outside the measured span, so it does not enter the figures.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void SendNotices(const std::string& buddy, int count) {
        for (int i = 0; i < count; ++i) {
            m_Stack->P2PActive(buddy, 0, "");
            // Paces the notices: 1000 of them take at least 0.3 s.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    void Print(const std::string& line) {
        // Keeps lines from different threads whole; endl then flushes each, so a reader on a pipe
        // need not wait for it.
        const std::lock_guard lock(m_OutputMutex);
        std::cout << line << std::endl;
    }

    const std::string m_Address;
    std::mutex m_OutputMutex;
    std::atomic<bool> m_Serving = false;
    std::atomic<int> m_Replies = 0;
    // Declared after the mutex, the flag and the counter that its callback uses, so they are built
    // before it and outlive it.
    test::StackClient m_Client;
    SipStack m_ServerOnlyStack;
    SipStack* m_Stack = &m_Client.stack;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    Driver driver(argv[1], argv[2]);
    for (std::string line; std::getline(std::cin, line);)
        driver.Run(Split(line, '\t'));
}
