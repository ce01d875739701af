#pragma once
// Generated daily bars for every code of the development server's universe: deterministic
// (seeded by the code), on trading days only, within the daily limits of the code's board, with
// volume, turnover and market cap, and the indicator block computed from the bars. The limit
// events of a day come from a hash of (code, date), so a whole day's limit-up list can be known
// without generating every series.
#include "tools/devserver/dev_indicators.h"

#include <nlohmann/json.hpp>

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tavo::dev {

enum class DevSecurityKind { Stock, Etf, Index };

struct DevDailyBar {
    QDate date;
    double open = 0, high = 0, low = 0, close = 0, prevClose = 0;
    qint64 volume = 0;  // shares
    double amount = 0;  // yuan
    double turnover = 0; // turnover rate, percent
    double marketCap = 0;
    bool limitUp = false;   // closed at the upper limit
    bool limitDown = false; // closed at the lower limit
    bool broken = false;    // touched the upper limit and did not hold it
    QString firstLimitTime; // "HH:mm:ss" of the first touch on limit days
    int openTimes = 0;      // times the limit was opened on limit days
};

struct DevSeries {
    QString code;
    QString name;
    DevSecurityKind kind = DevSecurityKind::Stock;
    double limitPct = 0.10;
    QList<DevDailyBar> bars; // oldest first
    int indexOf(const QDate& date) const; // -1 when no bar on that date
};

// A series in one period with the indicator block of every bar, over its whole history.
struct DevIndicatedBars {
    std::shared_ptr<const DevSeries> series;
    QList<DevBar> bars;      // oldest first; prevClose is the bar before's close
    DevIndicatorTable table; // same length and order
};

class DevKline {
public:
    // Holidays: "MM-dd" / "yyyy-MM-dd" texts.
    explicit DevKline(const QSet<QString>& holidays);

    bool isTradingDay(const QDate& d) const;
    QDate lastTradingDayOnOrBefore(QDate d) const;
    QDate previousTradingDay(const QDate& d) const;

    static DevSecurityKind kindOf(const QString& industry);
    static double limitPctOf(const QString& code, DevSecurityKind kind);
    static QDate listingDate(const QString& code, DevSecurityKind kind);

    // The daily series of a universe code up to `today` (cached); nothing for an unknown code.
    std::shared_ptr<const DevSeries> series(const QString& code, const QDate& today);

    // Limit events of a stock on a day, without generating its series.
    enum class Event { None, LimitUp, LimitDown, Broken };
    Event eventOf(const QString& code, const QDate& date) const;
    // Consecutive limit-up days ending on `date` (0 when not limit-up on that day).
    int limitUpStreak(const QString& code, const QDate& date) const;

    // The bars of a code in a period (klt as app/day/his takes it) with their indicator blocks;
    // nothing for an unknown code. Kept for the latest codes asked (they are deterministic).
    std::shared_ptr<const DevIndicatedBars> indicated(const QString& code, const QDate& today, const QString& klt);

    // Forgets every series and block kept (a benchmark's cold start).
    void clearCache();

    // The answer of app/day/his: klt "101" day, "102" week, "103" month bars. limit > 0 with empty
    // dates: the latest `limit` bars; limit 0: the bars from start to end; both: the latest `limit`
    // of that range.
    nlohmann::ordered_json bars(const QString& code, const QDate& today, int limit, const QString& start,
                                const QString& end, const QString& klt, bool malformed);

private:
    struct Cached {
        std::shared_ptr<const DevSeries> series;
        QDate today;
    };
    std::shared_ptr<DevSeries> generate(const QString& code, const QString& name, DevSecurityKind kind,
                                        const QDate& today) const;
    QSet<qint64> m_holidayDays;  // julian days
    QSet<int> m_holidayMonthDays; // month * 100 + day
    QHash<QString, Cached> m_cache;
    QList<QString> m_cacheOrder;
    struct CachedIndicated {
        std::shared_ptr<const DevIndicatedBars> bars;
        QDate today;
    };
    QHash<QString, CachedIndicated> m_indicated; // by klt + "|" + code
    QList<QString> m_indicatedOrder;              // least recently used first
};

// A day's limit price: the previous close × (1 ± percent %), rounded half up to the tick (the fen
// with 2 decimals, the li with 3), as the exchange rounds it.
double devLimitPrice(double prevClose, int percent, int decimals, bool up);

// A deterministic draw in [0, 1) from a text and a number (a date's julian day, a salt).
double devUnit(const QString& key, std::uint64_t salt);

// The holidays of the configuration document the server hands out.
QSet<QString> devConfiguredHolidays();
// One generator for the whole process.
DevKline& devKline();

} // namespace tavo::dev
