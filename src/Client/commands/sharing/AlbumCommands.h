#pragma once

#include "Client/commands/sharing/AlbumStore.h"
#include "Client/commands/sharing/SessionCommands.h"

namespace ilumerio {

/// The user's photo albums, and sharing one with a peer.
class AlbumCommands : public SessionCommands {
public:
    using SessionCommands::SessionCommands;

    void AddCommands(CommandTable& table) override;

private:
    /// Those of the user who is signed in, read at the first use.
    AlbumStore& Albums();

    UiEvent AlbumList();
    void ShowAlbum(const std::string& name);
    void Delete(const std::string& name);
    void AddFiles(const CommandData& data);
    void RemoveFile(const CommandData& data);
    void Share(const CommandData& data);
    /// Tells the window when the change it asked for could not be written.
    void SayIfUnsaved();

    std::optional<AlbumStore> m_Albums;
};

}  // namespace ilumerio
