/*
 * Decides whether Qt's file dialogs go through the desktop portal. The constructor settles the
 * answer at once as false when the theme is not the portal's or the bus is down; otherwise it only
 * sends an asynchronous Properties.Get for the FileChooser interface's version. inUse() later
 * waits on that one reply and caches what it gives, so the bus round trip overlaps with startup
 * instead of blocking it.
 */
#include "linux/portalfilechooser.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>

namespace {

// The portal answers at once; a bus that does not within this is taken as one without it.
constexpr int answerTimeoutMs = 2000;

} // namespace

PortalFileChooser::PortalFileChooser(QProcessEnvironment env, QDBusConnection bus)
{
    const bool sandboxed = QFileInfo::exists(u"/.flatpak-info"_qs) || env.contains(u"SNAP"_qs);
    // Setting m_answer here means inUse() never looks at m_asked, which stays empty on this path.
    if (!themeChosen(env, sandboxed) || !bus.isConnected()) {
        m_answer = false;
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(service.toString(), path.toString(),
                                                      u"org.freedesktop.DBus.Properties"_qs, u"Get"_qs);
    get << interface.toString() << u"version"_qs;
    m_asked = bus.asyncCall(get, answerTimeoutMs);
}

bool PortalFileChooser::themeChosen(const QProcessEnvironment &env, bool sandboxed)
{
    QString theme;
    // Only the first non-empty entry of the colon-separated list counts, e.g.
    // "XdgDesktopPortal:gtk3" gives "xdgdesktopportal".
    for (const QString &name : env.value(u"QT_QPA_PLATFORMTHEME"_qs).split(u':', Qt::SkipEmptyParts)) {
        theme = name.trimmed().toLower();
        break;
    }
    if (theme.isEmpty())
        return sandboxed;
    return theme == u"xdgdesktopportal" || theme == u"flatpak" || theme == u"snap";
}

bool PortalFileChooser::inUse() const
{
    if (m_answer)
        return *m_answer;
    // m_asked is set whenever m_answer was not, so this dereference holds.
    QDBusPendingReply<QDBusVariant> reply = *m_asked;
    reply.waitForFinished();
    // An error reply, including a timeout, or version 0 means no portal; version 3, for example,
    // means in use.
    m_answer = !reply.isError() && reply.value().variant().toUInt() > 0;
    return *m_answer;
}
