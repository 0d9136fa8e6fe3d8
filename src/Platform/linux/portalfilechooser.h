#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QProcessEnvironment>

#include <optional>

// Whether Qt's file dialogs are the desktop portal's (org.freedesktop.portal.FileChooser). Qt takes them when its
// platform theme is the portal's, which QT_QPA_PLATFORMTHEME names ("xdgdesktopportal", or its older names "flatpak"
// and "snap") or which Qt picks by itself in a Flatpak or Snap sandbox when none is named, and only when the portal's
// file chooser answered as the program started. The portal's save dialog asks before it replaces a file, whatever the
// program asks of it. Main thread; owned by main.cpp (or a test).
class PortalFileChooser
{
public:
    static constexpr QStringView service = u"org.freedesktop.portal.Desktop";
    static constexpr QStringView path = u"/org/freedesktop/portal/desktop";
    static constexpr QStringView interface = u"org.freedesktop.portal.FileChooser";

    // Asks the bus at once, without waiting, as Qt's theme does when the program starts; only where the theme is
    // the portal's.
    explicit PortalFileChooser(QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                               QDBusConnection bus = QDBusConnection::sessionBus());

    // The answer, kept once it came; waits for it (at most two seconds) when it has not come yet.
    [[nodiscard]] bool inUse() const;

    // Whether Qt's platform theme is the portal's in this environment; `sandboxed`: the program runs in a Flatpak or
    // Snap sandbox.
    [[nodiscard]] static bool themeChosen(const QProcessEnvironment &env, bool sandboxed);

private:
    std::optional<QDBusPendingCall> m_asked;
    mutable std::optional<bool> m_answer;
};
