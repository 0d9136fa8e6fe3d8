/*
 * Holds the state of one day field and its pop-up calendar. setDay takes the owner's day without
 * reporting it, while choose and chooseKeyboardDay take the user's picks and report accepted ones
 * through dayEdited. The shown month is always stored as the first of a month, and the keyboard
 * day drags it along as it moves. Each change to the day, the minimum or the keyboard day bumps
 * revision, so grid cells bound to it ask again. Grid month indexes are 0-based and become QDate
 * months with +1.
 */
#include "daychooser.h"

#include "editorfieldrules.h"

namespace {

// Maps a day to the first of its month, e.g. 2026-03-17 → 2026-03-01, and an invalid day to an
// invalid date.
QDate firstOf(QDate day)
{
    return day.isValid() ? QDate(day.year(), day.month(), 1) : QDate();
}

} // namespace

void DayChooser::setDay(QDate day)
{
    if (day == m_day)
        return;
    m_day = day;
    Q_EMIT dayChanged();
    bump();
    // Only a field with no shown month yet takes it from the day; later days leave the month the
    // user browsed alone.
    if (!m_shown.isValid())
        setShown(firstOf(day));
}

void DayChooser::setMinimumDay(QDate day)
{
    if (day == m_minimumDay)
        return;
    m_minimumDay = day;
    Q_EMIT minimumDayChanged();
    // canShowPreviousMonth depends on the minimum but notifies through shownMonthChanged, so that
    // signal is sent here too.
    Q_EMIT shownMonthChanged();
    bump();
}

void DayChooser::bump()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

QString DayChooser::text() const
{
    return EditorFieldRules::formatDay(m_day);
}

QString DayChooser::shownMonthTitle() const
{
    if (!m_shown.isValid())
        return {};
    return QStringLiteral("%1年%2月").arg(m_shown.year()).arg(m_shown.month());
}

bool DayChooser::canShowPreviousMonth() const
{
    // Compares month starts: with a minimum of 2026-03-10, a shown 2026-04-01 can go back, a shown
    // 2026-03-01 cannot.
    return m_shown.isValid() && (!m_minimumDay.isValid() || m_shown > firstOf(m_minimumDay));
}

void DayChooser::setShown(QDate firstOfMonth)
{
    if (firstOfMonth == m_shown)
        return;
    m_shown = firstOfMonth;
    Q_EMIT shownMonthChanged();
}

void DayChooser::showDaysMonth()
{
    // Without a day the keyboard starts on the minimum; with neither, the keyboard day and shown
    // month are both invalid and the arrows do nothing.
    m_keyboardDay = m_day.isValid() ? m_day : m_minimumDay;
    setShown(firstOf(m_keyboardDay));
    bump();
}

bool DayChooser::isKeyboardDay(int year, int monthIndex, int day) const
{
    return m_keyboardDay.isValid() && m_keyboardDay == QDate(year, monthIndex + 1, day);
}

void DayChooser::moveKeyboardDay(int days)
{
    if (!m_keyboardDay.isValid())
        return;
    QDate next = m_keyboardDay.addDays(days);
    // Clamped at the minimum, with no upper bound: keyboard 2026-03-12, minimum 2026-03-10, Up
    // (−7) gives 03-05, held to 03-10; pressed again it equals the current day and nothing is
    // emitted.
    if (m_minimumDay.isValid() && next < m_minimumDay)
        next = m_minimumDay;
    if (next == m_keyboardDay)
        return;
    m_keyboardDay = next;
    setShown(firstOf(next));
    bump();
}

bool DayChooser::chooseKeyboardDay()
{
    // month() − 1 turns the date into the grid's 0-based index, which choose turns back with +1.
    return m_keyboardDay.isValid()
           && choose(m_keyboardDay.year(), m_keyboardDay.month() - 1, m_keyboardDay.day());
}

void DayChooser::showPreviousMonth()
{
    if (canShowPreviousMonth())
        setShown(m_shown.addMonths(-1));
}

void DayChooser::showNextMonth()
{
    if (m_shown.isValid())
        setShown(m_shown.addMonths(1));
}

bool DayChooser::isSelectable(int year, int monthIndex, int day) const
{
    const QDate date(year, monthIndex + 1, day);
    // An impossible cell such as 2026-02-30 builds an invalid date and is never selectable; with
    // no minimum every valid date is.
    return date.isValid() && (!m_minimumDay.isValid() || EditorFieldRules::isSelectable(date, m_minimumDay));
}

bool DayChooser::isShownDay(int year, int monthIndex, int day) const
{
    return m_day.isValid() && m_day == QDate(year, monthIndex + 1, day);
}

bool DayChooser::choose(int year, int monthIndex, int day)
{
    if (!isSelectable(year, monthIndex, day))
        return false;
    const QDate date(year, monthIndex + 1, day);
    // Re-picking the current day still returns true, so Return closes the pop-up, but sends no
    // signals.
    if (date != m_day) {
        m_day = date;
        Q_EMIT dayChanged();
        bump();
        Q_EMIT dayEdited(date);
    }
    return true;
}

bool DayChooser::takesKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

DayChooser::KeyAnswer DayChooser::pressKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        moveKeyboardDay(-1);
        return KeyAnswer::Handled;
    case Qt::Key_Right:
        moveKeyboardDay(1);
        return KeyAnswer::Handled;
    case Qt::Key_Up:
        moveKeyboardDay(-7);
        return KeyAnswer::Handled;
    case Qt::Key_Down:
        moveKeyboardDay(7);
        return KeyAnswer::Handled;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Close only when the pick is accepted; with no keyboard day the answer is Handled and the
        // calendar stays open.
        return chooseKeyboardDay() ? KeyAnswer::Close : KeyAnswer::Handled;
    case Qt::Key_Escape:
        return KeyAnswer::Close;
    default:
        return KeyAnswer::Ignored;
    }
}
