/*
 * Backs the quit tab, merging the panel's quit plans and the running timed sessions into one list
 * model with a caption row between them. Session rows are rebuilt on each session change and on a
 * 30-second tick so the remaining time moves; plan rows are rebuilt on store, state and panel
 * refresh notices, and only when a panel is given. Writes save the main context, publish the store
 * change and call the reschedulePlans hook. Clicks name rows by index into the snapshots the last
 * rebuild kept, m_shownPlans and m_sessionRows.
 */
#include "quittabmodel.h"

#include "appstate.h"
#include "blockevaluation.h"
#include "clock.h"
#include "focussessionmanager.h"
#include "planpause.h"
#include "quitplan.h"
#include "schedulecalendar.h"
#include "scheduletext.h"
#include "storecontext.h"
#include "timerpanelcontent.h"


QuitTabModel::QuitTabModel(AppState &state, SupervisionWriteHooks hooks, SupervisionPanelModel *panel,
                           QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_hooks(std::move(hooks))
    , m_panel(panel)
    , m_planRows(this)
    , m_list(this)
    , m_deleteClicks(state.seams().clock)
{
    connect(&m_state.sessionManager(), &FocusSessionManager::sessionsChanged, this, &QuitTabModel::rebuildSessions);
    // The tick runs even without session changes so the countdown text refreshes; rebuildSessions
    // emits nothing when the rows come out equal.
    m_tick = m_state.seams().timers.startRepeating(30s, [this] { rebuildSessions(); });
    rebuildSessions();
    // Without a panel no plan is ever listed and the plan clicks return early or do nothing.
    if (m_panel) {
        connect(&m_state.container().mainContext(), &StoreContext::changed, this, &QuitTabModel::rebuildPlans);
        connect(&m_state, &AppState::changed, this, &QuitTabModel::rebuildPlans);
        connect(m_panel, &SupervisionPanelModel::toggleRefreshChanged, this, &QuitTabModel::rebuildPlans);
        rebuildPlans();
    }
}

QuitPlan *QuitTabModel::addPlan()
{
    StoreContext &context = m_state.container().mainContext();
    QuitPlan *plan = context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList(), 1380,
                                                               QList<int>{1, 2, 3, 4, 5, 6, 7},
                                                               QuitPlanBlockMode::none, 60, 420, true));
    // The save's result is discarded, so the inserted plan is returned even when saving fails.
    std::ignore = context.save();
    return plan;
}

void QuitTabModel::enablePlan(QuitPlan &plan)
{
    // Enabling also lifts any pause, so switchIsOn reads true at once.
    plan.setPausedUntil(std::nullopt);
    plan.setIsEnabled(true);
    std::ignore = m_state.container().mainContext().save();
    m_state.publishStoreChange();
    if (m_hooks.reschedulePlans)
        m_hooks.reschedulePlans();
}

std::optional<Instant> QuitTabModel::beginTurnOff(QuitPlan &plan)
{
    // Only computes the pause end for the plan as it stands; the plan itself is not changed here.
    const auto end = PlanPause::pauseEnd(BlockEvaluation::snapshot(plan), m_state.seams().clock.now(),
                                         ScheduleCalendar::system());
    if (m_hooks.reschedulePlans)
        m_hooks.reschedulePlans();
    return end;
}

void QuitTabModel::deletePlan(QuitPlan &plan)
{
    StoreContext &context = m_state.container().mainContext();
    context.remove(&plan);
    std::ignore = context.save();
    m_state.publishStoreChange();
    if (m_hooks.reschedulePlans)
        m_hooks.reschedulePlans();
}

bool QuitTabModel::switchIsOn(const QuitPlan &plan, Instant now)
{
    // Enabled but paused until 08:00 is off at 07:59 and on again at 08:00, since the comparison
    // is strict.
    return plan.isEnabled() && !(plan.pausedUntil() && now < *plan.pausedUntil());
}

QString QuitTabModel::scheduleLine(const QuitPlan &plan)
{
    const int m = plan.quitMinute();
    // Minutes of the day as HH:MM, e.g. 545 → 09:05.
    return ScheduleText::weekdays(plan.weekdays()) + QLatin1Char(' ')
        + QString::asprintf("%02d:%02d", m / 60, m % 60) + QStringLiteral(" 退出");
}

QList<QuitTabModel::SessionRow> QuitTabModel::sessionRows(const QList<FocusSession> &sessions, Instant at)
{
    QList<SessionRow> rows;
    rows.reserve(sessions.size());
    for (const FocusSession &session : sessions) {
        QString subtitle = QStringLiteral("剩余 ") + TimerPanelContent::format(Instants::seconds(session.deadline - at))
            + QStringLiteral(" · 到点自动退出");
        if (session.blockMinutes)
            subtitle += QStringLiteral("，后续禁启 ") + QString::number(*session.blockMinutes) + QStringLiteral(" 分钟");
        // Titled by the session's task note when it has one, else by its app name.
        rows.append(SessionRow{session.id, session.taskNote.value_or(session.appName), QStringLiteral("运行中"),
                               subtitle});
    }
    return rows;
}

void QuitTabModel::rebuildSessions()
{
    QList<SessionRow> rows = sessionRows(m_state.sessionManager().sessions(), m_state.seams().clock.now());
    if (rows == m_sessionRows)
        return;
    m_sessionRows = std::move(rows);
    Q_EMIT sessionRowsChanged();
    rebuildList();
}

