#pragma once

#include <QByteArray>

class QWindow;

// The end of a launch's feedback (the desktop's busy pointer or "starting" entry, per the freedesktop Startup
// Notification protocol) when another start of the program handed its launch over to this one: before its window
// comes forward the window takes the launch's id (_NET_STARTUP_ID, by which the window manager grants it the focus
// the launch asked for), and afterwards the launch is marked done ("remove: ID=<id>" to the root window). Qt does
// both itself for the launch that started this process. Nothing happens elsewhere than on X11 or for an empty id.
// Main thread.
namespace X11StartupNotification {

void adopt(QWindow &window, const QByteArray &startupId);
void complete(const QWindow &window, const QByteArray &startupId);

// The message that ends a launch: "remove: ID=<id>", the id quoted where it holds a blank, a quote or a backslash.
[[nodiscard]] QByteArray removeMessage(const QByteArray &startupId);

} // namespace X11StartupNotification
