#include <gtest/gtest.h>

#include <cstdlib>

#include "Client/protocol/Base64FileCoder.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "platform/system/Random.h"
#include "tests/support/TempFolder.h"
#include "xUtil/Bytes.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Url.h"

namespace ilumerio::test {
namespace {

/// What coreutils and sed make of the file. A last line ends in CR LF only when it stands for 57 bytes.
std::string ReferenceForm(const std::string& file) {
    const std::string command =
        "base64 < " + file + " | sed 's/+/_/g; s,/,%2F,g; s/=/%3D/g; s/$/%0D%0A/' | tr -d '\\n' > " + file + ".txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string text = ReadFile(file + ".txt").value();
    return FileSizeOf(file) % 57 == 0 ? text : text.substr(0, text.rfind("%0D%0A"));
}

TEST(TransportForm, AgreesWithCoreutilsAndComesBack) {
    const TempHome home;
    const std::string file = GetUserFolder() + "sample";
    for (const size_t size : {0, 1, 2, 3, 4, 5, 6, 9, 56, 57, 58, 62, 57 * 1024, 100000}) {
        Bytes random(size);
        FillRandom(random);
        for (const Bytes& bytes : {random, Bytes(size, 0xFF)}) {  // The second is all "/", the longest text.
            ASSERT_TRUE(WriteFileAtomically(file, AsText(bytes)));
            const std::string form = EncodeFileBase64(file).value();
            EXPECT_TRUE(form == ReferenceForm(file)) << size;
            EXPECT_TRUE(DecodeTransportText(UrlDecode(form)) == AsText(bytes)) << size;
        }
    }

    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(EncodeFileBase64(file, stop.get_token()));
    EXPECT_FALSE(EncodeFileBase64(file + ".missing"));
}

TEST(TransportForm, DecodingSkipsWhatIsNotOfTheAlphabet) {
    EXPECT_EQ(DecodeTransportText("YW Jj\r\nZA== ZQ==Zm"), "abcde");
    EXPECT_EQ(DecodeTransportText("_+/_"), "\xFB\xEF\xFE");

    // A line of the right length, one of whose characters is not of the alphabet.
    const std::string line = Base64Encode(std::string(57, '\xA7'));
    std::string broken = line;
    broken[10] = ' ';
    EXPECT_EQ(DecodeTransportText(broken + "\r\n"), DecodeTransportText(line.substr(0, 10) + line.substr(11)));
}

}  // namespace
}  // namespace ilumerio::test
