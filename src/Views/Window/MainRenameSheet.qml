import QtQuick
import Tarnwick.App
import Tarnwick.ViewModels
import Tarnwick.Views

// The main view's sheet that edits an app's alias, loaded the first time it is asked for.
Item {
    id: host
    required property AppState state
    required property MainViewController controller

    SheetHost {
        id: renameSheet
        shown: host.controller.hasRenameTarget
        content: RenameSheet {
            model: host.controller.renameSheet
            bundleID: host.state.renameTargetBundleID
            onDone: renameSheet.close()
        }
        onDismissed: {
            host.controller.renameClosed()
            host.controller.overlayClosed()
        }
    }
}
