#include "account/ui/account_dialogs.h"

#include "account/auth_service.h"
#include "base/ui_presenter.h"
#include "net/api_client.h"
#include "platform/logger.h"
#include "widgets/ui/confirm_dialog.h"

namespace tavo {

namespace {
AccountDialogOpener& securityEmailOpener()
{
    static AccountDialogOpener o;
    return o;
}

AccountDialogOpener& passwordOpener()
{
    static AccountDialogOpener o;
    return o;
}

void openOrNotice(const AccountDialogOpener& opener, QWidget* context)
{
    if (opener)
        opener(context);
    else
        showToast(ToastKind::Info, QStringLiteral("该功能即将开放"));
}
} // namespace

void confirmLogout(QWidget* context)
{
    ConfirmDialogOptions o;
    o.title = QStringLiteral("确认退出");
    o.content = QStringLiteral("您确定要退出当前账号吗？");
    o.confirmLabel = QStringLiteral("确定");
    o.danger = true;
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
    showConfirmDialog(context, o, [](std::optional<bool> confirmed) {
        if (!confirmed.value_or(false))
            return;
        auto deleted = std::make_shared<bool>(false);
        ApiRequestOptions r;
        r.loadingText = QStringLiteral("正在删除账号...");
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

void setSecurityEmailDialogOpener(AccountDialogOpener opener) { securityEmailOpener() = std::move(opener); }
void setPasswordDialogOpener(AccountDialogOpener opener) { passwordOpener() = std::move(opener); }
void showSecurityEmailDialog(QWidget* context) { openOrNotice(securityEmailOpener(), context); }
void showPasswordDialog(QWidget* context) { openOrNotice(passwordOpener(), context); }

} // namespace tavo
