/*
 * Answers the notification guide banner: both answers ask the window to dismiss it, and
 * openSettings then opens notification settings through SettingsActions.
 */
#include "notificationguidemodel.h"

#include "appstate.h"
#include "settingsactions.h"

NotificationGuideModel::NotificationGuideModel(AppState &state, SystemSettings &settings, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
{
}

void NotificationGuideModel::openSettings()
{
    Q_EMIT dismissRequested();
    SettingsActions::openNotificationSettings(m_settings, m_state.toast());
}

void NotificationGuideModel::close()
{
    Q_EMIT dismissRequested();
}
