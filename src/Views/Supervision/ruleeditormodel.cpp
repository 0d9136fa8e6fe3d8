/*
 * Keeps an editable copy of one restriction rule. open loads the record's fields and seeds the day
 * chooser with the minimum and the day; the setters change only the copy and emit edited. The
 * chooser's dayEdited feeds setOnceDay, which pushes the day back into the chooser, and the app
 * picker reads and writes the target through its single-selection callbacks. save writes the copy
 * back, saves the main context, publishes the change, calls rearmGuards and closes; cancel also
 * deletes a rule that was made for this editor.
 */
#include "ruleeditormodel.h"

#include "appgroup.h"
#include "appstate.h"
#include "apptilerules.h"
#include "clock.h"
#include "editorfieldrules.h"
#include "restrictionrule.h"
#include "schedulecalendar.h"
#include "storecontext.h"

#include <QVariantMap>

#include <algorithm>

RuleEditorModel::RuleEditorModel(AppState &state, SupervisionWriteHooks hooks, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_hooks(std::move(hooks))
    , m_appPicker({}, [&state](const AppInfo &app) { return state.alias(app).value_or(app.name); },
                  AppPickerModel::SingleSelection{[this] { return m_targetID; },
                                                  [this](const QString &id) { setTargetID(id); }})
{
    connect(&m_appPicker, &AppPickerModel::picked, this, [this] { setShowAppPicker(false); });
    connect(&m_dayChooser, &DayChooser::dayEdited, this, &RuleEditorModel::setOnceDay);
}

void RuleEditorModel::open(RestrictionRule *rule, bool isNew)
{
    m_rule = rule;
    m_isNew = isNew;
    load();
    Q_EMIT openChanged();
    Q_EMIT edited();
}

void RuleEditorModel::load()
{
    if (!m_rule)
        return;
    const ScheduleCalendar calendar = ScheduleCalendar::system();
    // Today is the local day of the clock's now on the system calendar; it seeds onceDay for rules
    // without a stored day.
    const QDate today = EditorFieldRules::toDate(calendar.localDay(m_state.seams().clock.now()));
    m_kind = m_rule->targetKind();
    m_targetID = m_rule->targetID();
    m_isOnce = m_rule->onceDate().has_value();
    m_storedOnce = m_rule->onceDate();
    m_storedDay.reset();
    // The stored instant and its local day are both kept so save can hand them to dayInstant along
    // with the chosen day.
    if (m_storedOnce)
        m_storedDay = EditorFieldRules::toDate(calendar.localDay(*m_storedOnce));
    m_onceDay = m_storedDay.value_or(today);
    m_minimumDay = EditorFieldRules::minimumDay(today, m_storedDay);
    m_weekdays = sortedUnique(m_rule->weekdays());
    m_startMinute = m_rule->startMinute();
    m_endMinute = m_rule->endMinute();
    m_showAppPicker = false;
    // load emits nothing of its own; open sends openChanged and edited once everything is loaded.
    m_dayChooser.setMinimumDay(m_minimumDay);
    m_dayChooser.setDay(m_onceDay);
}

void RuleEditorModel::chooseKind(int raw)
{
    const auto kind = restrictionTargetFromRaw(raw);
    // An unknown raw value or the kind already chosen changes nothing, so re-picking the same kind
    // keeps the target.
    if (!kind || *kind == m_kind)
        return;
    m_kind = *kind;
    m_targetID.clear();
    Q_EMIT edited();
}

void RuleEditorModel::setTargetID(const QString &id)
{
    if (id == m_targetID)
        return;
    m_targetID = id;
    Q_EMIT edited();
}

void RuleEditorModel::setStartMinute(int minute)
{
    if (minute == m_startMinute)
        return;
    m_startMinute = minute;
    Q_EMIT edited();
}

void RuleEditorModel::setEndMinute(int minute)
{
    if (minute == m_endMinute)
        return;
    m_endMinute = minute;
    Q_EMIT edited();
}

void RuleEditorModel::setIsOnce(bool once)
{
    if (once == m_isOnce)
        return;
    m_isOnce = once;
    Q_EMIT edited();
}

void RuleEditorModel::setOnceDay(QDate day)
{
    // Days before the minimum or invalid are refused. When the call comes from the chooser's
    // dayEdited, its setDay below returns early because it already holds the day.
    if (!day.isValid() || day < m_minimumDay || day == m_onceDay)
        return;
    m_onceDay = day;
    m_dayChooser.setDay(day);
    Q_EMIT edited();
}

void RuleEditorModel::setWeekdays(const QList<int> &days)
{
    // Compared after sorting and removing repeats, so a reordered list equal to the current one
    // emits nothing.
    QList<int> sorted = sortedUnique(days);
    if (sorted == m_weekdays)
        return;
    m_weekdays = std::move(sorted);
    Q_EMIT edited();
}

void RuleEditorModel::setShowAppPicker(bool show)
{
    if (show == m_showAppPicker)
        return;
    if (show) {
        // The apps are read fresh at each opening, and selectionChanged makes the picker read the
        // current target again.
        m_appPicker.setApps(m_state.targetableApps());
        m_appPicker.setSearch({});
        m_appPicker.selectionChanged();
    }
    m_showAppPicker = show;
    Q_EMIT edited();
}

bool RuleEditorModel::isValid() const
{
    // A one-off rule needs no weekdays; a weekly rule needs at least one.
    return !m_targetID.isEmpty() && (m_isOnce || !m_weekdays.isEmpty());
}

std::optional<AppInfo> RuleEditorModel::selectedApp() const
{
    if (m_targetID.isEmpty())
        return std::nullopt;
    // Looked up anew on every call, and selectedAppName, selectedAppIcon and hasSelectedApp each
    // call this.
    const QList<AppInfo> apps = m_state.targetableApps();
    const auto it = std::find_if(apps.cbegin(), apps.cend(),
                                 [this](const AppInfo &app) { return app.bundleID == m_targetID; });
    if (it == apps.cend())
        return std::nullopt;
    return *it;
}

QString RuleEditorModel::selectedAppName() const
{
    const auto app = selectedApp();
    if (!app)
        return {};
    return m_state.alias(*app).value_or(app->name);
}

QString RuleEditorModel::selectedAppIcon() const
{
    const auto app = selectedApp();
    return app ? AppTileRules::iconSource(*app) : QString();
}

QVariantList RuleEditorModel::groupChoices() const
{
    return ::groupChoices(m_state.container().mainContext());
}

void RuleEditorModel::save()
{
    if (!m_rule || !isValid())
        return;
    const ScheduleCalendar calendar = ScheduleCalendar::system();
    m_rule->setTargetKindRaw(rawValue(m_kind));
    m_rule->setTargetID(m_targetID);
    m_rule->setStartMinute(m_startMinute);
    m_rule->setEndMinute(m_endMinute);
    // Weekdays are written even for a one-off rule, and switching off isOnce clears the stored
    // date.
    m_rule->setOnceDate(m_isOnce ? EditorFieldRules::dayInstant(m_onceDay, m_storedDay, m_storedOnce, calendar)
                                 : std::nullopt);
    m_rule->setWeekdays(m_weekdays);
    // The save's result is discarded; the store change is published and the guards re-armed
    // regardless.
    std::ignore = m_state.container().mainContext().save();
    m_state.publishStoreChange();
    if (m_hooks.rearmGuards)
        m_hooks.rearmGuards();
    close();
}

void RuleEditorModel::cancel()
{
    if (!m_rule)
        return;
    // Cancelling a rule made for this editor removes it, so abandoned creation leaves no record.
    if (m_isNew) {
        StoreContext &context = m_state.container().mainContext();
        context.remove(m_rule);
        std::ignore = context.save();
        m_state.publishStoreChange();
        if (m_hooks.rearmGuards)
            m_hooks.rearmGuards();
    }
    close();
}

void RuleEditorModel::close()
{
    // The field copies are left as they are; the next open reloads them.
    m_rule = nullptr;
    m_isNew = false;
    m_showAppPicker = false;
    Q_EMIT openChanged();
}

int RuleEditorModel::groupIndex() const
{
    // −1 when no group entry has the target as its value.
    return groupChoiceIndex(groupChoices(), m_targetID);
}

void RuleEditorModel::chooseGroup(int index)
{
    if (const std::optional<QString> value = groupChoiceValue(groupChoices(), index))
        setTargetID(*value);
}
