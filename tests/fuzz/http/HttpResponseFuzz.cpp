/*
 * Feeds the input to the response parser in blocks of one size, then gives the parsed head to the
 * cookie store and the proxy authenticator.
 */
#include "http/CookieStore.h"
#include "http/proxy/ProxyAuthenticator.h"
#include "xUtil/ByteReader.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader reader({data, size});
    // From 1 to 256, never 0, so each round of the loop takes something.
    const size_t blockSize = reader.U8() + 1u;
    ResponseParser parser;
    std::string body;
    while (reader.Remaining() > 0)
        parser.Feed(reader.Text(std::min(blockSize, reader.Remaining())), body);
    parser.Finish();

    CookieStore cookies;
    cookies.StoreSetCookies(parser.Head(), "www.example.org");
    cookies.CookieText("www.example.org");
    ProxyAuthenticator authenticator({"user", "password", "domain"});
    // Ends only when Respond gives no further answer.
    while (authenticator.Respond(parser.Head(), {"GET", "/", body})) {
    }
    return 0;
}
