import QtQuick
import QtQuick.Controls.Basic
import Tarnwick.ViewModels

// Click areas in the places they stand in the views: alone, with a right-button one over a left-button one (a tile
// and its menu), under a parent's drag (a group tab), under an item that takes the press (a sheet's catcher), and a
// disabled one. Each counts its clicks and keeps the last button.
Item {
    width: 420
    height: 200

    property var clicks: ({})
    property var buttons: ({})
    property bool dragged: false
    function count(name, button) {
        const next = Object.assign({}, clicks)
        next[name] = (next[name] || 0) + 1
        clicks = next
        const last = Object.assign({}, buttons)
        last[name] = button
        buttons = last
    }

    ClickArea {
        objectName: "plain"
        x: 10; y: 10; width: 80; height: 40
        activeFocusOnTab: true
        onClicked: (button) => count("plain", button)
    }
    Item {
        objectName: "tile"
        x: 110; y: 10; width: 80; height: 40
        ClickArea {
            objectName: "open"
            anchors.fill: parent
            onClicked: (button) => count("open", button)
        }
        ClickArea {
            objectName: "menu"
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: (button) => count("menu", button)
        }
    }
    Item {
        objectName: "tab"
        x: 210; y: 10; width: 80; height: 40
        ClickArea {
            objectName: "dragged"
            anchors.fill: parent
            onClicked: (button) => count("dragged", button)
        }
        DragHandler {
            target: null
            onActiveChanged: if (active) dragged = true
        }
    }
    Item {
        x: 310; y: 10; width: 80; height: 40
        ClickArea {
            objectName: "covered"
            anchors.fill: parent
            onClicked: (button) => count("covered", button)
        }
        MouseArea {
            objectName: "cover"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }
    ClickArea {
        objectName: "disabled"
        x: 10; y: 80; width: 80; height: 40
        enabled: false
        onClicked: (button) => count("disabled", button)
    }
    TextField {
        objectName: "field"
        x: 110; y: 80; width: 120; height: 30
    }
    ClickArea {
        objectName: "second"
        x: 250; y: 80; width: 80; height: 40
        activeFocusOnTab: true
        onClicked: (button) => count("second", button)
    }
}
