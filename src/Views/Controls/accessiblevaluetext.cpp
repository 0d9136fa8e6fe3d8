/*
 * Lets a QML item carry an attached AccessibleValueText whose text assistive technology reads as
 * the item's value. Making the first attached object installs a factory that, for any Quick item
 * with such an object, returns ItemWithValueText. That interface takes role, state, name and
 * description from the item's Accessible attached object, the value text from AccessibleValueText,
 * and range and actions from the item's value, from, to and stepSize properties and its increase
 * and decrease methods. Items whose role is CheckBox offer their checked state and toggle and
 * press actions instead of a value interface. setText() announces changes as value-change events.
 */
#include "accessiblevaluetext.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// A property of the item's `Accessible` attached object, which is one of its children.
QVariant accessibleProperty(const QQuickItem *item, const char *name)
{
    // Matched by class name through inherits(), so no header of that class is needed; an item
    // without an Accessible attached object gives an invalid variant.
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property(name);
    }
    return {};
}

QObject *accessibleAttached(const QQuickItem *item)
{
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

// The item's interface, with the attached text as its value.
class ItemWithValueText : public QAccessibleObject, public QAccessibleValueInterface, public QAccessibleActionInterface
{
public:
    explicit ItemWithValueText(QQuickItem *item)
        : QAccessibleObject(item)
    {
    }

    [[nodiscard]] QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    [[nodiscard]] QWindow *window() const override { return item()->window(); }
    [[nodiscard]] QAccessible::Role role() const override
    {
        // An item with no role set gives an invalid variant, whose toInt() is 0, which is NoRole,
        // so it is reported as a Slider.
        const auto given = QAccessible::Role(accessibleProperty(item(), "role").toInt());
        return given == QAccessible::NoRole ? QAccessible::Slider : given;
    }
    [[nodiscard]] bool isCheckBox() const { return role() == QAccessible::CheckBox; }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.focused = item()->hasActiveFocus();
        s.disabled = !item()->isEnabled();
        s.invisible = !item()->isVisible();
        // Offscreen when the item has no window or its window is hidden.
        s.offscreen = !item()->window() || !item()->window()->isVisible();
        if (isCheckBox()) {
            s.checkable = true;
            s.checked = accessibleProperty(item(), "checked").toBool();
        }
        return s;
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
            // The attached text wins; without it the raw value is read, so 0.5 would be read as
            // "0.5".
            if (const AccessibleValueText *attached = AccessibleValueText::of(item()))
                return attached->text();
            return item()->property("value").toString();
        case QAccessible::Name: return accessibleProperty(item(), "name").toString();
        case QAccessible::Description: return accessibleProperty(item(), "description").toString();
        default: return {};
        }
    }

    [[nodiscard]] QRect rect() const override
    {
        const QQuickWindow *w = item()->window();
        if (!w)
            return {};
        // The item's rectangle is mapped to scene coordinates, then its top-left corner to the
        // screen; the size is kept as it is.
        const QRectF scene = item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
        return QRect(w->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }

    // The nearest accessible item above, or the window at the top, as for every other item of the scene.
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        QQuickWindow *w = item()->window();
        for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem()) {
            // The window's content item stands for the window itself, so the tree joins the window
            // directly above the first accessible ancestor.
            if (w && up == w->contentItem())
                return QAccessible::queryAccessibleInterface(w);
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up))
                return iface;
        }
        return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }
    // Reported as a leaf: any child items are not exposed through this interface.
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // A check box offers no value interface, so tools read its checked state rather than a
        // number.
        if (t == QAccessible::ValueInterface && !isCheckBox())
            return static_cast<QAccessibleValueInterface *>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return QAccessibleObject::interface_cast(t);
    }

    [[nodiscard]] QVariant currentValue() const override { return item()->property("value"); }
    void setCurrentValue(const QVariant &value) override
    {
        item()->setProperty("value", value);
        // moved() follows every change so the owner stores the value, as after a drag.
        moved();
    }
    [[nodiscard]] QVariant maximumValue() const override { return item()->property("to"); }
    [[nodiscard]] QVariant minimumValue() const override { return item()->property("from"); }
    [[nodiscard]] QVariant minimumStepSize() const override { return item()->property("stepSize"); }

    [[nodiscard]] QStringList actionNames() const override
    {
        if (isCheckBox())
            return {toggleAction(), pressAction()};
        return {increaseAction(), decreaseAction()};
    }
    void doAction(const QString &name) override
    {
        // Names this role does not offer are ignored, such as increase on a check box.
        if (!actionNames().contains(name))
            return;
        if (isCheckBox()) {
            // The item's handler of the action does what a click does.
            if (QObject *attached = accessibleAttached(item()))
                QMetaObject::invokeMethod(attached, name == toggleAction() ? "toggleAction" : "pressAction");
            return;
        }
        // The Quick slider's own increase and decrease methods step the value by stepSize.
        QMetaObject::invokeMethod(item(), name == increaseAction() ? "increase" : "decrease");
        moved();
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The slider's owner writes what the user sets when the slider reports a move.
    void moved() const { QMetaObject::invokeMethod(item(), "moved"); }
};

QAccessibleInterface *itemWithValueText(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Returning null for every other object leaves it to the next factory asked.
    if (!item || !AccessibleValueText::of(item))
        return nullptr;
    return new ItemWithValueText(item);
}

} // namespace

AccessibleValueText::AccessibleValueText(QObject *item)
    : QObject(item)
{
    // After Qt Quick's own factory, which is installed when its module loads: the last factory installed is asked
    // first.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(&itemWithValueText);
        return true;
    }();
}

void AccessibleValueText::setText(const QString &text)
{
    // Equal text sends neither the signal nor an accessibility event.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    // A check box tells of its change by its checked state, which Qt Quick announces.
    auto *item = qobject_cast<QQuickItem *>(parent());
    // The event needs a value property; the screen reader then asks text(Value) and hears the
    // attached text.
    if (item && QAccessible::isActive() && item->metaObject()->indexOfProperty("value") >= 0) {
        QAccessibleValueChangeEvent event(item, item->property("value"));
        QAccessible::updateAccessibility(&event);
    }
}

AccessibleValueText *AccessibleValueText::of(QObject *object)
{
    // Passing false means an item without the attached object gets null, and none is made for it.
    return qobject_cast<AccessibleValueText *>(qmlAttachedPropertiesObject<AccessibleValueText>(object, false));
}

AccessibleValueText *AccessibleValueText::qmlAttachedProperties(QObject *item)
{
    // The item becomes the attached object's parent, which setText() uses to find the item to
    // announce.
    return new AccessibleValueText(item);
}
