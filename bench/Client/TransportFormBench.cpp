#include <QTemporaryDir>
#include <cstdlib>

#include "Client/protocol/Base64FileCoder.h"
#include "Client/protocol/CommandData.h"
#include "Client/protocol/Envelope.h"
#include "bench/Compare.h"
#include "platform/system/Files.h"
#include "platform/system/Random.h"
#include "xUtil/Bytes.h"
#include "xUtil/text/Url.h"
#include "xUtil/xml/XmlDocument.h"

using namespace ilumerio;

int main() {
    const QTemporaryDir folder;
    const std::string file = folder.filePath("message").toStdString();
    Bytes message(10 << 20);
    FillRandom(message);
    WriteFileAtomically(file, AsText(message));
    const auto shell = [](const std::string& command) { bench::DoNotOptimize(std::system(command.c_str())); };

    bench::Compare(
        "10 MiB into the transport form, against base64", "ratio <= 2",
        [&] { bench::DoNotOptimize(EncodeFileBase64(file)); },
        [&] { shell("base64 " + file + " > " + file + ".txt"); });

    const std::string text = UrlDecode(EncodeFileBase64(file).value());
    bench::Compare(
        "10 MiB out of it, against base64 -d", "ratio <= 2", [&] { bench::DoNotOptimize(DecodeTransportText(text)); },
        [&] { shell("base64 -d " + file + ".txt > /dev/null"); });

    // The UI thread queues and parses the command, and copies its text for the decoder's thread.
    const std::string xml = UiCommand("VOICEMSGDOWNLOADED").Add("id", 1).Add("vmdata", text).Xml();
    const double held = bench::Microseconds([&] {
        const std::string queued = xml;
        bench::DoNotOptimize(std::string(CommandData::Parse("VOICEMSGDOWNLOADED", queued).value()["vmdata"]));
    });
    const double parsed = bench::Microseconds(
        [&] { bench::DoNotOptimize(XmlDocument::Parse(xml)->Root().Child("data").ChildText("vmdata")); });
    bench::Report("UI thread held by a voice message of 10 MiB, against parsing it", held / 1000, parsed / 1000, "ms",
                  "ours <= 100");
}
