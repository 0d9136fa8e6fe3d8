import QtQuick
import QtQuick.Controls.Basic

// The tooltip of a control: shown while `visible` holds, after the desktop's short pause, above every sheet, card and
// drop-down of the window (they stand at z 0 to 101 of its popup layer; Qt's own tooltip would lie under them all).
ToolTip {
    z: 1000
    delay: 600
}
