import QtQuick
import Tarnwick.App
import Tarnwick.ViewModels
import Tarnwick.Views

// The main view's sheet that adds apps to a group, loaded the first time it is asked for.
Item {
    id: host
    required property AppState state
    required property MainViewController controller

    SheetHost {
        id: groupAddSheet
        shown: host.state.showGroupAddSheet
        content: GroupAddAppsSheet {
            state: host.state
            onDone: groupAddSheet.close()
        }
        onDismissed: {
            if (host.state.showGroupAddSheet)
                host.state.showGroupAddSheet = false
            host.controller.overlayClosed()
        }
    }
}
