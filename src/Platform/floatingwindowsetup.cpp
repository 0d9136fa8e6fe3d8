/*
 * Gives a floating window Qt's frameless, stay-on-top, non-focusing, shadowless tool flags, adds
 * input transparency when clicks should pass, and reports every window as composited.
 */
#include "floatingwindowsetup.h"

#include <QWindow>

Qt::WindowFlags FloatingWindowSetup::flags(bool passClicks)
{
    Qt::WindowFlags f = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
        | Qt::NoDropShadowWindowHint;
    if (passClicks)
        f |= Qt::WindowTransparentForInput;
    return f;
}

void FloatingWindowSetup::prepare(QWindow &window, bool passClicks) const
{
    window.setFlags(flags(passClicks));
}

bool FloatingWindowSetup::composited(const QWindow &) const
{
    return true;
}
