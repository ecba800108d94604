/*
 * Keeps the albums of one user in memory and writes all of them to one XML file after each change.
 * The constructor loads the file through ParseAlbums(), and Save() writes what AlbumsXml() makes,
 * so these two must agree on the element names, the attribute and the base64 of the paths. Lookups
 * by name take the first match.
 */
#include "Client/commands/sharing/AlbumStore.h"

#include <algorithm>

#include "platform/system/Files.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {

std::optional<std::vector<Album>> ParseAlbums(std::string_view xml) {
    const auto document = XmlDocument::Parse(xml);
    // No value means malformed text, while a well-formed file without albums gives an empty list.
    // The constructor relies on the difference.
    if (!document) return std::nullopt;
    std::vector<Album> albums;
    for (const XmlElement& element : document->Root().Children("ALBUM")) {
        Album& album = albums.emplace_back(Album{element.Attribute("Name")});
        for (const XmlElement& file : element.Children("File"))
            album.files.insert(Base64Decode(file.Text()));
    }
    return albums;
}

std::string AlbumsXml(const std::vector<Album>& albums) {
    XmlWriter xml;
    xml.Open("SystemDataConfig").Raw("\r\n");
    for (const Album& album : albums) {
        xml.Raw("\t").Open("ALBUM", {{"Name", album.name}}).Raw("\r\n");
        for (const std::string& file : album.files)
            xml.Raw("\t\t").Element("File", Base64Encode(file)).Raw("\r\n");
        xml.Raw("\t").Close().Raw("\r\n");
    }
    return xml.Xml();
}

AlbumStore::AlbumStore(std::string path) : m_Path(std::move(path)) {
    if (!FileExists(m_Path)) return;
    if (auto albums = ParseAlbums(ReadFile(m_Path).value_or(""))) {
        m_Albums = std::move(*albums);
    } else {
        // Saving stays off for this store if the file could not be set aside, since a save would
        // overwrite it.
        m_MaySave = SetAside(m_Path);
    }
}

std::vector<std::string> AlbumStore::FilesOf(const std::string& name) const {
    const auto album = std::ranges::find(m_Albums, name, &Album::name);
    if (album == m_Albums.end()) return {};
    return {album->files.begin(), album->files.end()};
}

void AlbumStore::Create(const std::string& name) {
    m_Albums.push_back({name});
    Save();
}

void AlbumStore::Delete(const std::string& name) {
    const auto album = std::ranges::find(m_Albums, name, &Album::name);
    if (album == m_Albums.end()) return;
    m_Albums.erase(album);
    Save();
}

bool AlbumStore::AddFiles(const std::string& name, const std::vector<std::string>& files) {
    const auto album = std::ranges::find(m_Albums, name, &Album::name);
    // With 98 files in the album, 2 more just fit, but 3 make 101 and are refused, even if the set
    // would drop a duplicate.
    if (album == m_Albums.end() || album->files.size() + files.size() > kMaxFiles) return false;
    album->files.insert(files.begin(), files.end());
    Save();
    return true;
}

void AlbumStore::RemoveFile(const std::string& name, const std::string& file) {
    const auto album = std::ranges::find(m_Albums, name, &Album::name);
    if (album != m_Albums.end() && album->files.erase(file) != 0) Save();
}

void AlbumStore::Save() {
    // The whole list is written, so a save that succeeds also stores the changes that earlier
    // saves could not, and clears the flag.
    m_Unsaved = !m_MaySave || !WriteFileAtomically(m_Path, AlbumsXml(m_Albums));
    if (m_Unsaved) Log(LogModule::Ui, "AlbumStore::Save -- %s was not written", m_Path);
}

}  // namespace ilumerio
