// Drives the HTTP client by lines of blank-separated words, and prints a line for each report.
//   trust FILE | proxy HOST PORT USER PASSWORD | get ID URL | stream ID URL [SECONDS] | save ID URL FILE
//   post ID URL SIZE | service URL | call ID METHOD VALUE | advance SECONDS | timed
// A body is left in the file named by its request's id. "advance" moves the clock of the client's timers, and a
// stream with SECONDS moves it so far on each block that arrives. After "timed", the report of a whole response ends
// with the microseconds from the call to the report, and its body is not written to a file: a benchmark holds it in
// memory alone, and would otherwise leave the disk writing back its last bodies while it times the next.

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <syncstream>

#include "http/WebServiceClient.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

void Print(const std::vector<std::string>& words) {
    std::osyncstream(std::cout) << Join(words, " ") << std::endl;
}

void Advance(const std::string& seconds) {
    if (!seconds.empty()) Clock::Advance(std::chrono::seconds(ToInt(seconds)));
}

using Moment = std::chrono::steady_clock::time_point;

struct Printer : HttpClientListener, WebServiceListener {
    std::string streamAdvance;
    std::atomic<bool> timed = false;
    std::mutex startsMutex;
    std::map<std::string, Moment> starts;

    void Called(const std::string& id) {
        const std::lock_guard lock(startsMutex);
        starts[id] = std::chrono::steady_clock::now();
    }

    /// The microseconds since the request with that id was made, when they are asked for.
    std::vector<std::string> Took(const std::string& id) {
        const Moment now = std::chrono::steady_clock::now();
        const std::lock_guard lock(startsMutex);
        if (!timed || !starts.contains(id)) return {};
        const auto took = std::chrono::duration<double, std::micro>(now - starts.extract(id).mapped()).count();
        return {std::to_string(took)};
    }

    void OnConnectFailed(const std::string& id) override { Print({id, "connect-failed"}); }
    void OnHttpFailure(const std::string& id) override { Print({id, "broken"}); }
    void OnResponse(const std::string& id, const HttpResponse& response) override {
        std::vector<std::string> words = Took(id);
        if (!timed) OpenFile(id.empty() ? "later-blocks" : id, OpenMode::Append).WriteAll(response.body);
        words.insert(words.begin(), {id, std::to_string(response.status),
                                     response.unauthenticated ? "unauthenticated" : "authenticated"});
        Print(words);
        if (response.status == 0) Advance(streamAdvance);  // Right after the block has counted as progress.
    }
    void OnFileResponse(const std::string& id, const HttpResponse&, const std::string&) override {
        Print({id, "saved"});
    }
    void OnCallFailed(const std::string& id, bool) override { Print({id, "failed"}); }
    void OnCallResult(const std::string& id, const std::string& result) override { Print({id, "result", result}); }
};

}  // namespace

int main() {
    Printer printer;
    HttpClient client(printer);
    WebServiceClient service(printer);
    std::string certificate;
    for (std::string line; std::getline(std::cin, line);) {
        auto word = Split(line, ' ');
        word.resize(5);
        if (word[0] == "trust") client.TrustCertificate(certificate = ReadFile(word[1]).value());
        if (word[0] == "proxy") client.SetProxy(word[1], ToInt(word[2]));
        if (word[0] == "proxy") SetProxyCredentials({word[3], word[4]});
        if (word[0] == "timed") printer.timed = true;
        if (word[0] == "get") printer.Called(word[1]);
        if (word[0] == "get") client.Get(word[1], word[2]);
        if (word[0] == "stream") printer.streamAdvance = word[3];
        if (word[0] == "stream") client.Get(word[1], word[2], {.stream = true});
        if (word[0] == "advance") Advance(word[1]);
        if (word[0] == "save") client.Get(word[1], word[2], {.outputPath = word[3]});
        if (word[0] == "post") {
            PostContent form;
            form.fields.emplace_back("a", std::string(ToInt(word[3]), 'x'));
            printer.Called(word[1]);
            client.Post(word[1], word[2], std::move(form));
        }
        if (word[0] == "service") service.Init(word[1], certificate);
        if (word[0] == "call") service.Call(word[1], word[2], {{"value", word[3]}});
    }
}
