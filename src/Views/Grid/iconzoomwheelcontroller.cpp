/*
 * Turns Ctrl with the wheel or touchpad over the grid into icon-scale steps. start installs a
 * WheelFilter, a child of the controller, on the window. The filter passes every wheel event to
 * handle: shouldHandle checks the modifier, the hit area, the window and the overlay, and a taken
 * event is zoomed and returned as true so it goes no further. Pixel deltas give one proportional
 * step. Angle deltas go through WheelNotches with the clock's time and give whole steps of
 * notchStep. Each step goes to onZoom, which zoomState sets to write the clamped scale into an
 * AppState.
 */
#include "iconzoomwheelcontroller.h"

#include "appstate.h"
#include "clock.h"
#include "iconscale.h"

#include <QQuickWindow>
#include <QWheelEvent>

#include <cmath>

namespace {

class WheelFilter : public QObject
{
public:
    explicit WheelFilter(IconZoomWheelController &controller)
        : QObject(&controller)
        , m_controller(controller)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events other than wheel events pass on untouched.
        if (event->type() != QEvent::Wheel)
            return false;
        // The watched object is handed over as a window so that shouldHandle can require the hit
        // area to be in that window.
        return m_controller.handle(qobject_cast<QWindow *>(watched), static_cast<QWheelEvent *>(event));
    }

private:
    IconZoomWheelController &m_controller;
};

} // namespace

IconZoomWheelController::IconZoomWheelController(QWindow &window, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_clock(clock)
{
}

IconZoomWheelController::~IconZoomWheelController() = default;

void IconZoomWheelController::start()
{
    // A second start installs no second filter.
    if (m_filter)
        return;
    m_filter = new WheelFilter(*this);
    m_window.installEventFilter(m_filter);
    Q_EMIT runningChanged();
}

void IconZoomWheelController::stop()
{
    if (!m_filter)
        return;
    m_window.removeEventFilter(m_filter);
    // isRunning reads m_filter, so clearing it is what turns running off.
    delete m_filter;
    m_filter = nullptr;
    Q_EMIT runningChanged();
}

void IconZoomWheelController::setHitArea(QQuickItem *item)
{
    if (m_hitArea == item)
        return;
    m_hitArea = item;
    Q_EMIT hitAreaChanged();
}

void IconZoomWheelController::zoomState(AppState &state)
{
    // Through the QPointer, a destroyed AppState turns each step into a no-op instead of a write
    // through a dangling pointer.
    QPointer<AppState> target(&state);
    onZoom = [target](double step) {
        if (!target)
            return;
        // The ceiling is read at each step, so a new ceiling takes effect with the next event.
        if (const auto next = scaleAfterStep(target->gridIconScale(), step, target->gridZoomCeiling))
            target->setGridIconScale(*next);
    };
}

std::optional<double> IconZoomWheelController::preciseStep(QPoint pixelDelta)
{
    // Ties go to the vertical delta: (3, −5) counts −5, giving a step of −0.01.
    const int delta = std::abs(pixelDelta.y()) >= std::abs(pixelDelta.x()) ? pixelDelta.y() : pixelDelta.x();
    if (delta == 0)
        return std::nullopt;
    // For example, 25 pixels give 0.05, the same as one notch.
    return delta * preciseFactor;
}

int IconZoomWheelController::notchedDelta(QPoint angleDelta)
{
    return std::abs(angleDelta.y()) >= std::abs(angleDelta.x()) ? angleDelta.y() : angleDelta.x();
}

std::optional<double> IconZoomWheelController::scaleAfterStep(double scale, double step, double ceiling)
{
    const double next = IconScale::clamped(scale + step, ceiling);
    // Exact comparison: at the ceiling, a further positive step clamps back to the same scale, so
    // nothing is written.
    if (next == scale)
        return std::nullopt;
    return next;
}

bool IconZoomWheelController::handle(QWindow *window, QWheelEvent *event)
{
    if (!shouldHandle(window, *event))
        return false;
    zoom(*event);
    return true;
}

bool IconZoomWheelController::shouldHandle(QWindow *window, const QWheelEvent &event) const
{
    if (!event.modifiers().testFlag(Qt::ControlModifier))
        return false;
    if (!m_hitArea)
        return false;
    if (m_hitArea->window() != window)
        return false;
    // The event position is in scene coordinates, so it is mapped into the hit area before the
    // test.
    if (!m_hitArea->contains(m_hitArea->mapFromScene(event.position())))
        return false;
    return !m_overlayShown;
}

void IconZoomWheelController::zoom(const QWheelEvent &event)
{
    // When a pixel delta is present, the angle delta is ignored.
    if (!event.pixelDelta().isNull()) {
        if (const auto step = preciseStep(event.pixelDelta()))
            emitStep(*step);
        return;
    }
    const int delta = notchedDelta(event.angleDelta());
    if (delta == 0)
        return;
    // WheelNotches gives a signed count of whole notches, possibly 0; −2 yields two steps of
    // −0.05.
    const int notches = m_notches.add(delta, m_clock.monotonicNow());
    for (int i = 0; i < std::abs(notches); ++i)
        emitStep(notches > 0 ? notchStep : -notchStep);
}

void IconZoomWheelController::emitStep(double step)
{
    // With no callback, a handled event is still swallowed by the filter.
    if (onZoom)
        onZoom(step);
}
