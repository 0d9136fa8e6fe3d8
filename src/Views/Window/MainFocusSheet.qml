import QtQuick
import Tarnwick.App
import Tarnwick.ViewModels
import Tarnwick.Views

// The main view's focus set-up sheet, loaded the first time a focus session is asked for.
Item {
    id: host
    required property AppState state
    required property MainViewController controller
    required property LaunchPromptModels prompts

    SheetHost {
        id: focusSheet
        shown: host.state.hasPendingFocusApp
        content: FocusSetupSheet { models: host.prompts }
        onDismissed: {
            host.controller.focusSetupClosed()
            host.controller.overlayClosed()
        }
    }
}
