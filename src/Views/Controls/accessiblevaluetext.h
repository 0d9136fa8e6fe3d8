#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

// What an item announces as its value when Qt Quick gives it none or only a number: the icon size slider's "95%", or
// a check box row's "已勾选". Set `AccessibleValueText.text` on the item and its accessible interface carries that
// text as its value. Otherwise the interface answers as the item's own would: the role, name and description given
// through `Accessible` (a slider when no role is given); for a slider its number, range and step for the value
// interface (a new value from there moves the slider as the user would) and increase and decrease actions; for a
// check box its checked state and the toggle and press actions, handed to the item's `Accessible.onToggleAction`
// and `Accessible.onPressAction`; its geometry, state and place in the window's tree.
// Main thread; one attached object per item, owned by it.
class AccessibleValueText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an attached property of items")
    QML_ATTACHED(AccessibleValueText)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit AccessibleValueText(QObject *item);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);

    // The attached object of `object`, if it has one (none is made).
    [[nodiscard]] static AccessibleValueText *of(QObject *object);
    [[nodiscard]] static AccessibleValueText *qmlAttachedProperties(QObject *item);

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};
