// What reaches the client as text: commands, menus, file lists, a peer's words, and a second start's message.

#include <cstdlib>

#include "Client/app/HandOver.h"
#include "Client/protocol/CommandData.h"
#include "Client/protocol/Envelope.h"
#include "Client/protocol/FilePaths.h"
#include "Client/protocol/Menu.h"
#include "Client/protocol/Secrets.h"
#include "xUtil/text/Coding.h"

using namespace ilumerio;

// The first calls need only return for any text. The later ones check a property and abort when it
// does not hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(AsText({data, size}));
    if (const auto command = CommandData::Parse("X", text)) command->ListValues("sipid");
    ParseMenu(text);
    HideSecrets(text);
    SplitFileList(text);
    PathOfFileUrl(text);
    // Encoded first, so that any bytes reach Decode as well-formed Base64.
    HandOver::Decode(Base64Encode(text), "key");

    const auto event = CommandData::Parse("X", UiEvent("X").Add("text", text).Xml());
    // Markup in the text must stay text: the event still has exactly one field.
    if (!event || event->All().size() != 1) std::abort();
    // Whatever the password holds, even closing tags, the result must equal that of an empty one.
    if (HideSecrets(UiCommand("X").Add("pwd", text).Xml()) != UiCommand("X").Add("pwd", "").Xml()) std::abort();
    const auto continuation = CommandData::Parse("X", WithDialogResult(text, "/chosen"));
    // The chosen path must win over anything in the text that looks like a result.
    if (!continuation || continuation->DialogResult() != "/chosen") std::abort();
    return 0;
}
