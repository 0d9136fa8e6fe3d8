import QtQuick

// Loads `file` with `properties` the first time `wanted` holds, and keeps what it made from then on. Until then
// neither the file nor anything it uses is read, so what a window shows at first does not wait for what it may
// show later.
Loader {
    id: loader
    property url file // an absolute address: Qt.resolvedUrl() in the file that names it
    property var properties: ({})
    property bool wanted: false

    function loadOnce() {
        if (loader.wanted && loader.item === null)
            loader.setSource(loader.file, loader.properties)
    }
    onWantedChanged: loadOnce()
    Component.onCompleted: loadOnce()
}
