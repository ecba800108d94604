/*
 * Checks the parsers for ICY radio streams and for playlists on literal text, the stream parser
 * also with its input cut in two at each position.
 */
#include <gtest/gtest.h>

#include "media/radio/IcyParser.h"
#include "media/radio/PlaylistParser.h"

namespace ilumerio {
namespace {

using Texts = std::vector<std::string>;

struct Titles : PlaybackListener, Texts {
    void OnPlaybackEvent(ChannelEventCode) override {}
    void OnStreamTitle(const std::string& title) override { push_back(title); }
};

TEST(IcyParser, PartsAudioFromMetadataAtEverySplit) {
    using namespace std::string_literals;
    // After every 3 audio bytes comes a length byte counting blocks of 16: \1 announces the 16
    // characters of StreamTitle='x'; and \0 announces none. The s suffix keeps that zero byte in
    // the string.
    const std::string answer = "ICY 200 OK\r\nicy-metaint: 3\r\n\r\nabc\1StreamTitle='x';def\0gh"s;
    for (size_t split = 0; split < answer.size(); ++split) {
        IcyParser parser;
        Titles titles;
        std::string audio;
        parser.Feed(answer.substr(0, split), audio, titles);
        ASSERT_EQ(parser.Feed(answer.substr(split), audio, titles), IcyParser::State::Streaming);
        ASSERT_EQ(audio, "abcdefgh");
        ASSERT_EQ(static_cast<Texts&>(titles), Texts{"x"});
    }
    for (const std::string& refused : {"HTTP/1.0 200 OK\r\n\r\n"s, std::string(40000, 'x')}) {
        Titles titles;
        std::string audio;
        EXPECT_EQ(IcyParser().Feed(refused, audio, titles), IcyParser::State::Refused);
    }
}

// Entries are ordered by number, and a later File2 replaces the earlier one. In the #EXTM3U form,
// a line without #EXTINF before it is skipped and a repeated entry is kept once.
TEST(PlaylistParser, Forms) {
    const std::pair<const char*, std::optional<Texts>> cases[] = {
        {"[playlist]\r\nn=3\r\nFile2=early\r\nFile1=a\r\nTitle1=t\r\nFile2=b", Texts{"a", "b"}},
        {"[playlist]\nFile1=a\nNumberOfEntries=1\n", std::nullopt},
        {"#EXTM3U\nplain\n#EXTINF:1\na\n#EXTINF:2\na\n#EXTINF", Texts{"a"}},
        {"[Playlist]\nn=1\nFile1=a\n", std::nullopt},
    };
    for (const auto& [text, entries] : cases)
        EXPECT_EQ(PlaylistParser::Parse(text), entries) << text;
}

}  // namespace
}  // namespace ilumerio
