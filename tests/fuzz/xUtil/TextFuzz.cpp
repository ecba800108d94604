/*
 * Runs the input through the text, URL, decryption and XML helpers. Some calls only have to
 * return; others must keep a promise, or the run aborts. The marker is the input's own first two
 * bytes, so that searches for it find something.
 */
#include <cstdlib>
#include <string_view>

#include "xUtil/crypto/Rijndael.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"
#include "xUtil/text/Url.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlTree.h"
#include "xUtil/xml/XmlWriter.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(AsText({data, size}));
    const std::string marker = text.substr(0, 2);
    Base64Decode(text);
    HexDecode(text);
    UrlDecode(text);
    ParseUrl(text, 80);
    DecryptConfigValue(text.substr(0, 200), "key");
    Tokenize(text, marker);
    TextBetween(text, marker, ">");
    XmlDocument::Parse(text);
    // Read from the fuzzer's own buffer, which ends where the input does, so that a read past its end is caught.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const bool collapse : {true, false}) {
        // Input that the plain reader declines is not compared; what it does read, the other must
        // read alike.
        const auto plain = ReadPlainXml(input, collapse);
        if (plain && plain != ReadTinyXml(input, collapse)) std::abort();
    }

    if (Base64Decode(Base64Encode(text)) != text || Join(Split(text, ','), ",") != text) std::abort();
    if (!XmlDocument::Parse(XmlWriter().Element("a", text).Xml())) std::abort();
    RemoveBetween(text, marker, ">");
    // The removal can itself form a marker: taking "ab" out of "aabb" leaves "ab", which has to go
    // too. The empty marker is left out of the check since every text contains it.
    ReplaceAll(text, marker, "");
    if (!marker.empty() && Contains(text, marker)) std::abort();
    return 0;
}
