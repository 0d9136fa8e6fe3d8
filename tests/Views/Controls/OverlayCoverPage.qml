import QtQuick
import QtQuick.Controls.Basic

// A window's content with the popups it may show: a sheet, a menu, a drop-down's list and a tooltip. None is made
// before the test asks, so the window's popup layer does not exist until the first one opens.
Item {
    id: page
    width: 400
    height: 300

    property var made: null
    function make(kind) {
        made = (kind === "sheet" ? sheet : kind === "menu" ? menu : kind === "list" ? list : tip).createObject(page)
        if (kind === "tip") {
            made.text = "清除"
            made.visible = true
        } else {
            made.open()
        }
    }
    function close() {
        if (made.close)
            made.close()
        made.visible = false
    }

    Component { id: sheet; Popup { modal: true; dim: true; width: 200; height: 100 } }
    Component { id: menu; Menu { MenuItem { text: "打开" } } }
    Component { id: list; Popup { modal: true; dim: false; width: 120; height: 80 } }
    Component { id: tip; ToolTip { delay: 0 } }
}
