/*
 * Reads what windows say about their app and lets owners without an app claim one. hints reads
 * three properties for the whole list, one batch per property, and turns them into text.
 * claimOwners keeps the clients whose process LinuxAppInstances knows but has no instance for. It
 * reads their hints, asks for an entry, and claims it for the process.
 */
#include "linux/x11windowapps.h"

#include "linux/linuxappinstances.h"
#include "linux/x11display.h"

namespace {

constexpr quint32 stringType = 31; // XCB_ATOM_STRING
constexpr quint32 wmClass = 67;    // XCB_ATOM_WM_CLASS

// The text of a property of type STRING (Latin-1, as ICCCM has it) or UTF8_STRING, without the NULs that some
// clients end it with.
QString textOf(const std::optional<X11Property> &property, quint32 utf8Type)
{
    // Only 8-bit properties are read. Another format or type gives an empty string, the same as an
    // absent property.
    if (!property || property->format != 8)
        return {};
    QByteArray bytes = property->data;
    // For example, "org.x.App\0" becomes "org.x.App".
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    if (property->type == utf8Type)
        return QString::fromUtf8(bytes);
    if (property->type == stringType)
        return QString::fromLatin1(bytes);
    return {};
}

} // namespace

X11WindowApps::X11WindowApps(X11Display &display, LinuxAppInstances &instances)
    : m_display(display)
    , m_instances(instances)
{
}

QList<WindowAppHints> X11WindowApps::hints(const QList<quint32> &windows)
{
    // There is one default entry per window even when nothing can be read, so callers can index
    // the result by window.
    QList<WindowAppHints> out(windows.size());
    if (windows.isEmpty() || !m_display.isConnected())
        return out;
    const quint32 utf8 = m_display.atom("UTF8_STRING");
    const auto gtk = m_display.properties(windows, m_display.atom("_GTK_APPLICATION_ID"));
    const auto kde = m_display.properties(windows, m_display.atom("_KDE_NET_WM_DESKTOP_FILE"));
    const auto classes = m_display.properties(windows, wmClass);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        out[i].gtkApplicationID = textOf(gtk.value(i), utf8);
        out[i].kdeDesktopFile = textOf(kde.value(i), utf8);
        const auto c = classes.value(i);
        if (c && c->format == 8 && c->type == stringType) {
            // Two strings, each ended by a NUL: the instance name, then the class name.
            const QList<QByteArray> parts = c->data.split('\0');
            out[i].instanceName = QString::fromLatin1(parts.value(0));
            out[i].className = QString::fromLatin1(parts.value(1));
        }
    }
    return out;
}

QList<RunningApp> X11WindowApps::claimOwners(const QList<X11WindowList::Client> &windows)
{
    QList<RunningApp> made;
    QList<X11WindowList::Client> unnamed;
    for (const auto &w : windows) {
        // This process, unknown processes and those that already have an instance are skipped, as
        // are windows with no pid.
        if (w.pid > 0 && w.pid != m_instances.ownPid() && m_instances.knowsProcess(w.pid) && !m_instances.instanceOfProcess(w.pid))
            unnamed.append(w);
    }
    if (unnamed.isEmpty())
        return made;
    QList<quint32> ids;
    for (const auto &w : std::as_const(unnamed))
        ids.append(w.window);
    // read[i] belongs to unnamed[i].
    const auto read = hints(ids);
    for (qsizetype i = 0; i < unnamed.size(); ++i) {
        // This is checked again on each pass, because a claim made for an earlier window of the
        // same pid gives that pid an instance.
        if (m_instances.instanceOfProcess(unnamed[i].pid))
            continue; // an earlier window of the same owner named its app
        if (const auto bundleID = m_instances.bundleIDForWindow(read[i])) {
            if (auto app = m_instances.claimForWindow(unnamed[i].pid, *bundleID))
                made.append(std::move(*app));
        }
    }
    return made;
}
