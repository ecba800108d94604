pragma Singleton
import QtQuick

// What a window asks the main window to do for it. The windows that can be shared are listed to the main window
// alone, and not at all when there are none, so the main window must ask for them itself to know that an answer is
// due. Every screen shares this.
QtObject {
    signal applicationsWanted(string sipId)
}
