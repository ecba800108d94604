#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <thread>

#include "http/CookieStore.h"
#include "http/HttpClient.h"
#include "http/proxy/ProxyAuthenticator.h"
#include "tests/support/Sockets.h"
#include "tests/support/Waiting.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

TEST(ResponseParser, GivesTheSameAtEverySplit) {
    const struct {
        std::string rest;
        std::optional<std::string> body;
    } cases[] = {
        {"content-length: 4\r\n\r\na\r\nbEXTRA", "a\r\nb"},
        {"Transfer-Encoding: Chunked\r\n\r\n3;x=y\r\na\r\n\r\n1\r\nb\r\n0\r\nTrailer: t\r\n\r\n", "a\r\nb"},
        {"\r\nContent-Length: 1\r\n\r\nall body", "Content-Length: 1\r\n\r\nall body"},
        {"Content-Length: 5\r\n\r\nabc", std::nullopt},
        {"Content-Length: -1\r\n\r\n", std::nullopt},
        {"Content-Length: 99999999999999999999\r\n\r\n", std::nullopt},
        {"Transfer-Encoding: chunked\r\n\r\n1\r\nab\r\n0\r\n\r\n", std::nullopt},
        {"Transfer-Encoding: chunked\r\n\r\nzz\r\n", std::nullopt},
    };
    for (const auto& [rest, expected] : cases) {
        const std::string text = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + rest;
        for (size_t split = 0; split < text.size(); ++split) {
            ResponseParser parser;
            std::string body;
            parser.Feed(text.substr(0, split), body);
            parser.Feed(text.substr(split), body);
            parser.Finish();
            ASSERT_EQ(parser.IsComplete() ? std::optional(body) : std::nullopt, expected) << rest << " at " << split;
            ASSERT_EQ(parser.Head().Status(), 200);
        }
    }
    ResponseParser endless;
    std::string body;
    endless.Feed(std::string(ResponseParser::kMaxHeadSize + 1, 'x'), body);
    EXPECT_TRUE(endless.HasFailed());
}

/// How many pages of the memory that `body` holds are present.
size_t PresentPages(const std::string& body) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<uintptr_t>(body.data()) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(body.data()) + body.capacity();
    std::vector<unsigned char> present((to - from + page - 1) / page);
    mincore(reinterpret_cast<void*>(from), to - from, present.data());
    return std::ranges::count_if(present, [](unsigned char flags) { return flags & 1; });
}

