import QtQuick
import Tarnwick.App
import Tarnwick.ViewModels
import Tarnwick.Views

// The main view's settings sheet, loaded the first time the settings are opened.
Item {
    id: host
    required property AppState state
    required property MainViewController controller

    SheetHost {
        id: settingsSheet
        // Below the file dialogs it opens, which Qt draws as popups of their own.
        z: 0
        // Qt hands the wheel over a modal popup to the modal popup beneath it: while Qt's own file dialog shows over
        // the sheet, the dialog alone is modal, so its file list scrolls. (The dialog keeps the sheet from the
        // pointer.)
        modal: !(shownContent && shownContent.fileDialogShown)
        shown: host.state.showSettings
        content: SettingsView {
            state: host.state
            onDone: settingsSheet.close()
        }
        onDismissed: {
            if (host.state.showSettings)
                host.state.showSettings = false
            host.controller.overlayClosed()
        }
    }
}
