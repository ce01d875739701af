#pragma once
// What the limit-up board derives from a stock's reason texts: the short label of its theme cell,
// the full text of its reason block, the theme chips, and the display items of a reason text.
#include "market/overview/limit_pool.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavo {

// The first non-empty of reason_jygs, reason_kpl, reason_xgb, reason; empty when all are.
QString fullReasonText(const LimitUpStock& stock);
// reason, else reason_kpl, else reason_xgb: the first two "+" parts, at most 10 characters (9 and
// "..." beyond); "超短连板" when there is none.
QString shortReasonLabel(const LimitUpStock& stock);
// The stock's themes, else up to three chips cut from the head of its reason.
QList<ThemeChip> themeChipsOf(const LimitUpStock& stock);
// Lines, numbered items, "+"/";" parts or short comma phrases; else the whole trimmed text.
QStringList splitReasonItems(const QString& text);
// At most 16 characters, without "。", "：" or ":".
bool isShortPhrase(const QString& text);

} // namespace tavo
