#pragma once
// The bars of a period and the indicator block ("ti") computed from them: one computation that
// both app/day/his and the strategy rules of strategy/test read. The columns keep full precision:
// rules compare them as they are, and only the block app/day/his shows is rounded.
#include <nlohmann/json.hpp>

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <vector>

namespace tavo::dev {

struct DevDailyBar;

// One bar of the period asked for (a day, a week or a month of days).
struct DevBar {
    QDate date;
    double open = 0, high = 0, low = 0, close = 0, prevClose = 0;
    double volume = 0, amount = 0, turnover = 0, marketCap = 0;
    bool limitUp = false, limitDown = false; // of the period's last day
};

// klt "102" weeks, "103" months, anything else days. A period's bar carries its last trading day.
QList<DevBar> aggregateDevBars(const QList<DevDailyBar>& days, const QString& klt);

// The active-market-value series on one day.
struct DevAmvPoint {
    double pct = 0;
    double pct2 = 0;
    int hit = 0;
};

// The values of the block, in the order its keys are written.
enum class DevBlockField {
    Inc, Vi, Dif, Dea, Mcd, R1, K, D, J, Zl, Zxl, Zxs, Zsp, Zlp, Zsa, Zla, Zsh, Zlh, Dvc, Dvh, Yds, Yvr, Dzh,
    Tag, Jsd, Vl, Jl, Zxt, Zxh, Zth, Amvp, Amvp2, Amvh, Fvd, M5, M10, M20, M30, M60, M90, M120, M250, Amp,
    E12, E26, Zs, Vm5, V10, Vlc,
    Count
};

// Every bar's block values at full precision, one column per value, oldest first.
struct DevIndicatorTable {
    std::array<std::vector<double>, std::size_t(DevBlockField::Count)> columns;

    const std::vector<double>& operator[](DevBlockField f) const { return columns[std::size_t(f)]; }
    std::vector<double>& operator[](DevBlockField f) { return columns[std::size_t(f)]; }
    int size() const { return int(columns[0].size()); }
    // Bar i's block as app/day/his shows it: every key, rounded for display, in its JSON kind.
    nlohmann::ordered_json block(int i) const;
};

// amv is keyed by julian day.
DevIndicatorTable devIndicatorTable(const QList<DevBar>& bars, const QHash<qint64, DevAmvPoint>& amv);

} // namespace tavo::dev