void QuitTabModel::rebuildList()
{
    using Row = SupervisionRowsModel::Row;
    const QList<Row> &plans = m_planRows.rows();
    QList<Row> list;
    list.reserve(plans.size() + m_sessionRows.size() + 1);
    // first and last mark each section's ends, and source is the index within that section's own
    // list, the number planAt and closeSessionAt take back.
    for (int i = 0; i < plans.size(); ++i) {
        Row row = plans.at(i);
        row.kind = QStringLiteral("plan");
        row.source = i;
        row.first = i == 0;
        row.last = i == plans.size() - 1;
        list.append(row);
    }
    // The caption row appears only when sessions exist; it has no source and no key.
    if (!m_sessionRows.isEmpty()) {
        Row caption;
        caption.kind = QStringLiteral("sessionsCaption");
        caption.title = QStringLiteral("运行中的定时退出");
        list.append(caption);
    }
    for (int i = 0; i < m_sessionRows.size(); ++i) {
        const SessionRow &session = m_sessionRows.at(i);
        Row row;
        row.key = session.id.toString(QUuid::WithoutBraces);
        row.title = session.title;
        row.badge = session.badge;
        row.subtitle = session.subtitle;
        row.kind = QStringLiteral("session");
        row.source = i;
        row.first = i == 0;
        row.last = i == m_sessionRows.size() - 1;
        list.append(row);
    }
    m_list.setRows(std::move(list));
}

void QuitTabModel::rebuildPlans()
{
    if (!m_panel)
        return;
    // The pointers are kept so row numbers from the view map to plans as of this rebuild.
    m_shownPlans = m_panel->plans();
    const Instant now = m_state.seams().clock.now();
    QList<SupervisionRowsModel::Row> rows;
    rows.reserve(m_shownPlans.size());
    for (const QuitPlan *plan : std::as_const(m_shownPlans)) {
        SupervisionRowsModel::Row row;
        row.key = plan->storeID().text();
        row.title = m_panel->planTitle(*plan);
        row.badge = SupervisionPanelModel::planBadge(*plan).value_or(QString());
        row.subtitle = m_panel->withPauseSuffix(scheduleLine(*plan), plan->pausedUntil());
        row.switchOn = switchIsOn(*plan, now);
        rows.append(row);
    }
    m_planRows.setRows(std::move(rows));
    rebuildList();
}

QuitPlan *QuitTabModel::planAt(int row) const
{
    // A row outside the snapshot yields null, so a click on a stale row does nothing.
    return row >= 0 && row < m_shownPlans.size() ? m_shownPlans.at(row) : nullptr;
}

void QuitTabModel::addPlanClicked()
{
    QuitPlan *plan = addPlan();
    // Listed at once, behind its editor; the store's own notice comes a turn later.
    rebuildPlans();
    if (m_panel)
        m_panel->editPlan(*plan, true);
}

void QuitTabModel::planSwitchClicked(int row)
{
    QuitPlan *plan = planAt(row);
    if (!plan || !m_panel)
        return;
    // An off switch turns on at once; an on switch does not change the plan here but hands the
    // panel a disable request whose callbacks later pause or switch off.
    if (!switchIsOn(*plan, m_state.seams().clock.now())) {
        enablePlan(*plan);
        rebuildPlans();
        return;
    }
    SupervisionPanelModel::DisableRequest request;
    // The pause is worked out before the scheduler is re-armed, on the plan as it stands.
    request.pauseUntil = PlanPause::pauseEnd(BlockEvaluation::snapshot(*plan), m_state.seams().clock.now(),
                                             ScheduleCalendar::system());
    // Both callbacks hold the raw plan pointer and change only the plan; saving is left to whoever
    // runs them.
    request.setPause = [plan](Instant until) { plan->setPausedUntil(until); };
    request.setOff = [plan] {
        plan->setIsEnabled(false);
        plan->setPausedUntil(std::nullopt);
    };
    m_panel->setDisableRequest(std::move(request));
    if (m_hooks.reschedulePlans)
        m_hooks.reschedulePlans();
}

void QuitTabModel::editPlanAt(int row)
{
    if (QuitPlan *plan = planAt(row); plan && m_panel)
        m_panel->editPlan(*plan, false);
}

void QuitTabModel::deletePlanAt(int row)
{
    if (QuitPlan *plan = planAt(row)) {
        deletePlan(*plan);
        rebuildPlans();
    }
}

void QuitTabModel::deletePlanClicked(int row, QPointF scenePos)
{
    // Unlike deletePlanAt, this deletes only when m_deleteClicks.take accepts the click for the
    // plan's key and scene position.
    if (QuitPlan *plan = planAt(row); plan && m_deleteClicks.take(plan->storeID().text(), scenePos)) {
        deletePlan(*plan);
        rebuildPlans();
    }
}

void QuitTabModel::closeSessionAt(int row)
{
    // The panel performs the close; this only names the session by its id, with its title for
    // display.
    if (!m_panel || row < 0 || row >= m_sessionRows.size())
        return;
    SupervisionPanelModel::CloseTarget target;
    target.kind = SupervisionPanelModel::CloseTarget::Kind::session;
    target.sessionID = m_sessionRows.at(row).id;
    target.sessionTitle = m_sessionRows.at(row).title;
    m_panel->setCloseTarget(target);
}
