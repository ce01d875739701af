#pragma once
// The account actions other screens start (the settings page's security rows, the account
// centre): logout and account deletion with their confirmations, and the security e-mail and
// password dialogs.
#include <functional>

class QWidget;

namespace tavo {

class PasswordDialog;
class SecurityEmailDialog;

// "确认退出": on confirmation AuthService::logout.
void confirmLogout(QWidget* context);
// "确认删除账号", confirmed by typing "确认删除": POST app/user/delete, then logout on success.
void confirmDeleteAccount(QWidget* context);

// onBound runs once a bind succeeded and the dialog closed.
SecurityEmailDialog* showSecurityEmailDialog(QWidget* context, std::function<void()> onBound = {});
PasswordDialog* showPasswordDialog(QWidget* context);

} // namespace tavo
