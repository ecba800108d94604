/*
 * Gives each folder's pair of random keys, from the file where it has them and otherwise made and
 * written here. A file lock on the folder keeps processes apart, and a mutex guards the map of
 * keys that failed to reach the disk, which later calls in this run take up again.
 */
#include "settings/UserKeys.h"

#include <sys/file.h>

#include <map>
#include <mutex>

#include "platform/system/Files.h"
#include "platform/system/Random.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

constexpr size_t kConfigurationKeyLength = 31;
constexpr size_t kHandOverKeyLength = 16;

/// The keys of each folder that could not be written yet, so that every part of this run uses the same ones.
struct UnsavedKeys {
    std::mutex mutex;
    std::map<std::string, UserKeys> byFolder;
};

UnsavedKeys& Unsaved() {
    static UnsavedKeys unsaved;
    return unsaved;
}

}  // namespace

UserKeys UserKeys::LoadOrCreate(const std::string& folder) {
    // Two instances that start together must end up with the same keys.
    const FileDescriptor folderLock = OpenFile(folder, OpenMode::Read);
    // Taken on the folder, as the key file may not exist yet and is replaced when written.
    flock(folderLock.Get(), LOCK_EX);

    const std::string path = folder + kFileName;
    UserKeys keys;
    // A missing file reads as empty text, which does not parse either, so FileExists tells it from
    // a damaged one.
    if (const auto document = XmlDocument::Parse(ReadFile(path).value_or(""))) {
        keys.configurationKey = document->Root().ChildText("ConfigurationKey");
        keys.handOverKey = document->Root().ChildText("HandOverKey");
    } else if (FileExists(path)) {
        SetAside(path);
    }
    if (!keys.configurationKey.empty() && !keys.handOverKey.empty()) return keys;

    UnsavedKeys& unsaved = Unsaved();
    const std::lock_guard lock(unsaved.mutex);
    // Each key comes from the file, else from an earlier failed write, else at random. A file with
    // only the hand-over key keeps that one, and once the new configuration key is saved beside
    // it, storage is Written.
    const UserKeys& earlier = unsaved.byFolder[folder];
    if (keys.configurationKey.empty()) keys.configurationKey = earlier.configurationKey;
    if (keys.handOverKey.empty()) keys.handOverKey = earlier.handOverKey;
    if (keys.configurationKey.empty()) keys.configurationKey = RandomText(kConfigurationKeyLength);
    if (keys.handOverKey.empty()) keys.handOverKey = RandomText(kHandOverKeyLength);

    XmlWriter writer;
    writer.Open("Keys").Element("ConfigurationKey", keys.configurationKey).Element("HandOverKey", keys.handOverKey);
    if (WriteFileAtomically(path, writer.Close().Raw("\n").Xml(), FileAccess::OwnerOnly)) {
        keys.storage = Storage::Written;
        unsaved.byFolder.erase(folder);
    } else {
        keys.storage = LastFailedWriteFoundNoRoom() ? Storage::NoRoom : Storage::NotWritten;
        unsaved.byFolder[folder] = keys;
    }
    return keys;
}

}  // namespace ilumerio
