/*
 * Turns a mouse press and release, or a Space press and release, into one `clicked` signal, and
 * keeps `pressed` and `visualFocus` up to date for the QML owner. A mouse press records its
 * button, and only the release of that same button ends it. Losing the grab, being disabled or
 * hidden, or losing focus clears the pressed state so that no later release clicks. All state
 * changes go through the three setters, which emit only on a real change.
 */
#include "clickarea.h"

#include <QKeyEvent>
#include <QMouseEvent>

ClickArea::ClickArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Until `acceptedButtons` is set, only the left button is taken; other buttons pass to items
    // beneath.
    setAcceptedMouseButtons(Qt::LeftButton);
}

void ClickArea::setAcceptedButtons(Qt::MouseButtons buttons)
{
    if (buttons == acceptedMouseButtons())
        return;
    setAcceptedMouseButtons(buttons);
    Q_EMIT acceptedButtonsChanged();
}

bool ClickArea::isClick(Qt::MouseButton pressed, Qt::MouseButton released, bool inside)
{
    // Rejecting NoButton means a release that follows no recorded press can never click.
    return pressed != Qt::NoButton && pressed == released && inside;
}

bool ClickArea::showsFocus(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void ClickArea::mousePressEvent(QMouseEvent *event)
{
    // One button at a time: a second button pressed during a press is not taken (it goes on beneath and is lost).
    if (isPressed() || !(acceptedMouseButtons() & event->button())) {
        event->ignore();
        return;
    }
    setPressedButton(event->button());
    event->accept();
}

void ClickArea::mouseMoveEvent(QMouseEvent *event)
{
    // Moves during a press are taken; only where the release lands decides the click.
    event->accept();
}

void ClickArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != m_pressedButton) {
        event->ignore();
        return;
    }
    event->accept();
    // The button and position are copied before the state is cleared, so handlers of `clicked`
    // already see `pressed` as false.
    const Qt::MouseButton pressed = m_pressedButton;
    const QPointF position = event->position();
    setPressedButton(Qt::NoButton);
    if (isClick(pressed, event->button(), contains(position)))
        Q_EMIT clicked(int(pressed), position);
}

void ClickArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click already counts as a press of its own; nothing beneath may take it.
    if (acceptedMouseButtons() & event->button())
        event->accept();
    else
        event->ignore();
}

void ClickArea::mouseUngrabEvent()
{
    // A drag (the grid's, a tab's) took the press over, or a popup opened: no click comes of it.
    setPressedButton(Qt::NoButton);
}

void ClickArea::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Space starts a press; Shift+Space and the like go on to other items.
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
        event->ignore();
        return;
    }
    // An auto-repeated press from holding Space changes nothing.
    if (!event->isAutoRepeat())
        setSpacePressed(true);
    event->accept();
}

void ClickArea::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space) {
        event->ignore();
        return;
    }
    event->accept();
    // Auto-repeated releases are ignored, so holding Space gives one click at the real release. A
    // release after focus was lost (the flag already cleared) gives none.
    if (event->isAutoRepeat() || !m_spacePressed)
        return;
    setSpacePressed(false);
    // The centre of the item: an 80×24 item reports (40, 12).
    Q_EMIT clicked(int(Qt::LeftButton), QPointF(width() / 2, height() / 2));
}

void ClickArea::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    // Focus gained by a mouse press or from code hides the ring.
    setVisualFocus(showsFocus(event->reason()));
}

void ClickArea::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    // The Space release would go to another item, so the pending key click is dropped.
    setSpacePressed(false);
    setVisualFocus(false);
}

void ClickArea::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    const bool gone = change == ItemEnabledHasChanged || change == ItemVisibleHasChanged;
    // `boolValue` holds the new enabled or visible state; only a change to false ends the press.
    if (gone && !value.boolValue) {
        setPressedButton(Qt::NoButton);
        setSpacePressed(false);
    }
}

void ClickArea::setPressedButton(Qt::MouseButton button)
{
    if (button == m_pressedButton)
        return;
    const bool was = isPressed();
    m_pressedButton = button;
    // `pressed` combines both sources: when Space is pressed during a mouse press, it stays true
    // and no signal is sent.
    if (was != isPressed())
        Q_EMIT pressedChanged();
}

void ClickArea::setSpacePressed(bool pressed)
{
    if (pressed == m_spacePressed)
        return;
    const bool was = isPressed();
    m_spacePressed = pressed;
    if (was != isPressed())
        Q_EMIT pressedChanged();
}

void ClickArea::setVisualFocus(bool shown)
{
    if (shown == m_visualFocus)
        return;
    m_visualFocus = shown;
    Q_EMIT visualFocusChanged();
}
