/*
 * Builds a floating window from its QML component, takes ownership of it, and prepares it as
 * floating before anything can show it, adding a backing where it exposes a surface.
 */
#include "floatingwindowloader.h"

#include "floatingwindowbacking.h"
#include "floatingwindowsetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace FloatingWindowLoader {

std::unique_ptr<QQuickWindow> load(QQmlEngine &engine, const QUrl &url, const QVariantMap &properties,
                                   const FloatingWindowSetup &setup, bool passClicks, QString *error)
{
    QQmlComponent component(&engine, url);
    // Held so that an object that is not a window is deleted on return.
    std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    if (!window) {
        if (error)
            *error = component.errorString();
        return nullptr;
    }
    // Ownership passes to the window pointer without deleting anything.
    made.release();
    std::unique_ptr<QQuickWindow> owned(window);
    // A clear colour, so that only the surface or the backing's plate draws.
    owned->setColor(Qt::transparent);
    setup.prepare(*owned, passClicks);
    if (auto *surface = owned->property("surface").value<QQuickItem *>())
        new FloatingWindowBacking(*owned, *surface, setup);
    return owned;
}

} // namespace FloatingWindowLoader
