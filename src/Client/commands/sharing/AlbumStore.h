#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ilumerio {

struct Album {
    std::string name;
    std::set<std::string> files;
};

/// Empty when the text of an album file is malformed.
std::optional<std::vector<Album>> ParseAlbums(std::string_view xml);
std::string AlbumsXml(const std::vector<Album>& albums);

/// One user's albums, in the order of their creation. Every change is saved at once.
/// Two albums may have one name, which then means the first.
class AlbumStore {
public:
    static constexpr size_t kMaxFiles = 100;

    /// A file that cannot be read is set aside, so that no save destroys it.
    explicit AlbumStore(std::string path);

    const std::string& Path() const { return m_Path; }
    const std::vector<Album>& All() const { return m_Albums; }

    /// In the order of their paths. None when there is no such album.
    std::vector<std::string> FilesOf(const std::string& name) const;

    void Create(const std::string& name);
    void Delete(const std::string& name);

    /// False, and no change, without such an album or without room for all the files, even those it has already.
    bool AddFiles(const std::string& name, const std::vector<std::string>& files);
    void RemoveFile(const std::string& name, const std::string& file);

    /// True while the albums hold a change that the file lacks, because the last save failed (a full disk). The file
    /// keeps what it had, so such changes last only as long as this store.
    bool Unsaved() const { return m_Unsaved; }

private:
    void Save();

    const std::string m_Path;
    std::vector<Album> m_Albums;
    bool m_MaySave = true;
    bool m_Unsaved = false;
};

}  // namespace ilumerio
