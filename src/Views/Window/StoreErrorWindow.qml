import QtQuick
import Tarnwick.ViewModels

// Shown when the program cannot start because its data cannot be opened: what failed, the file, and a way out.
Window {
    id: root
    required property string message

    width: 460
    height: 200
    visible: true
    title: "Tarnwick"
    color: Theme.windowBackground

    Shortcut { sequences: ["Return", "Enter", "Escape"]; onActivated: root.close() }

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 10

        Text {
            width: parent.width
            text: "Tarnwick 无法启动"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.darkText
        }
        Text {
            width: parent.width
            text: root.message
            wrapMode: Text.WrapAnywhere
            font.pixelSize: 13
            color: Theme.messageText
        }
    }
    Rectangle {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: 88
        height: 30
        radius: 8
        color: Theme.accent
        Text { anchors.centerIn: parent; text: "退出"; color: "white"; font.pixelSize: 13 }
        ClickArea {
            anchors.fill: parent
            onClicked: root.close()
        }
    }
}
