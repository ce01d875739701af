#pragma once
// The entries of a stock's right-click menu that every stock list assembles its own menu from:
// copy the code, backtest, add to simulated tracking, set an alert, move to a group, export the
// chart, add to or remove from the watchlist. Each builder appends one entry to the menu (always
// enabled; the value as the action's data, an icon, the label) and returns it. An entry's action
// runs once the menu has closed, and only while the screen it was built for still lives.
#include "widgets/material_icon_name.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QIcon;
class QMenu;
class QWidget;

namespace tavo {

// The colour of the watchlist hearts, in the menu entries and on the action row alike.
inline constexpr QRgb kStockHeartColor = 0xFFFB7185;

QAction* buildStockMenuItem(QWidget* context, QMenu& menu, MaterialIconName icon, const QColor& iconColor,
                            const QString& label, std::function<void()> action, const QString& value);
// The same with an icon of any kind.
QAction* buildStockMenuItem(QWidget* context, QMenu& menu, const QIcon& icon, const QString& label,
                            std::function<void()> action, const QString& value);

// "复制代码": the code to the clipboard, without a toast.
QList<QAction*> buildCopyCodeMenuItems(QWidget* context, QMenu& menu, const QString& code);
// "策略回测...": a navigation request for the backtest page with the stock.
QAction* buildBacktestMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& name);
// "加入模拟跟踪...": the tracking dialog; presetPrice 0 means none.
QAction* buildAddToTrackingMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& name,
                                    double presetPrice = 0, const std::optional<QString>& strategySource = {});
// "提醒": the monitoring-rule dialog of the stock.
QAction* buildSetAlertMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& name);
// "移动到分组...": the move-to-group dialog for this one code; done follows a move.
QAction* buildMoveToGroupMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& currentGroup,
                                  std::function<void()> done);
// "导出图片": the chart inside boundary as a PNG, or "没有可导出的数据" when hasData, asked when the
// entry is chosen, says the chart holds nothing of this stock to export.
QAction* buildExportImageMenuItem(QWidget* context, QMenu& menu, QWidget* boundary, const QDate& date,
                                  std::function<bool()> hasData, const QString& code, const QString& name);
// "取消自选": removes the stock without the loading overlay; removed follows success.
QAction* buildRemoveFromWatchlistMenuItem(QWidget* context, QMenu& menu, const QString& code, std::function<void()> removed);
// "添加自选": adds the stock without the loading overlay, dated by dateText (today when it does
// not read as a date).
QAction* buildAddToWatchlistMenuItem(QWidget* context, QMenu& menu, const QString& code, const QString& dateText,
                                     const QString& industry, const QString& name, const QString& shape);

// "yyyy-MM-dd", optionally followed by a time, or "yyyyMMdd"; none otherwise.
std::optional<QDate> parseStockMenuDate(const QString& text);

} // namespace tavo
