import QtQuick
import Tarnwick.ViewModels

// The keyboard focus ring of a control: an accent outline `outset` outside its parent's shape (inside it for a
// negative outset, where the parent clips), shown while `shown` holds (the control has the focus and the keyboard
// brought it there).
Rectangle {
    property bool shown: false
    property real cornerRadius: 6
    property real outset: 3

    anchors.fill: parent
    anchors.margins: -outset
    radius: Math.max(cornerRadius + outset, 0)
    color: "transparent"
    border.width: 2.5
    border.color: Theme.withOpacity(Theme.accent, 0.5)
    visible: shown
}
