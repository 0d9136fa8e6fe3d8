#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class X11Display;

// Gives the program's icon to the windows of its own process that Qt does not make: those another toolkit in the
// process makes, such as the GTK file dialog that Qt's GTK platform theme shows for the rules file's open and save
// panels, which knows nothing of the icon the program gives its Qt windows. Each such window gets it when the window
// manager comes to list it (_NET_CLIENT_LIST, its _NET_WM_PID this process), and gets it back while it stays listed
// should its _NET_WM_ICON change: a window manager may put its own default on a window that came without one (openbox
// does, at about the moment it lists the window). The window manager then draws the program's icon in the title bar
// and the task list. Without a window manager that lists its windows nothing is done. Main thread; owned by main.cpp.
class X11OwnWindowIcons : public QObject
{
    Q_OBJECT
public:
    // Whether Qt made the window (and so gave it the program's icon itself).
    using MadeByQt = std::function<bool(quint32 window)>;
    // The icon as _NET_WM_ICON's items, asked for the first time a window needs it.
    using IconWords = std::function<QList<quint32>()>;

    X11OwnWindowIcons(X11Display &display, qint64 ownPid, MadeByQt madeByQt, IconWords icon,
                      QObject *parent = nullptr);
    ~X11OwnWindowIcons() override;

    // _NET_WM_ICON's items for an icon: for each of its sizes the width, the height and the pixels, row by row, each
    // a non-premultiplied ARGB value.
    [[nodiscard]] static QList<quint32> iconWords(const QIcon &icon);

private:
    void clientListChanged();
    // Writes the icon unless the window has it already.
    void giveIcon(quint32 window);
    const QList<quint32> &icon();

    X11Display &m_display;
    qint64 m_ownPid = 0;
    MadeByQt m_madeByQt;
    IconWords m_makeIcon;
    std::optional<QList<quint32>> m_icon;
    QSet<quint32> m_listed; // the windows listed at the last look
    QSet<quint32> m_given;  // the listed windows given the icon, watched
};
