// Drives the HTTP client by lines of blank-separated words, and prints a line for each report.
//   trust FILE | proxy HOST PORT USER PASSWORD | get ID URL | stream ID URL [SECONDS] | save ID URL FILE
//   post ID URL SIZE | service URL | call ID METHOD VALUE | advance SECONDS
// A body is left in the file named by its request's id. "advance" moves the clock of the client's timers, and a
// stream with SECONDS moves it so far on each block that arrives.

#include <iostream>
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

struct Printer : HttpClientListener, WebServiceListener {
    std::string streamAdvance;

    void OnConnectFailed(const std::string& id) override { Print({id, "connect-failed"}); }
    void OnHttpFailure(const std::string& id) override { Print({id, "broken"}); }
    void OnResponse(const std::string& id, const HttpResponse& response) override {
        OpenFile(id.empty() ? "later-blocks" : id, OpenMode::Append).WriteAll(response.body);
        Print({id, std::to_string(response.status), response.unauthenticated ? "unauthenticated" : "authenticated"});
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
        if (word[0] == "get") client.Get(word[1], word[2]);
        if (word[0] == "stream") printer.streamAdvance = word[3];
        if (word[0] == "stream") client.Get(word[1], word[2], {.stream = true});
        if (word[0] == "advance") Advance(word[1]);
        if (word[0] == "save") client.Get(word[1], word[2], {.outputPath = word[3]});
        if (word[0] == "post") {
            PostContent form;
            form.fields.emplace_back("a", std::string(ToInt(word[3]), 'x'));
            client.Post(word[1], word[2], form);
        }
        if (word[0] == "service") service.Init(word[1], certificate);
        if (word[0] == "call") service.Call(word[1], word[2], {{"value", word[3]}});
    }
}
