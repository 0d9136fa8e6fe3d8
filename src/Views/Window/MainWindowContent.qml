import QtQuick
import Tarnwick.App
import Tarnwick.ViewModels

// What the one launcher window holds: the main view, made anew each time the window is shown again after a close,
// and the quit shortcut. The window itself is made in C++ and shown before its content is read; `shown` follows it
// (TarnwickApp sets it once a showing has reached the screen).
Item {
    id: root
    required property AppState state
    required property MainViewFactory factory
    required property LaunchPromptModels prompts
    property bool shown: false

    focus: true

    Shortcut {
        sequences: ["Ctrl+Q"]
        context: Qt.ApplicationShortcut
        onActivated: root.factory.requestQuit()
    }

    Loader {
        id: content
        objectName: "mainContent"
        anchors.fill: parent
        focus: true
        active: root.shown
        sourceComponent: MainView {
            state: root.state
            factory: root.factory
            prompts: root.prompts
        }
    }
}
