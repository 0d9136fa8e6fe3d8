/*
 * Puts the program's icon on windows of this process that Qt did not make. The constructor hooks
 * three display signals: a change of the root's _NET_CLIENT_LIST runs clientListChanged, a
 * _NET_WM_ICON change on a window already given the icon rewrites it through giveIcon, and a
 * destroyed window is forgotten. clientListChanged compares the new list with m_listed, keeps
 * fresh windows whose _NET_WM_PID is this process and that MadeByQt does not claim, watches them
 * and writes the icon. The icon words are built on first need and cached. m_given is the set whose
 * properties are watched, which the destructor unwatches.
 */
#include "linux/x11ownwindowicons.h"

#include "linux/x11display.h"

#include <QImage>
#include <QPixmap>

namespace {
constexpr quint32 cardinalType = 6; // XA_CARDINAL
constexpr quint32 windowType = 33;  // XA_WINDOW
} // namespace

X11OwnWindowIcons::X11OwnWindowIcons(X11Display &display, qint64 ownPid, MadeByQt madeByQt, IconWords icon,
                                     QObject *parent)
    : QObject(parent)
    , m_display(display)
    , m_ownPid(ownPid)
    , m_madeByQt(std::move(madeByQt))
    , m_makeIcon(std::move(icon))
{
    // Without a connection no signal is hooked and the root is not watched, so the object never
    // acts.
    if (!m_display.isConnected())
        return;
    connect(&m_display, &X11Display::rootPropertyChanged, this, [this](quint32 atom) {
        if (atom == m_display.atom("_NET_CLIENT_LIST"))
            clientListChanged();
    });
    connect(&m_display, &X11Display::windowPropertyChanged, this, [this](quint32 window, quint32 atom) {
        // Only windows in m_given react. Rewriting goes through giveIcon, which returns early when
        // the icon is already there, so the notification of its own write ends without a second
        // write.
        if (m_given.contains(window) && atom == m_display.atom("_NET_WM_ICON"))
            giveIcon(window);
    });
    // A destroyed window cannot be unwatched; it is only dropped from the set.
    connect(&m_display, &X11Display::windowDestroyed, this, [this](quint32 window) { m_given.remove(window); });
    m_display.watchRootProperties();
}

X11OwnWindowIcons::~X11OwnWindowIcons()
{
    m_display.watchWindowProperties(m_given.values(), false);
}

// Each image adds 2 + width × height words. For example, sizes 16×16 and 32×32 give 258 + 1026 =
// 1284 words. An icon that reports no sizes yields an empty list, which makes clientListChanged
// give no window anything.
QList<quint32> X11OwnWindowIcons::iconWords(const QIcon &icon)
{
    QList<quint32> words;
    for (const QSize &size : icon.availableSizes()) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        // A size that yields no image adds nothing, so no width and height header is written
        // without its pixels.
        if (image.isNull())
            continue;
        words.append(quint32(image.width()));
        words.append(quint32(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            // The first width 32-bit words of each row are copied as they are, so each word is one
            // ARGB32 pixel in the host's byte order.
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            words.append(QList<quint32>(line, line + image.width()));
        }
    }
    return words;
}

const QList<quint32> &X11OwnWindowIcons::icon()
{
    // The callback runs at most once. A missing callback, or one that returns an empty list,
    // caches an empty icon for the object's whole life.
    if (!m_icon)
        m_icon = m_makeIcon ? m_makeIcon() : QList<quint32>();
    return *m_icon;
}

void X11OwnWindowIcons::clientListChanged()
{
    // A missing or mistyped list reads as empty, which leaves every given window unlisted and
    // unwatched.
    const QList<quint32> listed = m_display.properties({m_display.rootWindow()}, m_display.atom("_NET_CLIENT_LIST"))
                                      .value(0)
                                      .value_or(X11Property())
                                      .words(windowType)
                                      .value_or(QList<quint32>());
    QList<quint32> fresh;
    for (const quint32 window : listed)
        if (!m_listed.contains(window))
            fresh.append(window);
    // For example, with {A, B} at the last look and {B, C} now, fresh is {C}. A window that drops
    // out and comes back counts as fresh again.
    m_listed = QSet<quint32>(listed.cbegin(), listed.cend());
    // A window no longer listed (hidden, or gone) is looked at again when it is listed again.
    QList<quint32> unlisted;
    for (const quint32 window : std::as_const(m_given))
        if (!m_listed.contains(window))
            unlisted.append(window);
    // These are collected first and removed afterwards, because m_given cannot be changed while it
    // is being iterated.
    for (const quint32 window : std::as_const(unlisted))
        m_given.remove(window);
    m_display.watchWindowProperties(unlisted, false);
    if (fresh.isEmpty())
        return;
    // One batch for all fresh windows. The reply is indexed like fresh.
    const auto pids = m_display.properties(fresh, m_display.atom("_NET_WM_PID"));
    QList<quint32> own;
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        const auto pid = pids.value(i) ? pids.value(i)->words(cardinalType) : std::nullopt;
        // A window without a readable pid, with another pid, or claimed by MadeByQt is left alone
        // until it is listed anew.
        if (pid && !pid->isEmpty() && qint64(pid->first()) == m_ownPid && !(m_madeByQt && m_madeByQt(fresh.at(i))))
            own.append(fresh.at(i));
    }
    // The icon is only built once some window qualifies.
    if (own.isEmpty() || icon().isEmpty())
        return;
    // Watched before the first write, so that a change made meanwhile is not missed.
    m_display.watchWindowProperties(own, true);
    for (const quint32 window : std::as_const(own)) {
        m_given.insert(window);
        giveIcon(window);
    }
}

void X11OwnWindowIcons::giveIcon(quint32 window)
{
    const quint32 iconAtom = m_display.atom("_NET_WM_ICON");
    const auto present = m_display.properties({window}, iconAtom).value(0);
    // Skipping an equal icon keeps the property-change notification of the write itself from
    // causing another write.
    if (present && present->words(cardinalType) == icon())
        return;
    m_display.replaceProperty(window, iconAtom, cardinalType, icon());
}
