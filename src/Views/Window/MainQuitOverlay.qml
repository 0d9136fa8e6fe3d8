import QtQuick
import Tarnwick.App
import Tarnwick.ViewModels
import Tarnwick.Views

// The main view's quit confirmation, loaded the first time a quit is asked for.
Item {
    id: host
    required property AppState state
    required property MainViewController controller

    OverlayHost {
        id: quitOverlay
        objectName: "quitOverlay"
        z: 101
        shown: host.state.showQuitConfirm
        content: QuitConfirmCard { state: host.state }
        onDismissed: host.controller.overlayClosed()
    }
}
