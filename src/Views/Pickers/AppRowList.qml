import QtQuick
import QtQuick.Controls.Basic
import Tarnwick.Views

// A list of app rows that the keyboard works as the pointer does: Tab reaches it, Up and Down move through its rows
// (it scrolls along), Space chooses the row it stands on (reported through chosen), and that row shows the focus ring
// while the list has the keyboard. Return and Escape go on to the sheet.
ListView {
    id: list
    signal chosen(int index)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: true
    keyNavigationEnabled: true
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    highlight: Item {
        z: 2
        FocusRing {
            shown: list.activeFocus
            outset: -2
            cornerRadius: 8
        }
    }
    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
    Keys.onSpacePressed: if (currentIndex >= 0) list.chosen(currentIndex)
}
