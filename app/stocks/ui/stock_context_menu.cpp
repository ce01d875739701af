/*
 * Turns each stock menu entry into a QAction whose work is put off to a later pass of the event
 * loop. The named builders only choose icon, colour, label and callback; all of them end in the
 * QIcon overload of buildStockMenuItem, which alone wires the trigger and checks that the screen
 * still exists. Callbacks hold the code, name and other stock data by value, so they act on what
 * was current when the menu was built. Dialogs are reached through StockScreenHooks and watchlist
 * changes through FavoritesService, both looked up when the entry runs.
 */
#include "stocks/ui/stock_context_menu.h"

#include "base/navigation_request_bus.h"
#include "base/toast.h"
#include "charts/ui/chart_export.h"
#include "widgets/ui/material_icon.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "watchlist/favorites_service.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace tavo {

// Reads the leading date first and then requires the whole text to parse, so a good date with junk
// behind it is refused. "2024-03-05 14:30" gives 5 March 2024, "2024-03-05 abc" gives none, and
// "20240305" fails the first pattern and is caught by the eight-character branch.
std::optional<QDate> parseStockMenuDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    // A valid date here means that at least ten characters exist, and the size test comes first,
    // so at(10) is reached only when there is an eleventh character.
    if (d.isValid() && (t.size() == 10 || t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T'))) {
        if (t.size() == 10 || QDateTime::fromString(t, Qt::ISODate).isValid()
            || QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()
            || QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm")).isValid())
            return d;
        return std::nullopt;
    }
    if (t.size() == 8) {
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

QAction* buildStockMenuItem(QWidget* context, QMenu& menu, MaterialIconName icon, const QColor& iconColor,
                            const QString& label, std::function<void()> action, const QString& value)
{
    // Only the icon differs between the overloads; tinting it here leaves a single place where the
    // trigger is wired.
    return buildStockMenuItem(context, menu, materialIcon(icon, iconColor), label, std::move(action), value);
}

QAction* buildStockMenuItem(QWidget* context, QMenu& menu, const QIcon& icon, const QString& label,
                            std::function<void()> action, const QString& value)
{
    // The menu owns the new action, so the returned pointer is valid only as long as the menu or
    // until the action is deleted. The label is localized here, which is why callers pass the raw
    // text; value is stored untranslated and stays the same in every language.
    QAction* entry = menu.addAction(icon, localizeText(label));
    entry->setData(value);
    entry->setEnabled(true);
    // After the menu has gone: a dialog opened from inside its trigger would sit under a closing menu.
    QPointer<QWidget> screen(context);
    // A QPointer is null both for "no screen given" and for "screen destroyed". This flag keeps
    // the two apart: an entry built without a context still runs, while one whose screen has died
    // does nothing.
    const bool hasScreen = context != nullptr;
    // Connection and timer both use qApp as their context, so the queued call does not depend on
    // the menu surviving. The screen is tested inside the timer, as it may be destroyed between
    // the click and the next event loop pass.
    QObject::connect(entry, &QAction::triggered, qApp, [screen, hasScreen, action = std::move(action)] {
        QTimer::singleShot(0, qApp, [screen, hasScreen, action] {
            if (action && (!hasScreen || screen))
                action();
        });
    });
    return entry;
}

QList<QAction*> buildCopyCodeMenuItems(QWidget* context, QMenu& menu, const QString& code)
{
    // The returned list holds exactly one action.
    QAction* copy = buildStockMenuItem(
        context, menu, "content_copy", ThemeTokens::current().text, QStringLiteral("复制代码"),
        [code] { QGuiApplication::clipboard()->setText(code); }, QStringLiteral("复制代码"));
    return {copy};
}

QAction* buildBacktestMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& name)
{
    return buildStockMenuItem(
        context, menu, "psychology", ThemeTokens::current().primary, QStringLiteral("策略回测..."),
        [code, name] { NavigationRequestBus::instance().post(NavigationRequest::make(QStringLiteral("backtest"), code, name)); },
        QStringLiteral("策略回测"));
}

QAction* buildAddToTrackingMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& name,
                                    double presetPrice, const std::optional<QString>& strategySource)
{
    // The callback needs the screen itself as an argument for the dialog, so it keeps its own
    // guarded pointer besides the one in buildStockMenuItem. With a null context the hook receives
    // null.
    QPointer<QWidget> screen(context);
    return buildStockMenuItem(
        context, menu, "track_changes", ThemeTokens::current().success, QStringLiteral("加入模拟跟踪..."),
        [screen, code, name, presetPrice, strategySource] {
            // The hook is read at click time, so it may be installed after the menu was built.
            // While it is empty, choosing the entry has no effect.
            if (const auto& open = StockScreenHooks::instance().showTrackingEditDialog)
                open(screen, code, name, strategySource, presetPrice, std::nullopt, {});
        },
        QStringLiteral("模拟跟踪"));
}

QAction* buildSetAlertMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& name)
{
    QPointer<QWidget> screen(context);
    return buildStockMenuItem(
        context, menu, "notifications_none", ThemeTokens::current().warning, QStringLiteral("提醒"),
        [screen, code, name] {
            if (const auto& open = StockScreenHooks::instance().showReminderEditDialog)
                open(screen, code, name, {});
        },
        QStringLiteral("提醒"));
}

