/*
 * Writes records through Log into a temporary home folder, closes the log, then reads its files
 * back and decrypts them. One test hands a single line to the openssl tool, so that foreign code
 * confirms the format. The other decrypts two files with Blowfish and follows the record numbers
 * of several threads.
 */
#include <gmock/gmock.h>

#include <thread>

#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "tests/support/TempFolder.h"
#include "xUtil/Log.h"
#include "xUtil/LogWriter.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::string_view kKey = "0123456789abcdef";

std::vector<std::string> LinesOf(const std::string& path) {
    auto lines = Tokenize(ReadFile(path).value_or(""), "\r\n");
    std::erase(lines, "");
    return lines;
}

TEST(Log, OpensslReadsEachLineAlone) {
    const test::TempHome home;
    Log(LogModule::Sip, "before opening");
    ASSERT_TRUE(OpenLog(kApplicationName, kKey));
    Log(LogModule::Sip, "first");
    Log(LogModule::Sip, "%s", "");
    Log(LogModule::Sip, "%s", std::string(8193, 'x'));
    SetLogModuleMask(static_cast<uint32_t>(LogModule::Sip));
    Log(LogModule::Audio, "masked");
    Log(LogModule::Sip, "call %d", 7);
    CloseLog();

    const auto lines = LinesOf(home.Path("Documents/iLumerio/iLumerio.log"));
    // Of the six calls only two leave a line: a call before OpenLog, an empty text, one of 8193
    // characters and a masked module leave none.
    ASSERT_EQ(lines.size(), 2u);
    // The second line decrypts alone, from a fixed IV, only if no chaining runs on from the first.
    // Blanks fill the text to whole blocks of 8 bytes, hence -nopad.
    const std::string command = FormatString(
        "echo %s | base64 -d | openssl enc -d -bf-cbc -nopad -provider legacy -provider default -iv %s -K %s -out %s",
        lines[1], std::string(16, '0'), HexEncode(AsBytes(kKey)), home.Path("plain"));
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_THAT(
        *ReadFile(home.Path("plain")),
        testing::MatchesRegex("\\[../../.... ..:..:..\\....\\] MODULE: 8/ 0 \\(LogTest.cpp:[0-9]+\\)\ncall 7\n {0,7}"));
}

TEST(Log, RotationKeepsEveryRecordOfEveryThreadInOrder) {
    constexpr int kThreads = 4;
    // 1320 records of over 8000 bytes make more than 14 million in Base64: enough to need the .bk
    // file, yet few enough for two files to hold.
    constexpr int kRecords = 330;
    const test::TempHome home;
    ASSERT_TRUE(OpenLog(kApplicationName, kKey));
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([thread] {
                for (int i = 0; i < kRecords; ++i)
                    Log(LogModule::Ui, "<%d:%d>%s", thread, i, std::string(8000, '.'));
            });
        }
    }
    CloseLog();

    const Blowfish cipher(kKey);
    std::array<int, kThreads> next{};
    // The older file comes first, since each thread's numbers run on from it into the newer one.
    for (const std::string& path : {GetUserFolder() + "iLumerio.log.bk", GetUserFolder() + "iLumerio.log"}) {
        EXPECT_LE(FileSizeOf(path), LogWriter::kRotationSize);
        for (const std::string& line : Split(ReadFile(path).value(), '\n')) {
            std::string record = Base64Decode(line);
            if (record.empty()) continue;
            cipher.Decrypt(record, BlowfishMode::Cbc);
            const auto [thread, number] = SplitAtFirst(TextBetween(record, "<", ">"), ":");
            ASSERT_EQ(ToInt(number), next.at(ToInt(thread))++);
        }
    }
    // Records missing at the end of a thread's run show only here.
    EXPECT_THAT(next, testing::Each(kRecords));
}

}  // namespace
}  // namespace ilumerio
