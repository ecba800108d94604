import QtQuick

History {
    listMethod: "listMessages"
    listArguments: ({kind: "offline"})
    listKey: "messages"
    countCommand: "SETOFFLINEMESSAGESCOUNT"

    // They are shown whole, so listed is read. They keep their mark until the list is loaded again.
    onLoaded: {
        for (const message of entries) {
            if (message.unread) call("markMessageRead", {id: message.id}, () => {})
        }
    }

    function handleLOADOFFLINEMSGS() { if (!loading) load() }
    function handleRESETOFFLINEMESSAGE() { load() }
    function handleDISPLAYOFFLINEMESSAGE() { load() }
}
