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
