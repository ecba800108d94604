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
    // The message once and twice over: base64's start-up is what the first takes beyond half the second.
    Bytes message(10 << 20);
    FillRandom(message);
    const auto named = [&](int times) { return folder.filePath(QString::number(times)).toStdString(); };
    std::string content;
    for (const int times : {1, 2})
        WriteFileAtomically(named(times), content += AsText(message));
    const auto base64 = [&](const std::string& options, const std::string& suffix) {
        return [&named, options, suffix](int times) {
            bench::DoNotOptimize(std::system(("base64 " + options + named(times) + suffix + " > /dev/null").c_str()));
        };
    };

    const std::string file = named(1);
    bench::CompareWithoutStartUp(
        "10 MiB into the transport form, against base64 without its start-up", "ratio <= 2",
        [&] { bench::DoNotOptimize(EncodeFileBase64(file)); }, base64("", ""));

    for (const int times : {1, 2})
        bench::DoNotOptimize(std::system(("base64 " + named(times) + " > " + named(times) + ".txt").c_str()));
    const std::string text = UrlDecode(EncodeFileBase64(file).value());
    bench::CompareWithoutStartUp(
        "10 MiB out of it, against base64 -d without its start-up", "ratio <= 2",
        [&] { bench::DoNotOptimize(DecodeTransportText(text)); }, base64("-d ", ".txt"));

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
