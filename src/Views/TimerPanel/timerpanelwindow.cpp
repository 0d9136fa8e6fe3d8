/*
 * A floating timer panel window that hosts one QML item made from a fixed resource. make() builds
 * that item with the rows model, wraps it in a window, lets the setup prepare the window and
 * attaches a FloatingWindowBacking. The window reports its item's implicit size through the
 * optional contentSizeChanged callback and clamps any proposed frame to a screen's available area
 * through TimerPanelGeometry. A left-button press records a grab offset that later moves need: on
 * Wayland the compositor takes over the drag, elsewhere the window computes and sets its own
 * position.
 */
#include "timerpanelwindow.h"

#include "floatingwindowbacking.h"
#include "floatingwindowsetup.h"
#include "timerpanelgeometry.h"
#include "timerpanelrowsmodel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

namespace {

const QUrl contentUrl(QStringLiteral("qrc:/Tarnwick/Views/TimerPanel/TimerPanelContent.qml"));

bool onWayland()
{
    // A prefix test, so every platform name that starts with "wayland" counts, not only the exact
    // name.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TimerPanelWindow::TimerPanelWindow()
{
    setColor(Qt::transparent);
    setTitle(QStringLiteral("Tarnwick"));
}

TimerPanelWindow::~TimerPanelWindow()
{
    // The item was released from its unique_ptr in make(), so the window deletes it here; if the
    // item is already gone, the pointer is null and the delete does nothing.
    delete m_content.data();
}

std::unique_ptr<TimerPanelWindow> TimerPanelWindow::make(QQmlEngine &engine, TimerPanelRowsModel &rows,
                                                         const FloatingWindowSetup &setup, QString *error)
{
    QQmlComponent component(&engine, contentUrl);
    // The unique_ptr holds whatever was created until it is known to be a QQuickItem; on the
    // failure return it deletes that object.
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("rows"), QVariant::fromValue(&rows)}}));
    auto *content = qobject_cast<QQuickItem *>(made.get());
    if (!content) {
        // `error` is optional; a null pointer only skips the message.
        if (error)
            *error = component.errorString();
        return nullptr;
    }
    // Released only after the cast succeeded, since from here the window owns the item and deletes
    // it in its destructor.
    made.release();
    auto window = std::make_unique<TimerPanelWindow>();
    window->setContent(content);
    setup.prepare(*window, false);
    new FloatingWindowBacking(*window, *content, setup);
    return window;
}

void TimerPanelWindow::setContent(QQuickItem *content)
{
    m_content = content;
    // Parenting the item under the window's root item is what makes it render and receive input in
    // this window.
    content->setParentItem(contentItem());
    const auto changed = [this] {
        // The callback may be unset; size changes are then ignored.
        if (contentSizeChanged)
            contentSizeChanged();
    };
    connect(content, &QQuickItem::implicitWidthChanged, this, changed);
    connect(content, &QQuickItem::implicitHeightChanged, this, changed);
}

QRect TimerPanelWindow::constrainFrameRect(const QRect &proposed, QScreen *screen) const
{
    // The screen is chosen in order: the one passed in, the window's own, then the primary one;
    // with none at all, the geometry gets no bounds.
    if (!screen)
        screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return TimerPanelGeometry::constrained(proposed, screen ? std::optional<QRect>(screen->availableGeometry())
                                                            : std::nullopt);
}

void TimerPanelWindow::setFrame(const QRect &frame)
{
    setGeometry(frame);
}

void TimerPanelWindow::orderFront()
{
    // Shown and raised, never activated: the window does not take the focus.
    if (!isVisible())
        setVisible(true);
    // raise() runs even when the window is already visible, so a shown panel comes back above
    // other windows.
    raise();
}

void TimerPanelWindow::orderOut()
{
    setVisible(false);
}

QSize TimerPanelWindow::contentSize() const
{
    if (!m_content)
        return {};
    // Rounded up so a fractional size never clips the item, for example 120.2 × 40.5 gives 121 ×
    // 41.
    return {qCeil(m_content->implicitWidth()), qCeil(m_content->implicitHeight())};
}

void TimerPanelWindow::mousePressEvent(QMouseEvent *event)
{
    QQuickWindow::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A press with any other button leaves the offset as it was. The flag is reset so the next
    // drag can start a compositor move again.
    m_grabOffset = TimerPanelGeometry::grabOffset(position(), event->globalPosition().toPoint());
    m_systemMoveStarted = false;
}

void TimerPanelWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Without the left button held, or without an offset from a left press, the move goes to Qt
    // Quick as usual.
    if (!event->buttons().testFlag(Qt::LeftButton) || !m_grabOffset) {
        QQuickWindow::mouseMoveEvent(event);
        return;
    }
    if (onWayland()) {
        // The compositor moves the window; it keeps the pointer until the button goes up.
        if (!m_systemMoveStarted) {
            m_systemMoveStarted = true;
            // The item holding the press is ungrabbed before the drag starts, so the content does
            // not finish the press as a click.
            cancelContentPress();
            startSystemMove();
        }
        return;
    }
    const QRect proposed = TimerPanelGeometry::dragged(*m_grabOffset, event->globalPosition().toPoint(), size());
    const QPoint placed = constrainFrameRect(proposed, screen()).topLeft();
    // When the clamped position does not change, nothing moves and the content's press is kept, so
    // a small jitter against a screen edge still ends as a click.
    if (placed == position())
        return;
    cancelContentPress();
    setPosition(placed);
}

void TimerPanelWindow::cancelContentPress()
{
    // Only the item that currently holds the mouse is released; with no grabber, nothing happens.
    if (QQuickItem *grabber = mouseGrabberItem())
        grabber->ungrabMouse();
}
