/*
 * Puts a confirmation in front of logout and account deletion, and creates and presents the
 * security e-mail and password dialogs. A confirmed logout goes straight to AuthService, while a
 * confirmed deletion first posts to the server and ends the local session only after the request
 * succeeded. The two show functions hand the presented dialog back to the caller.
 */
#include "account/ui/account_dialogs.h"

#include "account/auth_service.h"
#include "account/ui/password_dialog.h"
#include "account/ui/security_email_dialog.h"
#include "base/ui_presenter.h"
#include "net/api_client.h"
#include "platform/logger.h"
#include "widgets/ui/confirm_dialog.h"

namespace tavo {

void confirmLogout(QWidget* context)
{
    ConfirmDialogOptions o;
    o.title = QStringLiteral("确认退出");
    o.content = QStringLiteral("您确定要退出当前账号吗？");
    o.confirmLabel = QStringLiteral("确定");
    o.danger = true;
    // The answer is optional: value_or(false) makes a dialog that ends without an answer count as
    // a refusal.
    showConfirmDialog(context, o, [](std::optional<bool> confirmed) {
        if (confirmed.value_or(false))
            AuthService::logout();
    });
}

void confirmDeleteAccount(QWidget* context)
{
    ConfirmDialogOptions o;
    o.title = QStringLiteral("确认删除账号");
    o.content = QStringLiteral("删除账号将永久清除您的所有云端数据（包含自选股、提醒、自定义策略等）且无法恢复。您确定要删除此账号吗？");
    o.confirmLabel = QStringLiteral("确认删除");
    o.danger = true;
    o.confirmPhrase = QStringLiteral("确认删除");
    showConfirmDialog(context, o, [](std::optional<bool> confirmed) {
        if (!confirmed.value_or(false))
            return;
        // Shared by two callbacks that can outlive this lambda: onSuccess sets it and onFinished
        // reads it. A failed request leaves it false, so the user stays signed in to the account
        // that still exists.
        auto deleted = std::make_shared<bool>(false);
        ApiRequestOptions r;
        r.loadingText = QStringLiteral("正在删除账号...");
        r.expect = ApiExpect::Nothing;
        r.onSuccess = [deleted](const Json&) { *deleted = true; };
        r.onError = [](const ApiError& e) {
            Log::error(QStringLiteral("Auth"), QStringLiteral("删除账号失败: [%1] %2").arg(e.code).arg(e.localizedMessage()));
        };
        r.onFinished = [deleted] {
            if (*deleted)
                AuthService::logoutDeletedAccount();
        };
        ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/user/delete"), std::move(r));
    });
}

SecurityEmailDialog* showSecurityEmailDialog(QWidget* context, std::function<void()> onBound)
{
    auto* dialog = new SecurityEmailDialog(context, std::move(onBound));
    dialog->present();
    return dialog;
}

PasswordDialog* showPasswordDialog(QWidget* context)
{
    auto* dialog = new PasswordDialog(context);
    dialog->present();
    return dialog;
}

} // namespace tavo
