import QtQuick
import Tarnwick.App
import Tarnwick.ViewModels
import Tarnwick.Views

// The main view's supervision panel sheet, loaded the first time the panel is opened.
Item {
    id: host
    required property AppState state
    required property MainViewController controller

    SheetHost {
        id: supervisionSheet
        shown: host.state.showSupervision
        content: SupervisionPanel {
            objectName: "supervisionPanel"
            state: host.state
            onDone: supervisionSheet.close()
        }
        onDismissed: {
            if (host.state.showSupervision)
                host.state.showSupervision = false
            host.controller.overlayClosed()
        }
    }
}
