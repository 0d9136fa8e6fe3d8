import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tarnwick.ViewModels

// An in-window sheet: a modal popup, centred and dimmed, that opens while `shown` holds and reports when it closed.
// Its content is made fresh each time it opens and has the keyboard while it shows.
Popup {
    id: sheet
    property bool shown: false
    property Component content
    // What `content` made, while the sheet shows.
    readonly property Item shownContent: loader.item
    signal dismissed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    z: 10

    // Drawn as while it is modal, also while a popup of its own (a file dialog) takes modality from it.
    T.Overlay.modeless: Rectangle { color: Theme.sheetScrim }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: dismissed()

    background: Rectangle {
        radius: 12
        color: SettingsPalette.background
        border.width: 0.5
        border.color: Theme.hairline
        InputCatcher {}
    }
    contentItem: FocusScope {
        implicitWidth: loader.implicitWidth
        implicitHeight: loader.implicitHeight
        focus: true
        Loader {
            id: loader
            focus: true
            active: sheet.visible
            sourceComponent: sheet.content
        }
    }
}
