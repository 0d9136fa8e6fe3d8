/*
 * Tries the notification settings, then the settings program, and toasts only when neither starts.
 */
#include "settingsactions.h"

#include "floatingtoastcontroller.h"
#include "systemsettings.h"

void SettingsActions::openNotificationSettings(SystemSettings &settings, FloatingToastController &toast)
{
    if (settings.openNotificationSettings() == OpenResult::started)
        return;
    if (settings.openSettings() == OpenResult::started)
        return;
    toast.show(QString::fromUtf16(notificationSettingsRefusedText));
}