QAction* buildMoveToGroupMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& currentGroup,
                                  std::function<void()> done)
{
    QPointer<QWidget> screen(context);
    return buildStockMenuItem(
        context, menu, "drive_file_move", ThemeTokens::current().text, QStringLiteral("移动到分组..."),
        [screen, code, currentGroup, done] {
            // The dialog takes a list of codes, hence the one-element list. The screen check
            // covers only the start of the action, so done must itself cope with a screen that has
            // gone if it is called later.
            if (const auto& open = StockScreenHooks::instance().showMoveToGroupDialog)
                open(screen, QStringList{code}, currentGroup, done);
        },
        QStringLiteral("移动分组"));
}

QAction* buildExportImageMenuItem(QWidget* context, QMenu& menu, QWidget* boundary, const QDate& date,
                                  std::function<bool()> hasData, const QString& code, const QString& name)
{
    // The boundary is tracked apart from context because it can be destroyed while the screen that
    // opened the menu lives on.
    QPointer<QWidget> target(boundary);
    return buildStockMenuItem(
        context, menu, "save", ThemeTokens::current().text, QStringLiteral("导出图片"),
        [target, date, hasData = std::move(hasData), code, name] {
            // An empty hasData counts as no data. The question is asked on click, since the chart
            // may have changed while the menu was open.
            if (!hasData || !hasData()) {
                showInfoToast(localizeText(QStringLiteral("没有可导出的数据")));
                return;
            }
            // A boundary that has gone is reported by the export itself.
            exportChartPng(target, date, code, name);
        },
        QStringLiteral("保存"));
}

QAction* buildRemoveFromWatchlistMenuItem(QWidget* context, QMenu& menu, const QString& code, std::function<void()> removed)
{
    // As with done in the move entry, removed must not rely on the screen still being there when
    // the service calls it.
    return buildStockMenuItem(
        context, menu, "heart_broken", kStockHeartColor, QStringLiteral("取消自选"),
        [code, removed] { FavoritesService::instance().removeFavorite(code, false, removed); }, QStringLiteral("取消自选"));
}

QAction* buildAddToWatchlistMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& dateText,
                                     const QString& industry, const QString& name, const QString& shape)
{
    return buildStockMenuItem(
        context, menu, "favorite", kStockHeartColor, QStringLiteral("添加自选"),
        [code, dateText, industry, name, shape] {
            FavoriteAddOptions options;
            // The text is parsed when the entry runs, so a malformed date never affects building
            // the menu.
            options.date = parseStockMenuDate(dateText); // none: the service dates it today
            options.showLoading = false;
            options.onSuccess = [](const Json&) {};
            FavoritesService::instance().addFavorite(code, industry, name, shape, std::move(options));
        },
        QStringLiteral("添加自选"));
}

} // namespace tavo
