import QtQuick

// Takes every press, hover and wheel over its parent, so that no item under it sees them. It lies at the bottom of
// every sheet, card, menu and popup, under its controls. (Pointer handlers beneath would still see a press that an
// item took; the main view takes all input from its content while anything covers it.) The pointer shows the arrow.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    onWheel: wheel => wheel.accepted = true
}
