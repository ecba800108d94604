/*
 * Plants names beginning with file.new beside a target file, saves the target with
 * WriteFileAtomically, and reads back both the target and what was planted. Each test gets its own
 * fixture object, and so its own TempFolder to plant in. Two tests go step by step in one thread,
 * and the last sets several saving threads against one reader.
 */
#include "platform/system/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

namespace ilumerio {
namespace {

class AtomicWrites : public testing::Test {
protected:
    std::vector<std::string> Drafts() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder.Path()))
            if (entry.path().filename().string().starts_with("file.new")) names.push_back(entry.path().filename());
        return names;
    }

    // Declared before m_Path, whose initializer calls it: members are initialized in the order of
    // declaration.
    test::TempFolder m_Folder;
    const std::string m_Path = m_Folder.Path("file");
};

TEST_F(AtomicWrites, TheDraftOfAKilledWriterIsTakenOverAndOneThatIsHeldIsLeftAlone) {
    // Nobody holds a lock on this file, which is how a writer that was killed leaves its draft.
    ASSERT_TRUE(WriteFileAtomically(m_Folder.Path("file.new0"), "torn by a kill"));
    ASSERT_TRUE(WriteFileAtomically(m_Path, "first", FileAccess::OwnerOnly));
    EXPECT_EQ(ReadFile(m_Path), "first");
    // The narrow access must reach the file even though its draft was already there, created with
    // the default access.
    EXPECT_EQ(std::filesystem::status(m_Path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(Drafts().empty());

    // A save that is running holds its draft.
    ASSERT_TRUE(WriteFileAtomically(m_Folder.Path("file.new0"), "being written"));
    FileDescriptor running = OpenFile(m_Folder.Path("file.new0"), OpenMode::Append);
    // A flock belongs to the open file description, so this lock also conflicts with a second open
    // in the same process, and one thread can play both writers.
    ASSERT_EQ(flock(running.Get(), LOCK_EX), 0);
    ASSERT_TRUE(WriteFileAtomically(m_Path, "second"));
    EXPECT_EQ(ReadFile(m_Path), "second");
    EXPECT_EQ(ReadFile(m_Folder.Path("file.new0")), "being written");
    EXPECT_EQ(Drafts(), std::vector<std::string>{"file.new0"});

    // Closing the only descriptor drops the lock, so the same draft now counts as left behind and
    // the next save uses it up.
    running.Close();
    ASSERT_TRUE(WriteFileAtomically(m_Path, "third"));
    EXPECT_EQ(ReadFile(m_Path), "third");
    EXPECT_TRUE(Drafts().empty());
}

TEST_F(AtomicWrites, ANameThatIsNoDraftIsPassedBy) {
    // The link dangles: opening it for writing with creation would follow it and make "elsewhere",
    // which is checked below.
    std::filesystem::create_symlink(m_Folder.Path("elsewhere"), m_Folder.Path("file.new0"));
    std::filesystem::create_directory(m_Folder.Path("file.new1"));
    // A second name of another file: the file is not ours to empty.
    ASSERT_TRUE(WriteFileAtomically(m_Folder.Path("other"), "another's"));
    std::filesystem::create_hard_link(m_Folder.Path("other"), m_Folder.Path("file.new2"));
    ASSERT_TRUE(WriteFileAtomically(m_Path, "saved"));
    EXPECT_EQ(ReadFile(m_Path), "saved");
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path("elsewhere")));
    EXPECT_EQ(ReadFile(m_Folder.Path("other")), "another's");
}

TEST_F(AtomicWrites, SavesAtOnceNeverTearTheFileOrLeaveDrafts) {
    constexpr int kWriters = 4;
    constexpr int kRounds = 300;
    // Length and letter both depend on the writer: writer 2 saves 12288 times 'c'. The first
    // letter thus tells which whole text to expect, and a mix or a cut shows.
    auto content = [](int writer) { return std::string(4096 * (writer + 1), static_cast<char>('a' + writer)); };
    ASSERT_TRUE(WriteFileAtomically(m_Path, content(0)));

    std::atomic<int> failed = 0;
    std::atomic<int> torn = 0;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        while (!done) {
            // The file exists before the reader starts, so a failed or empty read counts as torn
            // too.
            const std::string text = ReadFile(m_Path).value_or("");
            const int writer = text.empty() ? -1 : text[0] - 'a';
            if (writer < 0 || writer >= kWriters || text != content(writer)) ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            for (int round = 0; round < kRounds; ++round)
                if (!WriteFileAtomically(m_Path, content(writer))) ++failed;
        });
    }
    for (auto& writer : writers)
        writer.join();
    done = true;
    reader.join();

    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(Drafts().empty());
}

}  // namespace
}  // namespace ilumerio
