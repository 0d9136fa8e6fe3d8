#pragma once

#include "windowframes.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>

// The frames of the program's own windows on an X11 desktop, as the window manager tells them through EWMH:
// _NET_FRAME_EXTENTS for the extents, _NET_WM_STATE for whether the window is maximised, _NET_REQUEST_FRAME_EXTENTS to
// learn the extents before the first map. Asked over Qt's own connection to the X server, whose windows already hear
// of their property changes; those of watched windows are picked out of Qt's events on their way. Off X11 it tells
// nothing. Main thread; owned by main.cpp.
class X11WindowFrames : public WindowFrames, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11WindowFrames(QObject *parent = nullptr);
    ~X11WindowFrames() override;

    std::optional<Frame> frame(QWindow &window) override;
    std::optional<QMargins> askExtents(QWindow &window, std::chrono::milliseconds wait) override;
    void watch(QWindow &window) override;

    // Extents as the window manager gives them (left, right, top, bottom, in the X server's pixels) in a window's
    // device-independent pixels at that pixel ratio, each side rounded up.
    [[nodiscard]] static QMargins fromNative(const QList<quint32> &leftRightTopBottom, qreal devicePixelRatio);

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // The native extents the window has now, none while it has none.
    [[nodiscard]] std::optional<QList<quint32>> nativeExtents(quint32 window);
    // A window manager runs that lists _NET_REQUEST_FRAME_EXTENTS among what it supports.
    [[nodiscard]] bool managerAnswersAsking();

    QList<QPointer<QWindow>> m_watched;
    bool m_filtering = false;
    // The atoms asked about, made once with the connection.
    quint32 m_frameExtents = 0;
    quint32 m_state = 0;
    QList<quint32> m_maximisedStates; // either direction maximised, or full screen
};
