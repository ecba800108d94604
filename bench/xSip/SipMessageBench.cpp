/*
 * Measures what SIP text costs to handle: reading one message, cutting a stream into messages and
 * finding the transaction of a message. Each time is set against a reference taken in the same
 * run, either plain text work on the same bytes or the same work at a smaller size, so the ratio
 * is what counts. The messages are built by the stack's own message class for one fixed account.
 */
#include <cstring>

#include "bench/Compare.h"
#include "xSip/message/SipStreamFramer.h"
#include "xSip/transaction/NS_Transaction.h"
#include "xSip/transaction/TransactionTable.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;
using namespace ilumerio::bench;

namespace {

SipStackConfig Account() {
    return {.domain = "example.org", .userName = "ann", .localAddress = "192.0.2.10"};
}

/// About 1 KB.
std::string Invite() {
    SipCall call{.remoteParty = "bob", .mediaKey = "0123456789abcdef"};
    call.audio = call.video = {.MediaValid = true, .LocalAddress = "192.0.2.10", .LocalPort = 40000};
    SipMessage invite(Account());
    invite.BuildInvite(call, {{VideoSize::Cif, 15, "H263"}}, {}, "", "");
    return invite.Text();
}

void Parsing() {
    const std::string text = Invite();
    const SipStackConfig config = Account();
    // The message is made anew from the text in each run, so no run can profit from what an
    // earlier one parsed.
    const auto parse = [&] {
        SipMessage message(config, text);
        message.Parse();
        DoNotOptimize(message.GetDialogInfo());
        DoNotOptimize(message.GetEncryptionKey());
        DoNotOptimize(message.GetP2PHeaders());
        DoNotOptimize(message.GetExpiresInfo());
        DoNotOptimize(message.GetMaxForwards());
        DoNotOptimize(message.GetToUser());
    };
    Compare("SIP: parse a 1 KB INVITE and read its headers / one split", "ratio <= 10", parse,
            [&] { DoNotOptimize(Split(text, '\n')); });
}

void Framing() {
    const auto frame = [](const std::string& stream, size_t piece) {
        return Microseconds([&] {
            // A fresh framer for each run, so nothing buffered carries over; substr cuts the last
            // piece short.
            SipStreamFramer framer(nullptr);
            for (size_t at = 0; at < stream.size(); at += piece)
                DoNotOptimize(framer.AddData(std::string_view(stream).substr(at, piece)));
        });
    };
    const std::string few = Join(std::vector(40, Invite()), "");
    const std::string many = Join(std::vector(100, few), "");
    const double manyTime = frame(many, many.size());
    // Both sides frame 4,000 messages. Linear work gives a ratio near 1, while work that grew with
    // the square of the length would give about 100.
    Report("SIP framer: 4,000 messages at once / 100 times 40", manyTime, 100 * frame(few, few.size()), "us",
           "ratio <= 1.5");
    // These bytes hold no blank line, so no header block ever ends. Both sides make 10,000 calls
    // of 100 bytes, and searching again from the start at each call would show as a higher ratio.
    Report("SIP framer: 1 MB of headers in small pieces / 100 times 10 KB", frame(std::string(1'000'000, 'x'), 100),
           100 * frame(std::string(10'000, 'x'), 100), "us", "ratio <= 3");

    const double search = Microseconds([&] {
        const char* end = many.data() + many.size();
        // Stepping over the four bytes found keeps the search from finding the same blank line for
        // ever.
        for (const char* at = many.data(); (at = static_cast<char*>(memmem(at, end - at, "\r\n\r\n", 4))); at += 4)
            DoNotOptimize(at);
    });
    Report("SIP framer: 4,000 messages / memmem over them", manyTime, search, "us", "ratio <= 3");
}

// Sends nothing and starts no timer, so the table's lookup is timed without them.
struct Silence : TransactionUser {
    void Send(const SipMessage&, bool) override {}
    TimerHandle StartTimer(Transaction&, TransactionTimer, std::chrono::milliseconds) override { return {}; }
    void StopTimer(const TimerHandle&) override {}
    void PostEvent(std::unique_ptr<TransactionResultEvent>) override {}
};

double Matching(size_t open) {
    Silence user;
    TransactionTable table;
    std::vector<SipMessage> requests;
    while (table.Size() < open) {
        SipMessage& request = requests.emplace_back(Account());
        request.BuildMessage({"bob", "text/plain", "hello"});
        auto transaction = std::make_unique<NS_Transaction>(user);
        transaction->Complete(Account(), request);
        table.Insert(std::move(transaction));
    }
    // The same number of different messages in both tables, so that only the table's size differs.
    constexpr size_t kSample = 50;
    size_t next = 0;
    // The index steps evenly through the whole table: with 5,000 open it takes 0, 100, up to
    // 4,900, with 50 open 0 to 49, then starts over.
    return Microseconds([&] { DoNotOptimize(table.Match(requests[next++ % kSample * (open / kSample)])); });
}

}  // namespace

int main() {
    Parsing();
    Framing();
    Report("SIP: match a message among 5,000 transactions / among 50", Matching(5000), Matching(50), "us",
           "ratio <= 1.5");
}
