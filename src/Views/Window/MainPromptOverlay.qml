import QtQuick
import Tarnwick.App
import Tarnwick.ViewModels
import Tarnwick.Views

// The main view's blocked-launch prompt, loaded the first time a launch is refused.
Item {
    id: host
    required property AppState state
    required property MainViewController controller
    required property LaunchPromptModels prompts

    OverlayHost {
        id: promptOverlay
        objectName: "promptOverlay"
        z: 100
        shown: host.state.hasBlockedPrompt
        content: BlockedPromptView { models: host.prompts }
        onDismissed: host.controller.overlayClosed()
    }
}
