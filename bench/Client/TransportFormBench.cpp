#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace {

/// Runs coreutils' base64 with no shell between, its output into a file, and returns the microseconds of processor time
/// that it took.
double Base64(const std::vector<std::string>& arguments, const char* output = "/dev/null") {
    std::vector<char*> argv{const_cast<char*>("base64")};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    if (posix_spawnp(&child, "base64", &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    const auto microseconds = [](const timeval& time) { return time.tv_sec * 1e6 + static_cast<double>(time.tv_usec); };
    return microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
}

}  // namespace

int main() {
    const QTemporaryDir folder;
    const auto named = [&](const char* name) { return folder.filePath(name).toStdString(); };
    // base64's start-up alone is its run on an empty file.
    const std::string file = named("message"), text = named("message.txt"), empty = named("empty");
    Bytes message(10 << 20);
    FillRandom(message);
    WriteFileAtomically(file, AsText(message));
    WriteFileAtomically(empty, "");

    bench::CompareLessStartUp(
        "10 MiB into the transport form, against base64 without its start-up", "ratio <= 2",
        [&] { bench::DoNotOptimize(EncodeFileBase64(file)); }, [&] { return Base64({file}); },
        [&] { return Base64({empty}); });

    const std::string transportText = UrlDecode(EncodeFileBase64(file).value());
    Base64({file}, text.c_str());
    bench::CompareLessStartUp(
        "10 MiB out of it, against base64 -d without its start-up", "ratio <= 2",
        [&] { bench::DoNotOptimize(DecodeTransportText(transportText)); },
        [&] {
            return Base64({"-d", text});
        },
        [&] {
            return Base64({"-d", empty});
        });

    // The UI thread queues the command, parses it and hands its text on to the decoder's thread. A call of
    // milliseconds is timed by its processor time, as on a loaded machine others cut into it.
    const std::string xml = UiCommand("VOICEMSGDOWNLOADED").Add("id", 1).Add("vmdata", transportText).Xml();
    bench::CompareProcessorTime(
        "UI thread held by a voice message of 10 MiB, against parsing it", "ours <= 100000",
        [&] {
            std::string queued = xml;
            bench::DoNotOptimize(CommandData::Parse("VOICEMSGDOWNLOADED", std::move(queued)).value().Take("vmdata"));
        },
        [&] { bench::DoNotOptimize(XmlDocument::Parse(xml)->Root().Child("data").ChildText("vmdata")); });
}
