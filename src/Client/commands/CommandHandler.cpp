#include "Client/commands/CommandHandler.h"

#include "Client/commands/SignInCommands.h"
#include "Client/commands/calls/CallCommands.h"
#include "Client/commands/calls/CallRecordingCommands.h"
#include "Client/commands/calls/ConferenceCommands.h"
#include "Client/commands/contacts/ContactCommands.h"
#include "Client/commands/contacts/MessageCommands.h"
#include "Client/commands/contacts/PictureCommands.h"
#include "Client/commands/desktop/PreferenceCommands.h"
#include "Client/commands/desktop/ServiceCommands.h"
#include "Client/commands/desktop/UpgradeCommands.h"
#include "Client/commands/desktop/WindowCommands.h"
#include "Client/commands/recordings/MailboxCommands.h"
#include "Client/commands/recordings/PlayerCommands.h"
#include "Client/commands/recordings/RecordingCommands.h"
#include "Client/commands/sharing/AlbumCommands.h"
#include "Client/commands/sharing/SharingCommands.h"
#include "Client/commands/sharing/TransferCommands.h"
#include "Client/protocol/Secrets.h"
#include "xUtil/Log.h"

namespace ilumerio {

CommandHandler::CommandHandler(xEngine& engine, WindowManager& windows, CommandQueue& queue, const WebAccess& web,
                               UiInbox& inbox)
    : m_Context{engine, windows, queue, web, GuardedInbox(inbox)} {
    m_Context.announceSignOut = [this] {
        for (const auto& family : m_Families)
            family->OnSignOut();
    };
    AddFamily<SignInCommands>();
    AddFamily<ContactCommands>();
    AddFamily<MessageCommands>();
    AddFamily<CallCommands>();
    AddFamily<ConferenceCommands>();
    AddFamily<CallRecordingCommands>();
    AddFamily<SharingCommands>();
    AddFamily<TransferCommands>();
    AddFamily<AlbumCommands>();
    AddFamily<PictureCommands>();
    AddFamily<RecordingCommands>();
    AddFamily<MailboxCommands>();
    AddFamily<PlayerCommands>();
    AddFamily<PreferenceCommands>();
    AddFamily<WindowCommands>();
    AddFamily<ServiceCommands>();
    AddFamily<UpgradeCommands>();
}

CommandHandler::~CommandHandler() {
    // The last first, so that a family may use those that were added before it.
    while (!m_Families.empty())
        m_Families.pop_back();
}

void CommandHandler::HandleCommand(const std::string& name, std::string xml) {
    if (IsLogging(LogModule::Ui) && name != "VOICEMSGDOWNLOADED") {
        Log(LogModule::Ui, "COMMAND[%s]\n%s", name, HideSecrets(xml));
    }
    if (auto command = CommandData::Parse(name, std::move(xml))) {
        m_Table.Run(std::move(*command));
    } else {
        Log(LogModule::Ui, "CommandHandler::HandleCommand -- the XML of %s is malformed", name);
    }
}

void CommandHandler::SetCommandLineLogin(const std::string& userId, const std::string& password) {
    if (!userId.empty() && !password.empty()) m_Context.commandLineLogin = Login{userId, password};
}

}  // namespace ilumerio
