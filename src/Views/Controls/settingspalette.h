#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqml.h>

// The background, card and button colours of sheets, as the singleton QML reads them. Main thread.
class SettingsPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor button READ button CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] static QColor background() { return QColor(0xF2, 0xF2, 0xF4); }
    [[nodiscard]] static QColor surface() { return QColor(0xFF, 0xFF, 0xFF); }
    [[nodiscard]] static QColor button() { return QColor(0xF1, 0xF2, 0xF4); }
};
