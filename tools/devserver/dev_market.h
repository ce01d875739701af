#pragma once
// The development server's market data: limit pool, dragon-tiger list, breadth, money flow by
// theme, sentiment, close review and its calendar, the theme catalogue, constituents and theme
// tiers, all for one trading day (the latest or a past one). Drawn from the same universe and limit
// events as the day bars: a day's limit-up list is the stocks whose bar closed at the limit, at the
// bar's price. Deterministic; answers of a day are kept once built.
#include "tools/devserver/dev_kline.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QHash>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

namespace tavo::dev {

class DevMarket {
public:
    using Json = nlohmann::ordered_json;

    explicit DevMarket(DevKline& kline);

    // The trading day a request is for: `date` as yyyyMMdd or yyyy-MM-dd (a holiday gives the day
    // before it), else the latest trading day on or before today. Nothing for an unreadable date
    // or one after today.
    std::optional<QDate> tradingDayFor(const QString& date, const QDate& today) const;

    Json limitPool(const QDate& day, const QDate& today);
    Json dragonTiger(const QDate& day, const QDate& today);
    // With asOf (a time of a trading session of that day), the day so far; else the whole day.
    Json upDownStats(const QDate& day, const std::optional<QTime>& asOf = std::nullopt);
    Json moneyFlowTimeline(const QDate& day, const std::optional<QTime>& asOf = std::nullopt);
    // The time the latest day's answers stand at, when now lies in the trading hours (09:30 to
    // 11:30 and 13:00 to 15:00; the lunch break keeps 11:30); nothing outside them. The caller
    // checks that now's date is a trading day.
    static std::optional<QTime> intradayAsOf(const QDateTime& now);
    // Minutes of trading from 09:30 up to the time, the lunch break not counted: 0 to 240.
    static int sessionMinute(const QTime& time);
    static constexpr int kSessionMinutes = 240;
    // One market ("sh", "sz", "cy", "kc"): `limit` daily points up to the day, oldest first.
    Json sentiment(const QString& market, int limit, const QDate& day, const QDate& today);
    Json dailyWrap(const QDate& day, const QDate& today, const QString& asked);
    Json wrapCalendar(int limit, const QDate& day);
    // Each board's flow on the latest trading day on or before today (the server's clock).
    Json themeList(const QDate& today);
    // Nothing for an unknown theme.
    std::optional<Json> themeStocks(const QString& symbol, const QDate& day, const QDate& today);
    std::optional<Json> tierLadder(const QString& symbol, const QString& name, const QDate& day, const QDate& today);

    struct Theme {
        QString symbol;
        QString name;
        QString level; // "parent" industry, "child" concept
        QString parentSymbol;
        QStringList members; // stock codes
    };
    const QList<Theme>& themes() const { return m_themes; }

private:
    struct StockDay {
        QString code;
        QString name;
        double close = 0, pct = 0, amount = 0, turnover = 0, marketCap = 0;
        DevDailyBar bar;
        bool known = false;
    };
    StockDay stockDay(const QString& code, const QDate& day, const QDate& today);
    // The change of a stock on a day without its series: its limit event, else a draw around the
    // day's market mood.
    double approxPct(const QString& code, const QDate& day) const;
    double mainNet(const QString& code, const QDate& day) const;
    int score(const QDate& day) const;
    static QString levelOf(int score);
    QStringList conceptsOf(const QString& code) const;
    Json limitUpStock(const StockDay& s, const QString& type, int streak, const QDate& day) const;

    DevKline& m_kline;
    QList<Theme> m_themes;
    QHash<QString, int> m_themeIndex;
    QList<QString> m_stocks; // A shares in code order
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_industry;
    QHash<QString, Json> m_built; // answers by path and day
};

DevMarket& devMarket();

} // namespace tavo::dev