// The pages of a large body that has failed, or whose parser has gone, stop coming in: from then on its memory is
// its owner's alone, to free or to reuse.
TEST(ResponseParser, StopsBringingInABodysPagesOnceItFailsOrGoes) {
    using namespace std::chrono_literals;
    constexpr size_t kMiB = 1 << 20;
    for (const bool fails : {true, false}) {
        std::string body;
        std::optional<ResponseParser> parser(std::in_place);
        parser->Feed("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(60 * kMiB) + "\r\n\r\nfirst", body);
        fails ? parser->Finish() : parser.reset();
        EXPECT_TRUE(!parser || parser->HasFailed());
        const size_t present = PresentPages(body);
        std::this_thread::sleep_for(100ms);  // Long enough to bring in the whole length many times over.
        EXPECT_EQ(PresentPages(body), present) << fails;
        EXPECT_LT(present * sysconf(_SC_PAGESIZE), 40 * kMiB) << fails;
    }
}

// A kept body comes whole and in order at sizes on both sides of where its pages start to come in beside the reading,
// up to the limit, with and without a declared length, read as a local link gives it: in pieces that end anywhere
// within a page or a step.
TEST(ResponseParser, KeepsEveryByteOfABodyAcrossItsGrowthSteps) {
    constexpr size_t kMiB = 1 << 20;
    constexpr size_t kPiece = 131072 - 4093;
    const struct {
        size_t size;
        bool declared;
    } cases[] = {
        {3 * kMiB + 1, true},
        {8 * kMiB, true},
        {8 * kMiB + 4097, true},
        {24 * kMiB + 5, true},
        {ResponseParser::kMaxBodySize, true},
        {5 * kMiB + 3, false},
        {ResponseParser::kMaxBodySize, false},
    };
    std::string expected(ResponseParser::kMaxBodySize, '\0');
    for (size_t at = 0; at < expected.size(); ++at)
        expected[at] = static_cast<char>((at * 131) ^ (at >> 12));
    for (const auto& [size, declared] : cases) {
        const std::string head =
            "HTTP/1.1 200 OK\r\n" + (declared ? "Content-Length: " + std::to_string(size) + "\r\n" : "") + "\r\n";
        const std::string_view bytes = std::string_view(expected).substr(0, size);
        std::string body;
        {
            ResponseParser parser;
            parser.Feed(head + std::string(bytes.substr(0, 7)), body);
            for (size_t at = 7; at < size; at += kPiece)
                parser.Feed(bytes.substr(at, kPiece), body);
            if (!declared) parser.Finish();
            ASSERT_TRUE(parser.IsComplete()) << size << " " << declared;
        }
        ASSERT_EQ(body.size(), size) << declared;
        EXPECT_TRUE(body == bytes) << size << " " << declared;
    }
}

// A body kept in memory has room for its declared length, up to the most that is kept; one that goes on to a file
// has none beyond what arrives.
TEST(ResponseParser, MakesRoomForADeclaredBodyOnlyWhenItIsKept) {
    constexpr size_t kMiB = 1 << 20;
    const struct {
        bool keepsBody;
        size_t declared, least, most;
    } cases[] = {
        {true, 40 * kMiB, 40 * kMiB, 41 * kMiB},
        {true, 1000 * kMiB, ResponseParser::kMaxBodySize, ResponseParser::kMaxBodySize + kMiB},
        {false, 40 * kMiB, 0, kMiB},
    };
    for (const auto& [keepsBody, declared, least, most] : cases) {
        std::string body;  // Outlives the parser, which may still be bringing in its pages.
        ResponseParser parser(false, keepsBody);
        parser.Feed("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(declared) + "\r\n\r\nfirst block", body);
        EXPECT_EQ(body, "first block");
        EXPECT_GE(body.capacity(), least) << keepsBody << " " << declared;
        EXPECT_LE(body.capacity(), most) << keepsBody << " " << declared;
    }
}

// A kept body fails as soon as it would pass the limit, whether its length is declared or not, and never gets more
// room than the limit.
TEST(ResponseParser, FailsAKeptBodyThatOutgrowsTheLimit) {
    const std::string mebibyte(1 << 20, 'b');
    for (const char* rest :
         {"Content-Length: 1000000000\r\n\r\n", "Transfer-Encoding: chunked\r\n\r\n8000000\r\n", "\r\n"}) {
        ResponseParser parser;
        std::string body;
        parser.Feed(std::string("HTTP/1.1 200 OK\r\n") + rest, body);
        for (size_t fed = 0; fed < ResponseParser::kMaxBodySize / mebibyte.size(); ++fed)
            parser.Feed(mebibyte, body);
        EXPECT_FALSE(parser.HasFailed()) << rest;
        parser.Feed("x", body);
        EXPECT_TRUE(parser.HasFailed()) << rest;
        EXPECT_EQ(body.size(), ResponseParser::kMaxBodySize) << rest;
        EXPECT_LE(body.capacity(), ResponseParser::kMaxBodySize) << rest;
    }
}

// A large value or raw body is sent from where the caller had it, and the request is the same as when copied.
TEST(HttpRequest, SendsALargeBodyFromWhereItLies) {
    const std::string large(100000, 'v');
    PostContent form;
    form.fields = {{"a", "1"}, {"big", large}, {"c", "3"}};
    PostContent raw{.raw = true, .rawBody = large};
    const struct {
        PostContent content;
        std::string body;
    } cases[] = {{form, "a=1&big=" + large + "&c=3"}, {raw, large}};
    for (auto [content, body] : cases) {
        const char* const lies = content.raw ? content.rawBody.data() : content.fields[1].second.data();
        HttpRequest request = HttpRequest::Post("http://example.org/x", std::move(content));
        const std::string text = request.Text();
        EXPECT_TRUE(text.ends_with(FormatString("Content-Length: %d\r\n\r\n%s\r\n\r\n", body.size(), body)));
        EXPECT_EQ(request.Body(), body);
        EXPECT_NE(request.Text("Proxy-Authorization: Basic x").find("Basic x\r\nContent-Type: "), std::string::npos);

        const std::vector<std::string> pieces = request.TakeText();
        EXPECT_EQ(Join(pieces, ""), text);
        EXPECT_TRUE(std::ranges::any_of(pieces, [&](const std::string& piece) { return piece.data() == lies; }));
    }
}

TEST(CookieStore, ServesOwnThenDomainCookiesAndDropsTheRest) {
    CookieStore store;
    for (const char* cookie : {"a=1", "a=2; Expires=Fri, 01-Jan-2100 00:00:00 GMT", "d=3; domain=.example.org",
                               "old=4; expires=Wed, 21-Oct-2015 07:28:00 GMT", "foreign=5; domain=.other.org"}) {
        store.AddCookie(cookie, "www.example.org");
    }
    EXPECT_EQ(store.CookieText("www.example.org"), "a=2; a=1; d=3");
    EXPECT_EQ(store.CookieText("example.org"), "d=3");
    EXPECT_EQ(store.CookieText("badexample.org"), "");
    EXPECT_EQ(store.CookieText("www.other.org"), "");
}

TEST(CookieStore, ForgetsTheOldestBeyondItsShare) {
    CookieStore store;
    for (size_t i = 0; i <= CookieStore::kMaxCookiesPerKey; ++i)
        store.AddCookie("same=" + std::to_string(i), "chatty.org");
    const std::string chatty = store.CookieText("chatty.org");
    EXPECT_TRUE(chatty.starts_with("same=50; same=49;") && chatty.ends_with("; same=1")) << chatty;

    store.AddCookie("huge=" + std::string(CookieStore::kMaxCookieSize, 'x'), "first.org");
    store.AddCookie("a=1", "first.org");
    EXPECT_EQ(store.CookieText("first.org"), "a=1");
    for (size_t i = 0; i < CookieStore::kMaxCookies; ++i)
        store.AddCookie("b=2", FormatString("host%d.org", i));
    EXPECT_EQ(store.CookieText("first.org"), "");
    EXPECT_EQ(store.CookieText("chatty.org"), "");
    EXPECT_EQ(store.CookieText("host0.org"), "b=2");
}

TEST(ProxyAuthenticator, DigestMatchesRfc2617) {
    EXPECT_EQ(
        DigestResponse({"md5", "Mufasa", "testrealm@host.com", "Circle Of Life", "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                        "00000001", "0a4f113b", "auth", "GET", "/dir/index.html"}),
        "6629fae49393a05397450978507c4ef1");
}

TEST(HttpClient, ASingleConnectionClientGoesOnAfterAFailure) {
    struct : HttpClientListener {
        void OnConnectFailed(const std::string& id) override { failed.Push(id); }
        void OnHttpFailure(const std::string&) override {}
        void OnResponse(const std::string&, const HttpResponse&) override {}
        test::Inbox<std::string> failed;
    } listener;
    HttpClient client(listener, HttpClient::Mode::SingleConnection);
    client.Put("first", "http://127.0.0.1:1/", "text/plain", "body");
    client.Get(HttpClient::kCheckUrlId, "no url");
    EXPECT_EQ(client.WaitForUrlCheck().body, "CONNECT_FAILED");
    EXPECT_EQ(listener.failed.Drain(), (std::vector<std::string>{"first", HttpClient::kCheckUrlId}));
}

size_t ResidentBytes() {
    size_t total = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> total >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A download whose connection breaks takes no more memory for the rest of the length it declared, although the
// request goes only with the next change to the client.
TEST(HttpClient, ABrokenDownloadTakesNoMoreMemoryForTheRestOfItsLength) {
    using namespace std::chrono_literals;
    struct : HttpClientListener {
        void OnConnectFailed(const std::string&) override {}
        void OnHttpFailure(const std::string& id) override { failures.Push(id); }
        void OnResponse(const std::string&, const HttpResponse&) override {}
        test::Inbox<std::string> failures;
    } listener;
    const test::TcpServer server;
    HttpClient client(listener);
    client.Get("download", FormatString("http://127.0.0.1:%d/", server.Port()));
    test::TcpPeer peer = server.Accept();
    EXPECT_EQ(peer.Read(3), "GET");  // The connection is up on both ends.
    const size_t before = ResidentBytes();
    peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 60000000\r\n\r\nfirst");
    EXPECT_TRUE(test::Eventually([&] { return ResidentBytes() > before + (4 << 20); }));  // Its room is coming in.
    peer.Reset();
    EXPECT_EQ(listener.failures.Next(), "download");
    const size_t failed = ResidentBytes();
    std::this_thread::sleep_for(300ms);  // Long enough to bring in the whole length many times over.
    EXPECT_LT(ResidentBytes(), failed + (4 << 20));
    client.Close();
}

// A stream's blocks go on as they come, so a length that it declares must not take memory of its own.
TEST(HttpClient, AStreamTakesNoMemoryForTheLengthItDeclares) {
    using namespace std::chrono_literals;
    struct : HttpClientListener {
        void OnConnectFailed(const std::string&) override {}
        void OnHttpFailure(const std::string&) override {}
        void OnResponse(const std::string&, const HttpResponse& response) override { blocks.Push(response.body); }
        test::Inbox<std::string> blocks;
    } listener;
    const test::TcpServer server;
    HttpClient client(listener);
    client.Get("stream", FormatString("http://127.0.0.1:%d/", server.Port()), {.stream = true});
    const test::TcpPeer peer = server.Accept();
    const size_t before = ResidentBytes();
    peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 60000000\r\n\r\nfirst");
    EXPECT_TRUE(listener.blocks.Next().value_or("").ends_with("first"));
    std::this_thread::sleep_for(300ms);  // Long enough to bring in the whole length many times over.
    EXPECT_LT(ResidentBytes(), before + (16 << 20));
    client.Close();
}

}  // namespace
}  // namespace ilumerio
