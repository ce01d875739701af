#pragma once
// The account actions other screens start (the settings page's security rows): logout and account
// deletion with their confirmations, and the security e-mail and password dialogs. The two
// dialogs are registration points; until the account dialogs are registered a short notice
// stands in for them.
#include <functional>

class QWidget;

namespace tavo {

// "确认退出": on confirmation AuthService::logout.
void confirmLogout(QWidget* context);
// "确认删除账号": on confirmation POST app/user/delete, then logout on success.
void confirmDeleteAccount(QWidget* context);

using AccountDialogOpener = std::function<void(QWidget* context)>;
void setSecurityEmailDialogOpener(AccountDialogOpener opener);
void setPasswordDialogOpener(AccountDialogOpener opener);
void showSecurityEmailDialog(QWidget* context);
void showPasswordDialog(QWidget* context);

} // namespace tavo
