#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlTree.h"

namespace ilumerio {
namespace {

using namespace std::string_literals;

/// Whatever the plain reader reads, tinyxml2 reads alike, in both ways of reading white space.
void ExpectReadAlike(const std::string& xml, bool plain) {
    for (const bool collapse : {true, false}) {
        const std::optional<XmlNode> ours = ReadPlainXml(xml, collapse);
        EXPECT_EQ(ours.has_value(), plain) << xml;
        if (ours) {
            EXPECT_EQ(ours, ReadTinyXml(xml, collapse)) << xml;
        }
    }
}

TEST(XmlReader, ReadsPlainXmlAsTinyXmlDoes) {
    const std::string cases[] = {
        "<xelvar2Flex><command>IM</command><data><id>1</id><text> a\r\n b\n\r\rc </text></data></xelvar2Flex>",
        "\xEF\xBB\xBF <?xml version=\"1.0\"?>\n<?second?><!-- c --><a x = 'a&quot;b' y=\"1\r\n2\"z='<>'/><!--after-->",
        "<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#xe9;&#233;&#x20AC;&#x1F600;&#xD800;&#0000065;&#32;&#10;x&#9;</a>",
        "<a><![CDATA[ <b>&amp; \r\n ]]> tail</a>",
        "<a> <!--first--> text</a>",
        "<a>  <b>x</b> y <![CDATA[z]]></a>",
        "<a>\xC2\xA0x\xC2\xA0</a>",
        "<_:a-1.b \xC3\xA9=\"\"><\xC3\xA9/></_:a-1.b  >",
        "<a x=\"1\"y=\"2\"></a>",
        "<a>]]></a>",
        "<a><!----></a>",
        "<a x='say \"hi\"' y=\"it's\" z='&#13;&#10;\r\r\n\n\r' w='&lt;&#x41;&#66;'/>",
        "<a>&#x00000041;&#00000065;</a>",
    };
    for (const std::string& xml : cases)
        ExpectReadAlike(xml, true);

    // Left to tinyxml2, which accepts some of them in its own ways and refuses the others.
    const std::string left[] = {
        "<a>&</a>",
        "<a>&amp</a>",
        "<a>&nbsp;</a>",
        "<a>&#;</a>",
        "<a>&#x;</a>",
        "<a>&#0;</a>",
        "<a>&#X41;</a>",
        "<a>&#x200000;</a>",
        "<a>&#123456789;</a>",
        "<a>&lt;&bad;</a>",
        "<a x='&'/>",
        "<a>x\0y</a>"s,
        "<a/>\0<b>"s,
        "<!DOCTYPE a><a/>",
        "x<a/>",
        "<a/>x",
        "<a/><b/>",
        "<a/></b>",
        "< a/>",
        "<a></a >x",
        "<a x='1' x='2'/>",
        "<a x=1/>",
        "<a></b>",
        "<a>",
        "<a><b></a>",
        "<a><?pi?></a>",
        "<!--c--><?xml?><a/>",
        "<a><!x></a>",
        "</a x='1'>",
        "<a></a x='1'>",
        "<a></a/>",
        "",
        " ",
        "<!-- -->",
        "<a><!-- </a>",
        "<a><![CDATA[x</a>",
        "<?xml",
        "<a>&#x000000041;</a>",
    };
    for (const std::string& xml : left)
        ExpectReadAlike(xml, false);
    // A view of no storage, as a default one is, is no document.
    EXPECT_FALSE(XmlDocument::Parse(std::string_view()));
    // Down to the plain reader's own depth limit, which is below tinyxml2's, and no deeper.
    std::string deep = "x";
    for (int depth = 1; depth <= 65; ++depth) {
        deep = "<a>" + deep + "</a>";
        ExpectReadAlike(deep, depth <= 64);
    }
}

TEST(XmlReader, EveryDocumentItReadsTinyXmlReadsAlike) {
    // Documents made of the pieces where two readers could part, many of them malformed.
    const std::string pieces[] = {
        "<a",       "<b",    ">",     "/>",        "</a>",   "</b>", " ",      "\r",           "\n",
        "\t",       "x",     "y z",   "=",         "\"",     "'",    " k='v'", " k=\"&amp;\"", "&amp;",
        "&lt;",     "&#10;", "&#32;", "&#x41;",    "&#xe9;", "&",    "&#",     "&#0;",         "&amp",
        ";",        "<!--",  "-->",   "<![CDATA[", "]]>",    "<?p",  "?>",     "<!",           "\xEF\xBB\xBF",
        "\xC3\xA9", "<a>",   "<b>",   "<a/>",      "<b/>",   "\0"s,
    };
    std::mt19937 random(28);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1), length(1, 10);
    int read = 0;
    for (int round = 0; round < 60'000; ++round) {
        // Most inside an element, so that more of them are well-formed.
        const bool inside = round % 4 != 0;
        std::string xml = inside ? "<a>" : "";
        for (size_t n = length(random); n > 0; --n)
            xml += pieces[piece(random)];
        if (inside) xml += "</a>";
        const bool collapse = round % 3 != 0;
        if (const std::optional<XmlNode> ours = ReadPlainXml(xml, collapse)) {
            ++read;
            ASSERT_EQ(ours, ReadTinyXml(xml, collapse)) << xml;
        }
    }
    EXPECT_GT(read, 3'000);  // the pieces make well-formed documents often enough to mean something
}

TEST(XmlReader, TextTakenOutOfADocumentReadsAsEmptyAfter) {
    const std::string text(1 << 20, 'a');
    auto document = XmlDocument::Parse("<c><data><v>" + text + "</v><w>x</w></data></c>");
    ASSERT_TRUE(document);
    const XmlElement value = document->Root().Child("data").Child("v");
    EXPECT_EQ(document->TakeText(value), text);
    EXPECT_EQ(value.Text(), "");
    EXPECT_EQ(document->Root().Child("data").ChildText("w"), "x");
    EXPECT_EQ(document->TakeText(XmlElement()), "");
}

}  // namespace
}  // namespace ilumerio
