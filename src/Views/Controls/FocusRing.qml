import QtQuick
import Tarnwick.App

// The keyboard focus ring of a control: an accent outline just outside its parent's shape, shown while `shown` holds
// (the control has the focus and the keyboard brought it there).
Rectangle {
    property bool shown: false
    property real cornerRadius: 6

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2.5
    border.color: Theme.withOpacity(Theme.accent, 0.5)
    visible: shown
}
