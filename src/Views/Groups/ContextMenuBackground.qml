import QtQuick
import Tarnwick.ViewModels
import Tarnwick.Views

// The panel behind a context menu and its submenus.
Rectangle {
    implicitWidth: 180
    radius: 6
    color: Theme.menuBackground
    border.width: 0.5
    border.color: Theme.menuBorder
    InputCatcher {}
}
