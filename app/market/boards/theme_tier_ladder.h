#pragma once
// One theme's tier ladder of a trading day (app/market/theme/tier-ladder): the leaders, the
// followers and the volume leaders, as the server sorts them, with the theme's figures; and what
// the theme tier panel and the theme tier matrix derive from it alike.
#include "base/json_fwd.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavo {

struct ThemeTierStock {
    QString code; // as the server sends it, maybe with an exchange suffix
    QString name;
    int limitTimes = 0; // consecutive limit-up boards; 0 when not at the limit
    QString firstTime;
    double fdAmount = 0;
    double price = 0;
    double pctChg = 0;
    double amount = 0;
    double turnoverRate = 0;
    QString reason;

    static ThemeTierStock fromJson(const Json& value);
    // The ten keys in their order.
    Json toJson() const;
    // The code without anything from its first ".".
    QString bareCode() const;
    // The reason, else "核心成分股" below one board, else the boards and "连板".
    QString label() const;
    bool operator==(const ThemeTierStock&) const = default;
};

struct ThemeTierLadder {
    QString themeSymbol;
    QString themeName;
    int limitUpCount = 0;
    int maxHeight = 0;
    double totalAmount = 0;
    QList<ThemeTierStock> leadingStocks;
    QList<ThemeTierStock> followingStocks;
    QList<ThemeTierStock> volumeLeaders;

    static ThemeTierLadder fromJson(const Json& value);
    bool operator==(const ThemeTierLadder&) const = default;

    bool hasLimitUps() const { return limitUpCount >= 1; }
    bool isEmpty() const { return leadingStocks.isEmpty() && followingStocks.isEmpty() && volumeLeaders.isEmpty(); }
    // Whether a following stock stands at the limit.
    bool followersAtLimit() const;
};

// From 1e8: 亿 with one decimal; from 1e4: 万 with none; else the whole number (so negative
// values print in full).
QString formatTierAmount(double value);

// The panel's walk: leaders, followers, volume leaders, each bare code once where it first
// stands; a later leader with the same bare code takes the earlier one's record in its place.
QList<ThemeTierStock> themePanelWalkList(const ThemeTierLadder& ladder);
// The matrix's walk: the three lists joined, repeats kept.
QList<ThemeTierStock> themeMatrixWalkList(const ThemeTierLadder& ladder);
// The first position of that bare code in a walk, else 0.
int themeWalkStart(const QList<ThemeTierStock>& walk, const QString& bareCode);

// The panel's query: both theme keys always, the date when given and not empty.
Json themePanelQuery(const QString& symbol, const QString& name, const std::optional<QString>& date);
// The matrix's query: each key only when not empty; an empty object when none.
Json themeMatrixQuery(const QString& symbol, const QString& name, const std::optional<QString>& date);

} // namespace tavo
