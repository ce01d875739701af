/*
 * Connects the desktop update check to the UI through two handlers that must be installed before a
 * check can use them. A found build opens a confirmation, whose callback hands the download page
 * URL to the updater and shows a toast if that returns false.
 */
#include "shell/ui/update_offer_dialog.h"

#include "widgets/ui/confirm_dialog.h"
#include "base/ui_presenter.h"
#include "platform/updater.h"
#include "shell/app_navigator.h"
#include "shell/desktop_update_check.h"
#include "widgets/ui/snack_bar.h"
#include "text/localization.h"
#include "config/site_settings.h"

#include <QWidget>

namespace tavo {

ConfirmDialog* offerUpdateWithDialog(const QString& build, QWidget* context)
{
    if (!context)
        context = qobject_cast<QWidget*>(AppNavigator::instance().currentContext());
    ConfirmDialogOptions options;
    options.title = QStringLiteral("发现新版本");
    options.content = QStringLiteral("新版本（Build %1）已发布，是否前往官网下载？").arg(build);
    options.confirmLabel = QStringLiteral("前往下载");
    options.cancelLabel = QStringLiteral("稍后");
    return showConfirmDialog(context, options, [](std::optional<bool> confirmed) {
        // An empty result, meaning no answer was given, counts as a refusal.
        if (!confirmed.value_or(false))
            return;
        if (!Updater::current().offerUpdate(SiteSettings::current().downloadPageUrl()))
            showToast(ToastKind::Info, localizeText(QStringLiteral("无法打开浏览器，请直接复制官网链接")));
    });
}

void installUpdateOfferDialog()
{
    // No context is passed, so the parent is looked up when the offer appears, not at
    // installation.
    DesktopUpdateCheck::setOfferHandler([](const QString& build) { offerUpdateWithDialog(build); });
    DesktopUpdateCheck::setLatestNotice([](QObject* context, const QString& text) {
        SnackBar::showOver(qobject_cast<QWidget*>(context), text);
    });
}

} // namespace tavo
