/*
 * Writes settings files into temporary folders, loads them through ServiceConfig, UserKeys and
 * MasterConfig, and compares what comes back. Several loads follow one another on the same folder,
 * so each step depends on the file that the one before left or failed to leave. FullDisk objects
 * live in inner blocks, which limits the shortage of room to the loads inside.
 */
#include <gtest/gtest.h>

#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "settings/MasterConfig.h"
#include "settings/ServiceConfig.h"
#include "settings/UserKeys.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"

namespace ilumerio {
namespace {

TEST(ServiceConfig, IsFoundInTheXdgDocumentsFolderWithItsPemIntact) {
    const test::TempHome home;
    CreateFolder(home.Path(".config"));
    WriteFileAtomically(home.Path(".config/user-dirs.dirs"), "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // The folder is configured but holds no service.cfg yet, so there is nothing to load.
    EXPECT_FALSE(ServiceConfig::Load());

    // The '&' has to be escaped in XML, the line breaks of the PEM have to survive, and the empty
    // last field must come back empty for the comparison to hold.
    const ServiceConfig config{"https://h/?a&b", "example.org", "relay", "media", "-----BEGIN\nAAAA\n-----END", ""};
    ASSERT_TRUE(WriteFileAtomically(home.Path("Papers/iLumerio/service.cfg"), config.ToXml()));
    EXPECT_EQ(ServiceConfig::Load(), config);
    EXPECT_FALSE(ServiceConfig::Parse("<Service><Url>https://h/</Url></Service>"));
}

TEST(UserKeys, AreMadeOnceKeptPrivateAndNeverOverwritten) {
    using std::filesystem::perms;
    const test::TempFolder folder;
    const std::string path = folder.Path(UserKeys::kFileName);
    // Only one of the two keys is there: it must be kept, and the other one made and added to the
    // file.
    WriteFileAtomically(path, "<Keys><ConfigurationKey>moved here</ConfigurationKey></Keys>");

    const UserKeys keys = UserKeys::LoadOrCreate(folder.Path());
    EXPECT_EQ(keys.configurationKey, "moved here");
    EXPECT_EQ(keys.handOverKey.size(), 16u);
    // A second load finds the same key only if the first one stored what it made.
    EXPECT_EQ(UserKeys::LoadOrCreate(folder.Path()).handOverKey, keys.handOverKey);
    EXPECT_EQ(std::filesystem::status(path).permissions(), perms::owner_read | perms::owner_write);

    // Cut off in the middle of a tag, the file gives no key, so a new one of 31 characters
    // replaces the 10 of "moved here", and the unreadable text is kept under another name.
    WriteFileAtomically(path, "<Keys><Conf");
    EXPECT_EQ(UserKeys::LoadOrCreate(folder.Path()).configurationKey.size(), 31u);
    EXPECT_EQ(ReadFile(path + ".damaged"), "<Keys><Conf");
}

// What is stored under them, and the hand-over of a second instance, depend on the keys that reach the file.
TEST(UserKeys, ThatCannotBeWrittenStayTheSameUntilTheyAre) {
    using enum UserKeys::Storage;
    const test::TempFolder folder;
    const auto load = [&] { return UserKeys::LoadOrCreate(folder.Path()); };
    UserKeys made;
    {
        const test::FullDisk full;
        made = load();
        EXPECT_EQ(made.storage, NoRoom);
        // Three more loads, with no file to read from: equal keys show that they are remembered
        // between calls rather than made afresh.
        EXPECT_EQ(std::tuple(load().configurationKey, load().handOverKey, load().storage),
                  std::tuple(made.configurationKey, made.handOverKey, NoRoom));
    }
    EXPECT_FALSE(FileExists(folder.Path(UserKeys::kFileName)));
    // There is room again, so this load stores the remembered keys, and the next one finds them in
    // the file.
    const UserKeys written = load();
    EXPECT_EQ(std::tuple(written.configurationKey, written.handOverKey, written.storage),
              std::tuple(made.configurationKey, made.handOverKey, Written));
    EXPECT_EQ(load().storage, Read);
}

TEST(MasterConfig, ForgetsAStoredPasswordWhoseKeyIsLost) {
    const test::TempFolder folder;
    MasterConfig config(folder.Path());
    config.SetSysCredentials("ann@x", "secret");
    config.SetAutoLogin(true);
    ASSERT_TRUE(config.Save());
    ASSERT_TRUE(RemoveFile(folder.Path(UserKeys::kFileName)));  // The key to the stored password is lost.
    {
        const test::FullDisk full;
        MasterConfig loaded(folder.Path());
        // Loading succeeds without the key. Only the password is dropped, and with it the
        // automatic login, which would have nothing to log in with.
        ASSERT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.KeyStorage(), UserKeys::Storage::NoRoom);
        EXPECT_EQ(std::pair(loaded.GetUserId().Password, loaded.IsAutoLogin()), std::pair(std::string(), false));
    }
}

}  // namespace
}  // namespace ilumerio
