#pragma once

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QtQml/qqml.h>

class Preferences;

// The program's one look: its fixed colours (the brand, danger and success colours, the greys that stand for the
// desktop's label, separator and background colours, and those of the views' own surfaces), its font family, the
// colour rules of the add tile, and the appearance rule. The look is always light. Every value is a constant; QML
// reads them through the singleton, one per engine, which only forwards to the static members. applyAppAppearance
// runs on the main thread.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor brandStart READ brandStart CONSTANT)
    Q_PROPERTY(QColor brandEnd READ brandEnd CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor tertiaryLabel READ tertiaryLabel CONSTANT)
    Q_PROPERTY(QColor quaternaryLabel READ quaternaryLabel CONSTANT)
    Q_PROPERTY(QColor separator READ separator CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor windowBackground READ windowBackground CONSTANT)
    Q_PROPERTY(QColor textBackground READ textBackground CONSTANT)
    Q_PROPERTY(QColor thickMaterial READ thickMaterial CONSTANT)
    Q_PROPERTY(QColor pinMark READ pinMark CONSTANT)
    Q_PROPERTY(QColor gridBackground READ gridBackground CONSTANT)
    Q_PROPERTY(QColor capsuleFill READ capsuleFill CONSTANT)
    Q_PROPERTY(QColor hint READ hint CONSTANT)
    Q_PROPERTY(QColor statusHover READ statusHover CONSTANT)
    Q_PROPERTY(QColor iconPlaceholder READ iconPlaceholder CONSTANT)
    Q_PROPERTY(QColor pageDot READ pageDot CONSTANT)
    Q_PROPERTY(QColor pageDotCurrent READ pageDotCurrent CONSTANT)
    Q_PROPERTY(QColor scrollKnob READ scrollKnob CONSTANT)
    Q_PROPERTY(QColor darkText READ darkText CONSTANT)
    Q_PROPERTY(QColor messageText READ messageText CONSTANT)
    Q_PROPERTY(QColor floatingBorder READ floatingBorder CONSTANT)
    Q_PROPERTY(QColor shade READ shade CONSTANT)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor sheetScrim READ sheetScrim CONSTANT)
    Q_PROPERTY(QColor promptScrim READ promptScrim CONSTANT)
    Q_PROPERTY(QColor insetFill READ insetFill CONSTANT)
    Q_PROPERTY(QColor rowHover READ rowHover CONSTANT)
    Q_PROPERTY(QColor menuBackground READ menuBackground CONSTANT)
    Q_PROPERTY(QColor menuBorder READ menuBorder CONSTANT)
    Q_PROPERTY(QColor popupBorder READ popupBorder CONSTANT)
    Q_PROPERTY(QColor buttonBorder READ buttonBorder CONSTANT)
    Q_PROPERTY(QColor buttonPressed READ buttonPressed CONSTANT)
    Q_PROPERTY(QColor checkBoxBorder READ checkBoxBorder CONSTANT)
    Q_PROPERTY(QColor switchTrackOff READ switchTrackOff CONSTANT)
    Q_PROPERTY(QColor switchKnobBorder READ switchKnobBorder CONSTANT)
    Q_PROPERTY(QColor sliderKnobPressed READ sliderKnobPressed CONSTANT)
    Q_PROPERTY(QColor segmentedTrack READ segmentedTrack CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
public:
    using QObject::QObject;

    // The key under which the user's choice to follow the desktop's light or dark appearance is kept.
    static inline const QString appearanceFollowsSystemKey = QStringLiteral("appearanceFollowsSystem");

    [[nodiscard]] static QColor brandStart() { return QColor(91, 108, 255); }
    [[nodiscard]] static QColor brandEnd() { return QColor(122, 92, 255); }
    // Exactly two stops, brandStart then brandEnd; the gradient runs from the top-left to the bottom-right corner
    // of whatever it fills.
    [[nodiscard]] static QGradientStops brandGradientStops();
    [[nodiscard]] static QLinearGradient brandGradient();
    [[nodiscard]] static QColor danger() { return QColor(255, 59, 48); }
    [[nodiscard]] static QColor success() { return QColor(52, 199, 89); }

    // Fixed stand-ins for the colours a desktop would give.
    [[nodiscard]] static QColor primary() { return QColor::fromRgbF(0, 0, 0, 0.85f); }
    [[nodiscard]] static QColor secondary() { return QColor(146, 146, 146); }
    [[nodiscard]] static QColor tertiaryLabel() { return QColor::fromRgbF(0, 0, 0, 0.26f); }
    [[nodiscard]] static QColor quaternaryLabel() { return QColor::fromRgbF(0, 0, 0, 0.10f); }
    [[nodiscard]] static QColor separator() { return QColor::fromRgbF(0, 0, 0, 0.10f); }
    [[nodiscard]] static QColor accent() { return QColor(0, 122, 255); }
    [[nodiscard]] static QColor windowBackground() { return QColor(236, 236, 236); }
    [[nodiscard]] static QColor textBackground() { return QColor(255, 255, 255); }
    [[nodiscard]] static QColor thickMaterial() { return QColor::fromRgbF(1, 1, 1, 0.9f); }
    // The pin glyph after a pinned app's name.
    [[nodiscard]] static QColor pinMark() { return QColor(185, 185, 190); }

    // The main window: the grid's background, the search field's and the layout switch's capsule, the grey of hints
    // and of a resting chevron, the hover of the supervision status entry.
    [[nodiscard]] static QColor gridBackground() { return QColor(247, 247, 247); }
    [[nodiscard]] static QColor capsuleFill() { return QColor(239, 239, 239); }
    [[nodiscard]] static QColor hint() { return QColor(171, 171, 171); }
    [[nodiscard]] static QColor statusHover() { return QColor::fromRgbF(0, 0, 0, 0.06f); }
    // The grid: an icon not loaded yet, the page dots, the vertical grid's scrollbar knob.
    [[nodiscard]] static QColor iconPlaceholder() { return QColor::fromRgbF(0.92f, 0.92f, 0.92f); }
    [[nodiscard]] static QColor pageDot() { return QColor::fromRgbF(0.78f, 0.78f, 0.78f); }
    [[nodiscard]] static QColor pageDotCurrent() { return QColor::fromRgbF(0.2f, 0.2f, 0.2f); }
    [[nodiscard]] static QColor scrollKnob() { return QColor::fromRgbF(0.85f, 0.85f, 0.85f); }
    // The toast's message and the error window's title; the error window's message.
    [[nodiscard]] static QColor darkText() { return QColor(28, 28, 30); }
    [[nodiscard]] static QColor messageText() { return QColor(60, 60, 67); }
    // The faint outline of the floating panels.
    [[nodiscard]] static QColor floatingBorder() { return QColor::fromRgbF(0, 0, 0, 0.08f); }

    // Shadows, and outlines whose opacity varies, are this at an opacity.
    [[nodiscard]] static QColor shade() { return QColor(0, 0, 0); }
    // The thin outline of sheets and cards, of a selected segment and of a row switch's knob.
    [[nodiscard]] static QColor hairline() { return QColor::fromRgbF(0, 0, 0, 0.12f); }
    // Sheets: their background and the scrim under them; the blocked-launch prompt's scrim (drawn at an opacity).
    [[nodiscard]] static QColor sheetScrim() { return QColor::fromRgbF(0, 0, 0, 0.5f); }
    [[nodiscard]] static QColor promptScrim() { return QColor(16, 20, 30); }
    // A field or box set into a card; the hover of an option row of the prompt.
    [[nodiscard]] static QColor insetFill() { return QColor::fromRgbF(0, 0, 0, 0.05f); }
    [[nodiscard]] static QColor rowHover() { return QColor::fromRgbF(0, 0, 0, 0.07f); }
    // Context menus and the popups of the editors' fields.
    [[nodiscard]] static QColor menuBackground()
    {
        return QColor::fromRgbF(246 / 255.0f, 246 / 255.0f, 246 / 255.0f, 0.98f);
    }
    [[nodiscard]] static QColor menuBorder() { return QColor::fromRgbF(0, 0, 0, 0.18f); }
    [[nodiscard]] static QColor popupBorder() { return QColor::fromRgbF(0, 0, 0, 0.16f); }
    // The controls: the naming sheet's plain button, the check box, the switch, the icon size slider's knob and the
    // segmented picker.
    [[nodiscard]] static QColor buttonBorder() { return QColor::fromRgbF(0, 0, 0, 0.2f); }
    [[nodiscard]] static QColor buttonPressed() { return QColor::fromRgbF(0.9f, 0.9f, 0.9f); }
    [[nodiscard]] static QColor checkBoxBorder() { return QColor::fromRgbF(0, 0, 0, 0.25f); }
    [[nodiscard]] static QColor switchTrackOff() { return QColor::fromRgbF(0, 0, 0, 0.12f); }
    [[nodiscard]] static QColor switchKnobBorder() { return QColor::fromRgbF(0, 0, 0, 0.15f); }
    [[nodiscard]] static QColor sliderKnobPressed() { return QColor::fromRgbF(0.94f, 0.94f, 0.94f); }
    [[nodiscard]] static QColor segmentedTrack() { return QColor::fromRgbF(0, 0, 0, 0.07f); }

    // The desktop's sans; Chinese falls back to WenQuanYi Micro Hei through fontconfig.
    [[nodiscard]] static QString fontFamily() { return QStringLiteral("DejaVu Sans"); }

    // `color` with its opacity multiplied by `opacity`, as a colour "at" an opacity is drawn.
    [[nodiscard]] Q_INVOKABLE static QColor withOpacity(const QColor &color, double opacity);

    // The outline, the plus sign and the fill of the grid's tile that adds apps to a group.
    [[nodiscard]] Q_INVOKABLE static QColor addTileStroke(bool hovering);
    [[nodiscard]] Q_INVOKABLE static QColor addTilePlus(bool hovering);
    [[nodiscard]] Q_INVOKABLE static QColor addTileFill(bool hovering);

    // The palette every window starts from: the light look.
    [[nodiscard]] static QPalette lightPalette();

    // The program always looks light: whether or not it is asked to follow the desktop, it sets the light palette and
    // the program's font on the application.
    static void applyAppAppearance(bool followsSystem);
    // The same with the stored choice.
    static void applyAppAppearance(const Preferences &preferences);
    // The stored choice: a stored Boolean as it is; nothing, or a value of another type, means true.
    [[nodiscard]] static bool followsSystemPreference(const Preferences &preferences);
};
