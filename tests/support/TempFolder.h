#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ilumerio::test {

/// A fresh folder, removed with all it holds.
class TempFolder {
public:
    TempFolder() : m_Path(std::filesystem::temp_directory_path() / "ilumerio-test-XXXXXX") {
        if (!mkdtemp(m_Path.data())) std::abort();
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// Without a name, the folder itself with a final "/".
    std::string Path(const std::string& name = "") const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

/// A `TempFolder` that is the process's home, so that the user's folders are inside it.
class TempHome : public TempFolder {
public:
    TempHome() {
        setenv("HOME", Path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
};

}  // namespace ilumerio::test
