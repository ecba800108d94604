/*
 * Pins down how the text, coding, identifier, byte and XML helpers treat ordinary and broken
 * input. Most tests compare fixed inputs with literal results. Those for ReplaceAll, UniqueIdOf
 * and EqualsIgnoreCase compare with a slower, simpler way to the same answer, and where they draw
 * random input the seed is fixed, so a failure repeats. The test for repeated identifiers also
 * needs a second thread and a forked child.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <thread>

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"
#include "xUtil/text/Url.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

using testing::ElementsAre;

TEST(Text, ReplaceAllEqualsSearchingFromTheStartEachTime) {
    // Each rule must come to an end when searched again from the start, or the loop below would
    // hang; {"a", "aa"} could not stand here. Several make new matches: without "ab", "aabb"
    // becomes "ab" and then "".
    const std::pair<std::string, std::string> rules[] = {{"aa", "a"},  {"ab", ""},   {"ab", "ba"},
                                                         {"a", "bcb"}, {"aba", "b"}, {"bc", "ccca"}};
    std::mt19937 random(1);
    for (int round = 0; round < 3000; ++round) {
        const auto& [from, to] = rules[round % std::size(rules)];
        std::string text(random() % 14, ' ');
        for (char& c : text)
            c = "aabbc"[random() % 5];
        std::string expected = text;
        for (size_t at; (at = expected.find(from)) != std::string::npos;)
            expected.replace(at, from.size(), to);
        ReplaceAll(text, from, to);
        ASSERT_EQ(text, expected);
    }
    std::string text = "a\nb\n";
    // This replacement contains what it replaces, so a search from the start would never end.
    // ReplaceAll has to go on behind the text it put in.
    ReplaceAll(text, "\n", "\r\n");
    EXPECT_EQ(text, "a\r\nb\r\n");
}

TEST(Text, SplittingAndExtractionAtTheEdges) {
    // Split keeps every gap, and even an empty text is one piece. Tokenize skips leading and
    // repeated separators, but one at the end still leaves an empty last piece.
    EXPECT_THAT(Split("a,,b,", ','), ElementsAre("a", "", "b", ""));
    EXPECT_THAT(Split("", ','), ElementsAre(""));
    EXPECT_THAT(Tokenize("  a  b ", " "), ElementsAre("a", "b", ""));
    EXPECT_THAT(Tokenize("", " "), ElementsAre());
    EXPECT_EQ(TextBetween("x<a>y", "<", ">"), "a");
    // Without the closing mark the rest of the text is taken; without the opening one, nothing.
    EXPECT_EQ(TextBetween("x<a>y", "<", "]"), "a>y");
    EXPECT_EQ(TextBetween("x<a>y", "[", ">"), "");
    EXPECT_EQ(TextBefore("abc", "/"), "");
    EXPECT_EQ(TextAfterLast("abc", '/'), "abc");
    EXPECT_EQ(FileNameOf("C:\\a/b\\c.txt"), "c.txt");
    EXPECT_EQ(BaseNameOf("/a/b//"), "b");
    EXPECT_EQ(Trimmed(" \r\n"), "");
    EXPECT_EQ(Trimmed("\t a b\r", " \t"), "a b\r");
    EXPECT_EQ(Trimmed(" a ", ""), " a ");
    EXPECT_EQ(Trimmed(""), "");
    // Dropped are a control character, an overlong form, a surrogate and a character cut short.
    // The newline stays because the second argument names it.
    EXPECT_EQ(KeepValidUtf8("é\x01\xC0\xAF\xED\xA0\x80日\n\xE6\x97", "\n"), "é日\n");
    EXPECT_EQ(ToInt(" +12abc"), 12);
    EXPECT_EQ(ToInt("-99999999999999999999999"), INT32_MIN);
}

// Plain digits are read apart from the rest; at the edges of that, and past them, the same numbers come out.
TEST(Text, NumbersReadLikeAtoiAndSaturate) {
    // Any 18 digits fit into an int64_t, 19 may not: 9223372036854775807 is still exact, and one
    // more is held at the maximum.
    const std::pair<std::string_view, int64_t> cases[] = {
        {"", 0},
        {"0", 0},
        {"007", 7},
        {"5060 ", 5060},
        {"70\r\n", 70},
        {"12abc", 12},
        {"1.5", 1},
        {" \t42", 42},
        {"+8", 8},
        {"+-8", 0},
        {"-8", -8},
        {"x1", 0},
        {"999999999999999999", 999'999'999'999'999'999},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"99999999999999999999;x", INT64_MAX},
        {"-9223372036854775809", INT64_MIN},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(ToInt64(text), number) << text;
    EXPECT_EQ(ToInt("2147483648"), INT32_MAX);
    // Cutting the 64-bit number down to 32 bits would give -1 here, so the limit has to be applied
    // before narrowing.
    EXPECT_EQ(ToInt("4294967295"), INT32_MAX);
}

TEST(Text, Urls) {
    const UrlParts full = ParseUrl("http://h:8080/a/b", 80);
    EXPECT_EQ(std::tie(full.host, full.port, full.path), std::make_tuple("h", 8080, "/a/b"));
    const UrlParts bare = ParseUrl("http://h", 80);
    EXPECT_EQ(std::tie(bare.host, bare.port, bare.path), std::make_tuple("h", 80, "/"));
    // Unlike ParseUrl, SplitUrl finds no host when no path follows it.
    EXPECT_EQ(SplitUrl("http://h").host, "");
    EXPECT_EQ(UrlEncode("a é/~"), "a+%C3%A9%2F~");
    // A percent sign without two hex digits becomes a question mark, and what follows it stays as
    // text.
    EXPECT_EQ(UrlDecode("a%41+b%zz%4"), "aA b?zz?4");
    // An encoded zero byte ends the result.
    EXPECT_EQ(UrlDecode("a%00b"), "a");
}

TEST(Text, FormatStringIsNotPrintf) {
    // The sign stands before the field and does not count towards its width: -42 with %05d gives
    // -00042, where printf gives -0042.
    EXPECT_EQ(FormatString("%04X %3d %02d %05d %5d", 26, 7, 7, -42, -42), "001A   7 07 -00042 -   42");
    EXPECT_EQ(FormatString("%u %x %ld", 0xFFFFFFFFu, -1, int64_t{1} << 33), "-1 ffffffff 8589934592");
    // Decimals are cut, not rounded, so 99.999 gives 99.99. Yet 0.29 must not become 0.28,
    // although 0.29 * 100 is slightly below 29 in a double.
    EXPECT_EQ(FormatString("%.2f %.2f %.2f %.2f", 99.999, 3.0, 0.095, 0.29), "99.99 3.00 0.09 0.29");
    // %lu is not known: it stays as written and takes no argument, so 'x' is left for the first
    // %c. A zero character adds nothing, and a lone percent sign at the end vanishes.
    EXPECT_EQ(FormatString("%p %lu %% %-3d %c%c %", 4779, 'x', 0), "000012ab %lu % 3d x ");
}

TEST(Text, AppendFormattedAddsWhatFormatStringMakes) {
    std::string text = "ab";
    const std::string owned = "st";
    AppendFormatted(text, "%04X %3d %ld %u %.2f %s%s%c %p %% %l", 26, -7, int64_t{1} << 33, 5u, 0.29, owned, "r", 'z',
                    4779);
    EXPECT_EQ(text, "ab001A -  7 8589934592 5 0.29 strz 000012ab % %l");
}

TEST(Coding, Base64AndHex) {
    const std::pair<std::string, std::string> rfc4648[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : rfc4648) {
        EXPECT_EQ(Base64Encode(plain), coded);
        EXPECT_EQ(Base64Decode(coded), plain);
    }
    // Decoding stops at the first character outside the alphabet, here the newline.
    EXPECT_EQ(Base64Decode("Zm9v\nYmFy"), "foo");
    EXPECT_EQ(HexEncode(HexDecode("0FA0")), "0fa0");
    // Only upper-case letters count as digits here, and a pair ends at the first character that is
    // none: "0f" gives 0, "a0" gives 0, "7x" gives 7. The single "1" at the end is dropped.
    EXPECT_THAT(HexDecode("0fa07x1"), ElementsAre(0, 0, 7));
    EXPECT_EQ(ParseHex("1a2B"), 6699u);
    // One wrong digit makes the whole number 0.
    EXPECT_EQ(ParseHex("12G4"), 0u);
}

TEST(Identifiers, HaveTheirForm) {
    for (int i = 0; i < 200; ++i) {
        // The last group is 3 to 4 digits and then six bytes of 1 to 2 digits each, hence 9 to 16.
        EXPECT_THAT(MakeUniqueId(), testing::MatchesRegex("[0-9A-F]{4,8}_[0-9A-F]{3,4}_[0-9A-F]{9,16}"));
        const std::string key = Base64Decode(MakeSrtpInlineKey());
        // strlen stops at a zero byte, so this also demands that none of the 30 bytes of key and
        // salt is zero.
        EXPECT_EQ(strlen(key.c_str()), 30u);
    }
}

TEST(Identifiers, NeverRepeatAcrossThreadsRefillsAndAFork) {
    // Their random bytes come from a pool of each thread's own, refilled every few hundred ids.
    const auto make = [](std::set<std::string>& ids) {
        for (int i = 0; i < 1000; ++i)
            ids.insert(MakeUniqueId());
    };
    std::set<std::string> ids;
    std::thread([&] { make(ids); }).join();
    make(ids);

    // A child starts with a copy of the parent's pool: from it, it would make the parent's next id.
    std::array<int, 2> pipe;
    ASSERT_EQ(::pipe(pipe.data()), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The child's first id after the fork is the one that a copied pool would share with the
        // parent's next, made below.
        const std::string id = MakeUniqueId();
        _exit(write(pipe[1], id.data(), id.size()) == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    // With the parent's write end closed, read returns 0 if the child dies without writing,
    // instead of waiting for ever.
    close(pipe[1]);
    std::array<char, 64> text;
    const ssize_t size = read(pipe[0], text.data(), text.size());
    close(pipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GT(size, 0);
    ids.insert(std::string(text.data(), static_cast<size_t>(size)));
    ids.insert(MakeUniqueId());
    // 1000 from each thread, one from the child and the parent's next. A repeated id would leave
    // the set smaller.
    EXPECT_EQ(ids.size(), 2002u);
}

TEST(Identifiers, AreTheBytesInHexAsFormatted) {
    std::mt19937 random(7);
    for (int i = 0; i < 10'000; ++i) {
        std::array<uint8_t, 14> guid;
        for (uint8_t& byte : guid)
            byte = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());  // Zeros show the padding.
        // The 14 bytes are read as 4, 2, 2 and 6. The first three groups are padded, the last six
        // bytes are not: 00 00 00 1A gives "001A_", but a zero byte at the end just "0".
        ByteReader reader(guid);
        std::string formatted = FormatString("%04X_", reader.U32());
        formatted += FormatString("%03X_", reader.U16());
        formatted += FormatString("%03X", reader.U16());
        for (const uint8_t byte : reader.Rest())
            formatted += FormatString("%X", byte);
        ASSERT_EQ(UniqueIdOf(guid), formatted);
    }
}

TEST(Text, EqualsIgnoreCaseFoldsOnlyLetters) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
            ASSERT_EQ(EqualsIgnoreCase("v" + x, "V" + y), ToLower(x) == ToLower(y)) << a << " " << b;
        }
    }
    EXPECT_FALSE(EqualsIgnoreCase("Via", "Vi"));
    EXPECT_TRUE(EqualsIgnoreCase("", ""));
}

TEST(Bytes, ReaderUndoesWriterAndFailsForGoodPastTheEnd) {
    ByteWriter writer;
    writer.U16(0x0102).U24(0x030405).U32Le(0x09080706).Append("ab");
    EXPECT_EQ(HexEncode(writer.View()), "0102030405060708096162");

    ByteReader reader(writer.View());
    EXPECT_EQ(reader.U16(), 0x0102);
    EXPECT_EQ(reader.U24(), 0x030405u);
    EXPECT_EQ(reader.U32Le(), 0x09080706u);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.U32(), 0u);
    // Two bytes are still unread after the failed U32, but a failed reader keeps giving zeros, not
    // the 0x61 that stands there.
    EXPECT_EQ(reader.U8(), 0);
    EXPECT_FALSE(reader.Ok());
}

TEST(Xml, HostileValuesStayValues) {
    const std::string hostile = "</a><b x=\"1\">&amp;é";
    XmlWriter writer;
    // The control character and the broken byte cannot stand in the XML, so the writer has to
    // leave them out; the text read back is the hostile one without them.
    writer.Open("root", {{"name", hostile}}).Element("a", hostile + "\x01\xFF").Element("a", " two\n  words ");
    const auto document = XmlDocument::Parse(writer.Xml());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->Root().Attribute("name"), hostile);
    const auto children = document->Root().Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].Text(), hostile);
    EXPECT_EQ(children[1].Text(), "two words");
    // A missing child acts as an empty element, so calls can be chained without a check.
    EXPECT_EQ(document->Root().Child("missing").ChildText("deeper"), "");
    EXPECT_FALSE(XmlDocument::Parse("<a><b></a>"));
}

TEST(Xml, CollapsedTextsAreTrimmedWithOneBlankForEachRunOfWhiteSpace) {
    // CDATA keeps its blanks, and an element's text ends at its first child: the "b" after <c/> is
    // not part of it.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\n\tb\v\fc", "a b c"},
        {" \n ", ""},
        {"&#32;a&#10;&#9;b&#13;", "a b"},  // white space written as references too
        {"<![CDATA[ x  y ]]>", " x  y "},
        {"\xC2\xA0x \xC2\xA0", "\xC2\xA0x \xC2\xA0"},  // a no-break space is no white space
        {" a  <c/> b", "a"},
    };
    for (const auto& [text, collapsed] : cases) {
        EXPECT_EQ(XmlDocument::Parse("<a>" + text + "</a>")->Root().Text(), collapsed) << text;
    }
    EXPECT_EQ(XmlDocument::Parse("<a><b> x  y </b></a>", XmlDocument::WhiteSpace::Preserve)->Root().ChildText("b"),
              " x  y ");
}

}  // namespace
}  // namespace ilumerio
