#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqml.h>

// The one click target every clickable custom element is built on: tiles, tabs and their menus, the top bar's and
// the footer's buttons, page dots, list rows, fields, prompt options, scrims. It is an item that takes the press it
// accepts (an exclusive grab), so neither what lies under it nor what lies under the sheet, card or menu it sits in
// sees that press; a pointer handler would only watch it (a passive grab) and let the item beneath act as well. A
// press of an accepted button released inside is one click, however long it was held; a release outside, or a press
// that a drag takes over, is none. With activeFocusOnTab set it is reached by Tab, reports keyboard focus
// (`visualFocus`, for the owner's focus ring) and Space clicks it, as Qt Quick Controls buttons do.
// Made by QML; main thread.
class ClickArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Qt::MouseButtons acceptedButtons READ acceptedButtons WRITE setAcceptedButtons NOTIFY
                   acceptedButtonsChanged)
    Q_PROPERTY(bool pressed READ isPressed NOTIFY pressedChanged)
    Q_PROPERTY(bool visualFocus READ visualFocus NOTIFY visualFocusChanged)
public:
    explicit ClickArea(QQuickItem *parent = nullptr);

    [[nodiscard]] Qt::MouseButtons acceptedButtons() const { return acceptedMouseButtons(); }
    void setAcceptedButtons(Qt::MouseButtons buttons);
    [[nodiscard]] bool isPressed() const { return m_pressedButton != Qt::NoButton || m_spacePressed; }
    [[nodiscard]] bool visualFocus() const { return m_visualFocus; }

    // Whether a release ends a click: the pressed button comes up inside the item. The time it was held plays no part.
    [[nodiscard]] static bool isClick(Qt::MouseButton pressed, Qt::MouseButton released, bool inside);
    // Whether focus gained for this reason is shown: only when the keyboard moved it.
    [[nodiscard]] static bool showsFocus(Qt::FocusReason reason);

Q_SIGNALS:
    // `position` in the item's own coordinates (its centre for Space).
    void clicked(int button, QPointF position);
    void acceptedButtonsChanged();
    void pressedChanged();
    void visualFocusChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void setPressedButton(Qt::MouseButton button);
    void setSpacePressed(bool pressed);
    void setVisualFocus(bool shown);

    Qt::MouseButton m_pressedButton = Qt::NoButton;
    bool m_spacePressed = false;
    bool m_visualFocus = false;
};
