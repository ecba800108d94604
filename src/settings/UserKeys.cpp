#include "settings/UserKeys.h"

#include <sys/file.h>

#include "platform/system/Files.h"
#include "platform/system/Random.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

constexpr size_t kConfigurationKeyLength = 31;
constexpr size_t kHandOverKeyLength = 16;

}  // namespace

UserKeys UserKeys::LoadOrCreate(const std::string& folder) {
    // Two instances that start together must end up with the same keys.
    const FileDescriptor folderLock = OpenFile(folder, OpenMode::Read);
    flock(folderLock.Get(), LOCK_EX);

    const std::string path = folder + kFileName;
    UserKeys keys;
    if (const auto document = XmlDocument::Parse(ReadFile(path).value_or(""))) {
        keys.configurationKey = document->Root().ChildText("ConfigurationKey");
        keys.handOverKey = document->Root().ChildText("HandOverKey");
    } else if (FileExists(path)) {
        SetAside(path);
    }
    if (!keys.configurationKey.empty() && !keys.handOverKey.empty()) return keys;

    if (keys.configurationKey.empty()) keys.configurationKey = RandomText(kConfigurationKeyLength);
    if (keys.handOverKey.empty()) keys.handOverKey = RandomText(kHandOverKeyLength);
    XmlWriter writer;
    writer.Open("Keys").Element("ConfigurationKey", keys.configurationKey).Element("HandOverKey", keys.handOverKey);
    WriteFileAtomically(path, writer.Close().Raw("\n").Xml(), FileAccess::OwnerOnly);
    return keys;
}

}  // namespace ilumerio
