import QtQuick
import QtQuick.Layouts
import Tarnwick.App
import Tarnwick.ViewModels
import Tarnwick.Views

// The launcher window's content: the top bar, the banner, the group tabs, the grid and the footer, and every sheet
// and overlay of the program. Its rules live in its controller, made fresh with each content.
FocusScope {
    id: root
    required property AppState state
    required property MainViewFactory factory
    required property LaunchPromptModels prompts
    readonly property MainViewController controller: factory.create(root)
    readonly property bool paged: state.layoutMode !== "vertical"
    property bool bannerDismissed: false
    // Anything of the window's popup layer is shown over the content: a sheet, a card, a menu, a drop-down, a dialog.
    readonly property bool covered: controller.covered
    readonly property var shownWindow: Window.window

    implicitWidth: 1030
    implicitHeight: 737
    focus: true

    Binding { target: root.controller.zoom; property: "hitArea"; value: gridArea; when: root.controller.zoom !== null }
    onShownWindowChanged: controller.setWindow(shownWindow)
    Component.onCompleted: {
        controller.setWindow(shownWindow)
        controller.searchAppeared()
    }
    Component.onDestruction: controller.setWindow(null)

    Connections {
        target: root.controller
        function onSearchFocusRequested() { searchBar.field.forceActiveFocus() }
    }

    // The banner's share: its height and the spacing below it, while it shows.
    function reportGridArea() {
        controller.gridAreaHeightChanged(gridArea.height, root.height, banner.visible ? banner.height + column.spacing : 0)
    }
    onHeightChanged: Qt.callLater(root.reportGridArea)

    Keys.onPressed: (event) => { event.accepted = root.controller.arrowKey(event.key, event.isAutoRepeat, searchBar.composing) }

    Shortcut {
        sequences: ["Ctrl+F", "Ctrl+Shift+F", "Ctrl+Alt+F", "Ctrl+Meta+F"]
        enabled: !root.covered
        onActivated: searchBar.field.forceActiveFocus()
    }
    Shortcut {
        sequences: ["Ctrl+,"]
        enabled: !root.covered
        onActivated: root.controller.openSettings()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.gridBackground
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 20
        // Whatever covers the content has the pointer: nothing under it sees a press, a hover, a wheel or a drag, the
        // pointer handlers of the top bar, the tabs and the footer included (Qt's modal popups stop items only).
        enabled: !root.covered

        RowLayout {
            id: topBar
            objectName: "topBar"
            Layout.fillWidth: true
            Layout.topMargin: 28
            spacing: 0
            Item { Layout.fillWidth: true }
            SearchBarView {
                id: searchBar
                state: root.state
                Layout.preferredWidth: 560
                Layout.preferredHeight: 44
                onSubmitted: (composing) => root.controller.launchFirstMatch(composing)
                onKeyPressed: (event) => { event.accepted = root.controller.arrowKey(event.key, event.isAutoRepeat, searchBar.composing) }
            }
            Row {
                spacing: 4
                Layout.leftMargin: 10
                LayoutModeCapsule {
                    anchors.verticalCenter: parent.verticalCenter
                    state: root.state
                }
                ToolbarIcon {
                    objectName: "settingsButton"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "gearshape"
                    tip: "设置"
                    onClicked: root.controller.openSettings()
                }
            }
            Item { Layout.fillWidth: true }
        }

        NotificationGuideBanner {
            id: banner
            models: root.prompts
            Layout.fillWidth: true
            visible: root.state.showNotificationGuide && !root.bannerDismissed
            isDismissed: root.bannerDismissed
            onDismiss: root.bannerDismissed = true
        }

        GroupTabsView {
            id: tabs
            objectName: "groupTabs"
            Layout.fillWidth: true
            tabs: root.controller.groupTabs
            inset: root.controller.tabStripInset
        }

        ColumnLayout {
            id: innerCol
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8

            Item {
                id: gridArea
                objectName: "gridArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                // Reported once the layout has settled, with the content height of the same layout.
                onHeightChanged: Qt.callLater(root.reportGridArea)

                Loader {
                    id: gridLoader
                    anchors.fill: parent
                    sourceComponent: root.paged ? pagedGrid : verticalGrid
                }
                Component {
                    id: pagedGrid
                    PagedGridView {
                        controller: root.controller.pagedGrid
                        menuModel: root.controller.contextMenu
                    }
                }
                // Read the first time the vertical grid is chosen: a start in pages does not wait for it.
                Component {
                    id: verticalGrid
                    OnDemandLoader {
                        file: Qt.resolvedUrl("../Grid/AppGridView.qml")
                        properties: ({ controller: root.controller.verticalGrid, menuModel: root.controller.contextMenu })
                        wanted: true
                    }
                }
            }

            // A fixed height: the chrome the window is sized by is the same from the first layout on.
            Column {
                id: footer
                objectName: "footer"
                Layout.fillWidth: true
                Layout.preferredHeight: 1 + spacing + 22 + bottomPadding
                spacing: 4
                bottomPadding: 6
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.separator
                }
                RowLayout {
                    objectName: "footerRow"
                    width: parent.width - 40
                    x: 20
                    height: 22
                    SupervisionStatusEntry {
                        objectName: "statusEntry"
                        statusText: root.controller.statusText
                        active: root.controller.statusActive
                        onClicked: root.controller.openSupervision()
                    }
                    Item { Layout.fillWidth: true }
                    Row {
                        spacing: 24
                        HintItem { keySymbol: "contextualmenu.and.cursorarrow"; label: "右键菜单" }
                        HintItem { keyText: "↑↓"; label: "选择" }
                        HintItem { keyText: "↩"; label: "打开" }
                        HintItem { keyText: "esc"; label: "清除搜索" }
                    }
                }
            }
        }
    }

    // Each sheet and overlay is read and made the first time it is asked for; until then the content carries none of
    // them, and the window's first frame does not wait for their files. Each popup sits in an item of its own: a
    // popup finds its window through the item it is declared in.
    OnDemandLoader {
        id: focusSheetHost
        wanted: root.state.hasPendingFocusApp
        file: Qt.resolvedUrl("MainFocusSheet.qml")
        properties: ({ state: root.state, controller: root.controller, prompts: root.prompts })
    }
    OnDemandLoader {
        id: supervisionSheetHost
        wanted: root.state.showSupervision
        file: Qt.resolvedUrl("MainSupervisionSheet.qml")
        properties: ({ state: root.state, controller: root.controller })
    }
    OnDemandLoader {
        id: settingsSheetHost
        wanted: root.state.showSettings
        file: Qt.resolvedUrl("MainSettingsSheet.qml")
        properties: ({ state: root.state, controller: root.controller })
    }
    OnDemandLoader {
        id: groupAddSheetHost
        wanted: root.state.showGroupAddSheet
        file: Qt.resolvedUrl("MainGroupAddSheet.qml")
        properties: ({ state: root.state, controller: root.controller })
    }
    OnDemandLoader {
        id: renameSheetHost
        wanted: root.controller.hasRenameTarget
        file: Qt.resolvedUrl("MainRenameSheet.qml")
        properties: ({ state: root.state, controller: root.controller })
    }
    OnDemandLoader {
        id: promptOverlayHost
        wanted: root.state.hasBlockedPrompt
        file: Qt.resolvedUrl("MainPromptOverlay.qml")
        properties: ({ state: root.state, controller: root.controller, prompts: root.prompts })
    }
    OnDemandLoader {
        id: quitOverlayHost
        wanted: root.state.showQuitConfirm
        file: Qt.resolvedUrl("MainQuitOverlay.qml")
        properties: ({ state: root.state, controller: root.controller })
    }
}
