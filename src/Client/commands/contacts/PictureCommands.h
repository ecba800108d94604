#pragma once

#include "Client/commands/CommandFamily.h"

namespace ilumerio {

/// The user's own picture, and the cache of the contacts' pictures.
class PictureCommands : public CommandFamily {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;

private:
    void SetOwnPicture(const CommandData& data);
    void ShowOwnPicture(const std::string& window);
    void ShowBuddyPicture(const std::string& chatWindow);
    void CachePictures(const CommandData& data);
    void CachePicture(const std::string& sipId, const std::string& text);
};

}  // namespace ilumerio
