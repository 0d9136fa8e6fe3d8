#pragma once

class FloatingToastController;
class SystemSettings;

namespace SettingsActions {

// What the toast says when neither the notification settings nor the settings program could be opened.
inline constexpr const char16_t *notificationSettingsRefusedText = u"未能打开通知设置，请在桌面设置中开启";

// The desktop's notification settings; when they cannot be opened, its settings program; when that cannot be
// opened either, the toast says so. The settings sheet's "打开通知" and the banner's "去开启" alike.
void openNotificationSettings(SystemSettings &settings, FloatingToastController &toast);

} // namespace SettingsActions
