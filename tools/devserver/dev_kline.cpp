/*
 * Builds made-up price history from seeds and answers questions about it. generate walks the
 * trading days with a random generator seeded by the code and carries each close into the next day
 * as its previous close. eventOf decides a day's limit event from a hash of code and day alone;
 * generate calls the same helpers, so the two must change together. series keeps the daily bars,
 * indicated turns them into period bars with an indicator table and keeps those as well, and bars
 * cuts a range out of that result as JSON. Kept results are reused only for the `today` they were
 * built with.
 */
#include "tools/devserver/dev_kline.h"

#include "tools/devserver/config_documents.h"
#include "tools/devserver/dev_indicators.h"
#include "tools/devserver/dev_json.h"
#include "tools/devserver/dev_stock_universe.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

namespace tavo::dev {

namespace {

// A code listed longer ago than this starts its series this many years before today instead of on
// its listing date.
constexpr int kHistoryYears = 21;
constexpr int kCacheCapacity = 256;
// A day series' block columns take about 2 MB.
constexpr int kIndicatedCapacity = 48;

// Hashes the UTF-8 bytes of the text, one xor and one multiplication per byte. The salt changes
// the starting value, so one code gives separate hashes for its price path, listing date and
// events.
std::uint64_t fnv(const QString& text, std::uint64_t salt = 0)
{
    std::uint64_t h = 1469598103934665603ull ^ salt;
    for (char c : text.toUtf8()) {
        // The cast matters for non-ASCII text: where char is signed, a byte above 127 would
        // otherwise be sign-extended and flip the upper bits of the hash.
        h ^= std::uint8_t(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Scrambles a 64-bit value so that near inputs, such as two days in a row, give unrelated outputs.
// The shifts and constants are part of the generated data: changing one moves listing dates and
// limit events.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double unit(std::uint64_t x)
{
    // The shift leaves 53 bits, as many as a double holds exactly, so the quotient can be 0 but
    // stays below 1.
    return double(mix(x) >> 11) / double(1ull << 53);
}

double roundTo(double v, int decimals)
{
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    const double f = kScale[std::clamp(decimals, 0, 4)];
    return std::round(v * f) / f;
}

double klineRound2(double v) { return roundTo(v, 2); }

// A few stocks trade in the hundreds; they never run up in limit-up streaks.
bool highPriced(const QString& code)
{
    // About one code in 33. eventOdds and generate both ask this, so a code that starts no streaks
    // also gets a price level of 200 or more.
    return mix(fnv(code, 5)) % 33 == 0;
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

struct IndexSeed {
    const char* code;
    double level;
    int startYear;
};

const IndexSeed kIndexSeeds[] = {
    {"000001.SH", 3050, 2005}, {"399001.SZ", 10200, 2005}, {"399106.SZ", 1950, 2005}, {"399006.SZ", 2050, 2010},
    {"000688.SH", 980, 2020},  {"000300.SH", 3700, 2005},  {"000905.SH", 5600, 2007}, {"000510.SH", 4600, 2014},
    {"0AMV", 5200, 2012},
};

} // namespace

// A binary search, so the bars must stay sorted by date. For a Saturday the lower bound lands on
// the next trading day's bar, and the date comparison turns that into -1.
int DevSeries::indexOf(const QDate& date) const
{
    auto it = std::lower_bound(bars.begin(), bars.end(), date,
                               [](const DevDailyBar& b, const QDate& d) { return b.date < d; });
    if (it == bars.end() || it->date != date)
        return -1;
    return int(it - bars.begin());
}

// Sorts the holiday texts into two sets: a full date closes that one day, a month and day closes
// it in every year ("05-01" is stored as 501). Text that fits neither form is dropped.
DevKline::DevKline(const QSet<QString>& holidays)
{
    for (const QString& h : holidays) {
        const QDate full = QDate::fromString(h, QStringLiteral("yyyy-MM-dd"));
        if (full.isValid()) {
            m_holidayDays.insert(full.toJulianDay());
            continue;
        }
        // The year put in front is a leap year, so "02-29" parses as well.
        const QDate monthDay = QDate::fromString(QStringLiteral("2000-") + h, QStringLiteral("yyyy-MM-dd"));
        if (monthDay.isValid())
            m_holidayMonthDays.insert(monthDay.month() * 100 + monthDay.day());
    }
}

bool DevKline::isTradingDay(const QDate& d) const
{
    if (!d.isValid() || d.dayOfWeek() > 5)
        return false;
    return !m_holidayDays.contains(d.toJulianDay()) && !m_holidayMonthDays.contains(d.month() * 100 + d.day());
}

QDate DevKline::lastTradingDayOnOrBefore(QDate d) const
{
    // The bound of 40 steps ends the loop for an invalid date, which no step can make a trading
    // day. If a run of closed days were longer than that, the returned day would not be a trading
    // day.
    for (int i = 0; i < 40 && !isTradingDay(d); ++i)
        d = d.addDays(-1);
    return d;
}

QDate DevKline::previousTradingDay(const QDate& d) const
{
    return lastTradingDayOnOrBefore(d.addDays(-1));
}

DevSecurityKind DevKline::kindOf(const QString& industry)
{
    if (industry == QStringLiteral("指数"))
        return DevSecurityKind::Index;
    if (industry == QLatin1String("ETF"))
        return DevSecurityKind::Etf;
    return DevSecurityKind::Stock;
}

// The board is read from the code's prefix, after the index case, because index codes share
// leading digits with stocks. ETFs go through the same prefix tests as stocks.
double DevKline::limitPctOf(const QString& code, DevSecurityKind kind)
{
    if (kind == DevSecurityKind::Index)
        return 0.10;
    if (code.startsWith(QLatin1String("300")) || code.startsWith(QLatin1String("301"))
        || code.startsWith(QLatin1String("688")) || code.startsWith(QLatin1String("689")))
        return 0.20;
    if (code.startsWith(QLatin1Char('8')) || code.startsWith(QLatin1String("920")) || code.startsWith(QLatin1Char('4')))
        return 0.30;
    return 0.10;
}

// The date is a hash offset from 4 January of the board's first year, so it is the same on each
// call. Five years from 2019, for example, give an offset of 0 to 1824 days. Indices in the seed
// table start in their listed year.
QDate DevKline::listingDate(const QString& code, DevSecurityKind kind)
{
    const std::uint64_t h = mix(fnv(code, 17));
    const auto within = [h](int fromYear, int years) {
        return QDate(fromYear, 1, 4).addDays(qint64(h % std::uint64_t(std::max(1, years * 365))));
    };
    if (kind == DevSecurityKind::Index) {
        for (const IndexSeed& s : kIndexSeeds)
            if (code == QLatin1String(s.code))
                return QDate(s.startYear, 1, 4);
        return QDate(2005, 1, 4);
    }
    if (kind == DevSecurityKind::Etf)
        return within(2012, 9);
    // Offsets that fall before 22 July 2019 are all moved to that day. Both calls of within give
    // the same date, since the hash is fixed.
    if (code.startsWith(QLatin1String("688")) || code.startsWith(QLatin1String("689")))
        return within(2019, 5) < QDate(2019, 7, 22) ? QDate(2019, 7, 22) : within(2019, 5);
    if (code.startsWith(QLatin1Char('8')) || code.startsWith(QLatin1String("920")) || code.startsWith(QLatin1Char('4')))
        return within(2021, 4);
    if (code.startsWith(QLatin1String("301")))
        return within(2020, 5);
    if (code.startsWith(QLatin1String("300")))
        return within(2010, 11);
    if (code.startsWith(QLatin1String("603")) || code.startsWith(QLatin1String("605")) || code.startsWith(QLatin1String("001"))
        || code.startsWith(QLatin1String("003")))
        return within(2011, 12);
    if (code.startsWith(QLatin1String("002")))
        return within(2004, 9);
    return within(1993, 18);
}

namespace {

constexpr int kMaxStreak = 8;

// The per-code odds of a fresh limit-up and the two other limit events.
struct EventOdds {
    // Hash of the code that each daily draw is combined with.
    std::uint64_t base = 0;
    double freshUp = 0;
    bool high = false;
    QDate firstEventDay;
};

EventOdds eventOdds(const QString& code)
{
    EventOdds o;
    o.base = fnv(code, 99);
    const bool hot = o.base % 8 == 0;
    const double limitPct = DevKline::limitPctOf(code, DevSecurityKind::Stock);
    // One code in eight is hot and starts a streak on 3.5 % of its days, the others on 1.2 %.
    // Boards with a limit wider than 10 % get 0.6 of that, so 2.1 % or 0.72 %.
    o.freshUp = (hot ? 0.035 : 0.012) * (limitPct > 0.1 ? 0.6 : 1.0);
    o.high = highPriced(code);
    o.firstEventDay = DevKline::listingDate(code, DevSecurityKind::Stock).addDays(5);
    return o;
}

// One draw per code, day and salt. Distinct salts make the draws of one day independent of each
// other.
double dayUnit(const EventOdds& o, const QDate& day, std::uint64_t salt)
{
    return unit(o.base ^ (std::uint64_t(day.toJulianDay()) * 0x2545F4914F6CDD1Dull) ^ salt);
}

// The streak a fresh limit-up on this day starts (0: none): one day, and each further day with
// odds of 0.38, at most kMaxStreak days.
int streakStartingOn(const EventOdds& o, const QDate& day)
{
    if (o.high || day < o.firstEventDay || dayUnit(o, day, 0) >= o.freshUp)
        return 0;
    int length = 1;
    // The further days are drawn from the starting day with a salt per length, so the whole length
    // is known on the day the streak starts.
    while (length < kMaxStreak && dayUnit(o, day, 0x51ED270B27ull * std::uint64_t(length)) < 0.38)
        ++length;
    return length;
}

DevKline::Event otherEvent(const EventOdds& o, const QDate& day)
{
    if (day < o.firstEventDay)
        return DevKline::Event::None;
    // A single draw decides both events: its low end is a broken limit, its high end a limit-down,
    // so a day cannot have both. High-priced codes can still fall to the limit.
    const double u = dayUnit(o, day, 0xB5AD4ECEDA1CE2A9ull);
    if (!o.high && u < 0.012)
        return DevKline::Event::Broken;
    if (u > 1 - 0.004)
        return DevKline::Event::LimitDown;
    return DevKline::Event::None;
}

} // namespace

DevKline::Event DevKline::eventOf(const QString& code, const QDate& date) const
{
    // Limit-up when a streak that started within the last kMaxStreak trading days still runs.
    const EventOdds o = eventOdds(code);
    // Looks back one trading day per step. A streak of 3 that started two trading days ago passes,
    // as 3 > 2; a day later 3 > 3 fails. The date itself is not checked, so callers should pass a
    // trading day.
    QDate day = date;
    for (int back = 0; back < kMaxStreak; ++back) {
        if (streakStartingOn(o, day) > back)
            return Event::LimitUp;
        day = previousTradingDay(day);
    }
    return otherEvent(o, date);
}

int DevKline::limitUpStreak(const QString& code, const QDate& date) const
{
    int streak = 0;
    QDate d = date;
    while (streak < 12 && isTradingDay(d) && eventOf(code, d) == Event::LimitUp) {
        ++streak;
        d = previousTradingDay(d);
    }
    return streak;
}

std::shared_ptr<const DevSeries> DevKline::series(const QString& code, const QDate& today)
{
    // A request for another `today` misses here and rebuilds the series. The cache is written
    // without a lock, so calls must not overlap.
    if (auto it = m_cache.find(code); it != m_cache.end() && it->today == today)
        return it->series;
    const DevStockUniverse& universe = devStockUniverse();
    // Needs the universe to be sorted by code. The equality test below rejects the neighbour that
    // the search returns for an unknown code.
    const auto found = std::lower_bound(universe.stocks.begin(), universe.stocks.end(), code,
                                        [](const DevStock& s, const QString& c) { return s.code < c; });
    if (found == universe.stocks.end() || found->code != code)
        return nullptr;
    const DevSecurityKind kind = kindOf(found->industry.value_or(QString()));
    std::shared_ptr<const DevSeries> s = generate(code, found->name, kind, today);
    // A code being rebuilt keeps its place in the order, so the list holds each code once.
    // Eviction drops the code that entered first; callers still holding its shared pointer are not
    // affected.
    if (!m_cache.contains(code)) {
        m_cacheOrder.append(code);
        if (m_cacheOrder.size() > kCacheCapacity)
            m_cache.remove(m_cacheOrder.takeFirst());
    }
    m_cache.insert(code, Cached{s, today});
    return s;
}

// Each random draw advances the same generator, so the order of the draws is part of the data:
// adding, removing or moving one changes all later bars of the series. While the start is the
// listing date, a later `today` only appends bars.
std::shared_ptr<DevSeries> DevKline::generate(const QString& code, const QString& name, DevSecurityKind kind,
                                              const QDate& today) const
{
    auto s = std::make_shared<DevSeries>();
    s->code = code;
    s->name = name;
    s->kind = kind;
    s->limitPct = limitPctOf(code, kind);
    std::mt19937_64 rng(fnv(code, 7));
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);

    const QDate start = std::max(listingDate(code, kind), today.addYears(-kHistoryYears));
    const int decimals = kind == DevSecurityKind::Etf ? 3 : 2;
    double target = 0;
    double sigma = 0;
    double shares = 0;
    if (kind == DevSecurityKind::Index) {
        target = 3000;
        for (const IndexSeed& seed : kIndexSeeds)
            if (code == QLatin1String(seed.code))
                target = seed.level;
        sigma = 0.012;
        shares = 2.5e10 * (0.5 + uniform(rng));
    } else if (kind == DevSecurityKind::Etf) {
        target = 1.0 + 3.5 * uniform(rng);
        sigma = 0.014;
        shares = std::exp(std::log(5e8) + uniform(rng) * std::log(40.0));
    } else {
        // Most stocks trade at 4 to 60 yuan, a few far higher; always within 2 to 2000.
        const double roll = uniform(rng);
        // The logarithmic draw gives each doubling of price the same weight: 4 × 15^roll runs from
        // 4 to 60, with the middle near 15.5. Share counts are drawn the same way.
        target = highPriced(code) ? 200 + 1000 * roll : std::exp(std::log(4.0) + roll * std::log(15.0));
        sigma = 0.022 + 0.012 * uniform(rng);
        shares = std::exp(std::log(1.5e8) + uniform(rng) * std::log(60.0));
        if (target > 200)
            shares /= 20;
    }
    double price = target * std::exp(normal(rng) * 0.35);
    if (kind == DevSecurityKind::Stock)
        price = std::clamp(price, 2.5, 1900.0);
    if (kind == DevSecurityKind::Etf)
        price = std::clamp(price, 0.8, 5.0);
    price = roundTo(price, decimals);
    const double lim = s->limitPct;
    // Whole percent, so that devLimitPrice can work in integers.
    const int limitPercent = int(std::lround(lim * 100));
    const double baseTurnover = kind == DevSecurityKind::Index ? 0.9 : (kind == DevSecurityKind::Etf ? 3.0 : 1.2 + 3 * uniform(rng));

    const EventOdds odds = eventOdds(code);
    // Streaks that began before the first generated day.
    int streakLeft = 0;
    {
        // An 8-day streak that began seven trading days before the start still covers the first
        // bar. These days are therefore replayed, oldest first; without them a series cut at the
        // start would disagree with eventOf.
        QList<QDate> before;
        QDate back = start;
        for (int i = 0; i < kMaxStreak - 1; ++i) {
            back = previousTradingDay(back);
            before.prepend(back);
        }
        for (const QDate& b : before)
            streakLeft = std::max(streakLeft - 1, streakStartingOn(odds, b));
    }
    for (QDate d = start; d <= today; d = d.addDays(1)) {
        if (!isTradingDay(d))
            continue;
        const double prev = price;
        const double upPrice = devLimitPrice(prev, limitPercent, decimals, true);
        const double downPrice = devLimitPrice(prev, limitPercent, decimals, false);
        // Pulls the price back towards the code's level, keeping stocks within 2 to 2000.
        double drift = -0.02 * std::log(prev / target);
        // At twice the target the pull above is -0.02 × ln 2, about -1.4 % a day. These steps add
        // a firmer push near the ends of the price range.
        if (kind == DevSecurityKind::Stock && prev < 2.6)
            drift += 0.01;
        if (kind == DevSecurityKind::Stock && prev > 1500)
            drift -= 0.03;
        if (kind == DevSecurityKind::Etf && prev > 5.2)
            drift -= 0.02;
        if (kind == DevSecurityKind::Etf && prev < 0.7)
            drift += 0.02;
        double r = drift + sigma * normal(rng);
        Event event = Event::None;
        if (kind == DevSecurityKind::Stock) {
            // The same events as eventOf, kept as the longest streak still running.
            streakLeft = std::max(streakLeft - 1, streakStartingOn(odds, d));
            event = streakLeft > 0 ? Event::LimitUp : otherEvent(odds, d);
        }
        const double gap = sigma / 3 * normal(rng);
        double open = roundTo(prev * (1 + gap), decimals);
        double close = 0, high = 0, low = 0;
        DevDailyBar bar;
        const double spread1 = std::fabs(normal(rng)) * sigma / 2;
        const double spread2 = std::fabs(normal(rng)) * sigma / 2;
        const double timeRoll = uniform(rng);
        switch (event) {
        case Event::LimitUp:
            close = upPrice;
            open = std::min(open, upPrice);
            // The same roll sets the open, the low, the number of openings and the first limit
            // time, so a bar that never left the limit is consistent in all of them.
            if (timeRoll < 0.15) // opened at the limit and never left it
                open = upPrice;
            high = upPrice;
            low = std::min(open, roundTo(prev * (1 + std::max(-lim, r - 0.02)), decimals));
            if (timeRoll < 0.15)
                low = upPrice;
            bar.limitUp = true;
            break;
        case Event::LimitDown:
            close = downPrice;
            open = std::max(open, downPrice);
            low = downPrice;
            high = std::max(open, roundTo(prev * (1 + std::min(lim, gap + spread1)), decimals));
            bar.limitDown = true;
            break;
        case Event::Broken:
            high = upPrice;
            open = std::min(open, upPrice);
            // The close keeps 30 to 90 % of the limit move: from 10.00 on a 10 % board it lies
            // between 10.30 and 10.90, under a high of 11.00.
            close = roundTo(prev * (1 + lim * (0.3 + 0.6 * uniform(rng))), decimals);
            low = std::min({open, close, roundTo(prev * (1 - spread2), decimals)});
            bar.broken = true;
            break;
        case Event::None: {
            // An ordinary day never closes at a limit: those days come from the events.
            const double cap = lim - 0.006;
            // Leaves 0.6 points of room below the limit, so 9.4 % on a 10 % board.
            r = std::clamp(r, -cap, cap);
            if (kind == DevSecurityKind::Stock && prev * (1 + r) > 1990)
                r = -std::fabs(r);
            close = roundTo(prev * (1 + r), decimals);
            open = std::clamp(open, downPrice, upPrice);
            high = std::min(upPrice, roundTo(std::max(open, close) * (1 + spread1), decimals));
            low = std::max(downPrice, roundTo(std::min(open, close) * (1 - spread2), decimals));
            // If rounding still puts a stock's close on a limit, it moves one tick inside, so that
            // the price and the limit flags agree.
            if (kind == DevSecurityKind::Stock && close >= upPrice)
                close = roundTo(upPrice - (decimals == 3 ? 0.001 : 0.01), decimals);
            if (kind == DevSecurityKind::Stock && close <= downPrice)
                close = roundTo(downPrice + (decimals == 3 ? 0.001 : 0.01), decimals);
            // The open and close may have moved since high and low were worked out, so the range
            // is widened to hold both.
            high = std::max({high, open, close});
            low = std::min({low, open, close});
            break;
        }
        }
        const double move = prev > 0 ? std::fabs(close / prev - 1) : 0;
        // Bigger moves trade more: a close at the limit multiplies the turnover by about five. A
        // day spent wholly at the upper limit then keeps a fifth of that.
        double turnover = baseTurnover * std::exp(0.35 * normal(rng)) * (1 + 4 * move / lim);
        if (bar.limitUp && open == upPrice && low == upPrice)
            turnover *= 0.2;
        turnover = std::min(turnover, 60.0);
        // Turnover is a percentage and volume comes in lots of 100: a billion shares at 2 % give
        // 20,000,000. The floor below keeps at least one lot.
        qint64 volume = qint64(std::llround(shares * turnover / 100 / 100)) * 100;
        if (volume <= 0)
            volume = 100;
        bar.date = d;
        bar.open = open;
        bar.high = high;
        bar.low = low;
        bar.close = close;
        bar.prevClose = prev;
        bar.volume = volume;
        bar.amount = std::round(double(volume) * (open + high + low + close) / 4);
        bar.turnover = kind == DevSecurityKind::Index ? 0 : klineRound2(turnover);
        bar.marketCap = kind == DevSecurityKind::Index ? 0 : std::round(shares * close);
        if (bar.limitUp || bar.broken) {
            // Minutes run from 0 to 229. A roll of 0.6 gives 138, which is past the 120 morning
            // minutes and becomes 13:18.
            const int minutes = int(timeRoll * 230); // trading minutes after 09:30
            const QTime t = minutes < 120 ? QTime(9, 30).addSecs(minutes * 60 + int(uniform(rng) * 59))
                                          : QTime(13, 0).addSecs((minutes - 120) * 60 + int(uniform(rng) * 59));
            bar.firstLimitTime = t.toString(QStringLiteral("HH:mm:ss"));
            bar.openTimes = bar.broken ? 1 + int(uniform(rng) * 4) : (timeRoll < 0.15 ? 0 : int(uniform(rng) * 3));
        }
        s->bars.append(bar);
        // The next trading day takes this as its previous close.
        price = close;
    }
    return s;
}

// Works on the whole history, and bars cuts afterwards, so an indicator value does not depend on
// the range asked for. An empty klt shares its entry with "101".
std::shared_ptr<const DevIndicatedBars> DevKline::indicated(const QString& code, const QDate& today, const QString& klt)
{
    const QString period = klt.isEmpty() ? QStringLiteral("101") : klt;
    const QString key = period + QLatin1Char('|') + code;
    if (const auto it = m_indicated.constFind(key); it != m_indicated.cend() && it->today == today) {
        m_indicatedOrder.removeOne(key);
        m_indicatedOrder.append(key);
        return it->bars;
    }
    const auto s = series(code, today);
    if (!s)
        return nullptr;
    auto out = std::make_shared<DevIndicatedBars>();
    out->series = s;
    out->bars = aggregateDevBars(s->bars, period);
    // After aggregation the previous close has to be that of the previous week or month, not of
    // the previous day.
    for (qsizetype i = 1; i < out->bars.size(); ++i)
        out->bars[i].prevClose = out->bars[i - 1].close;

    QHash<qint64, DevAmvPoint> amv;
    // Asking for 0AMV itself reuses the series at hand. If the universe has no such code, the
    // table is built with an empty map.
    if (const auto amvSeries = code == QLatin1String("0AMV") ? s : series(QStringLiteral("0AMV"), today)) {
        const QList<DevDailyBar>& b = amvSeries->bars;
        amv.reserve(b.size());
        for (qsizetype i = 0; i < b.size(); ++i) {
            DevAmvPoint p;
            p.pct = b[i].prevClose > 0 ? (b[i].close / b[i].prevClose - 1) * 100 : 0;
            // Change over two days: closes of 100, 102 and 103.02 give pct 1 and pct2 3.02 on the
            // last day. The first bar has no day before it and repeats pct.
            p.pct2 = i >= 1 && b[i - 1].prevClose > 0 ? (b[i].close / b[i - 1].prevClose - 1) * 100 : p.pct;
            p.hit = p.pct >= 1.5 ? 1 : 0;
            amv.insert(b[i].date.toJulianDay(), p);
        }
    }
    out->table = devIndicatorTable(out->bars, amv);

    // An entry built for another `today` is still in the order list, so it is taken out first;
    // otherwise the key would stand there twice and be evicted early.
    m_indicatedOrder.removeOne(key);
    m_indicatedOrder.append(key);
    if (m_indicatedOrder.size() > kIndicatedCapacity)
        m_indicated.remove(m_indicatedOrder.takeFirst());
    m_indicated.insert(key, CachedIndicated{out, today});
    return out;
}

void DevKline::clearCache()
{
    // Maps and order lists go together: a leftover order entry would later evict a fresh result.
    m_cache.clear();
    m_cacheOrder.clear();
    m_indicated.clear();
    m_indicatedOrder.clear();
}

Json DevKline::bars(const QString& code, const QDate& today, int limit, const QString& start, const QString& end,
                    const QString& klt, bool malformed)
{
    Json out = Json::array();
    const std::shared_ptr<const DevIndicatedBars> indicatedBars = indicated(code, today, klt);
    if (!indicatedBars)
        return out;
    const auto& s = indicatedBars->series;
    const QList<DevBar>& all = indicatedBars->bars;

    qsizetype from = 0, to = all.size(); // [from, to)
    const QDate startDate = QDate::fromString(start, QStringLiteral("yyyy-MM-dd"));
    const QDate endDate = QDate::fromString(end, QStringLiteral("yyyy-MM-dd"));
    // A date that does not parse sets no bound on its side. With limit 0 and no valid date the
    // whole series is returned.
    const bool ranged = limit <= 0 || startDate.isValid() || endDate.isValid();
    if (ranged) {
        while (from < to && startDate.isValid() && all[from].date < startDate)
            ++from;
        while (to > from && endDate.isValid() && all[to - 1].date > endDate)
            --to;
    }
    // Applied after the dates: 500 bars in range with limit 120 start at the 380th index of that
    // range.
    if (limit > 0 && to - from > limit)
        from = to - limit;
    const int decimals = s->kind == DevSecurityKind::Etf ? 3 : 2;
    const std::string c = code.toStdString();
    const std::string n = s->name.toStdString();
    for (qsizetype i = from; i < to; ++i) {
        const DevBar& b = all[i];
        Json bar = Json::object();
        bar["c"] = c;
        bar["n"] = n;
        bar["d"] = dateText(b.date).toStdString();
        // Only the last bar gets the wrong type, so the rest of the answer stays well formed.
        if (malformed && i == to - 1)
            bar["o"] = QString::number(b.open, 'f', decimals).toStdString(); // a price as text
        else
            bar["o"] = roundTo(b.open, decimals);
        bar["h"] = roundTo(b.high, decimals);
        bar["l"] = roundTo(b.low, decimals);
        bar["cl"] = roundTo(b.close, decimals);
        bar["v"] = qint64(b.volume);
        bar["tun"] = klineRound2(b.turnover);
        bar["mc"] = b.marketCap;
        // The table follows the uncut list, so the index is i and not i - from.
        bar["ti"] = indicatedBars->table.block(int(i));
        out.push_back(std::move(bar));
    }
    return out;
}

double devLimitPrice(double prevClose, int percent, int decimals, bool up)
{
    const double scale = decimals >= 3 ? 1000 : 100;
    // In whole ticks: a half tick is exact there and rounds up.
    const qint64 ticks = std::llround(prevClose * scale);
    // 10.05 up 10 % is 1005 × 110 + 50 = 110600, and integer division by 100 gives 1106 ticks, so
    // 11.06. In floating point the half tick of 11.055 could fall either way.
    return double((ticks * (up ? 100 + percent : 100 - percent) + 50) / 100) / scale;
}

double devUnit(const QString& key, std::uint64_t salt)
{
    // The salt is scrambled before the xor, so neighbouring salts do not leave neighbouring
    // values.
    return unit(fnv(key) ^ mix(salt));
}

// A missing or wrongly typed section gives an empty set, which leaves weekends as the only closed
// days. Entries that are not text are skipped.
QSet<QString> devConfiguredHolidays()
{
    QSet<QString> out;
    const Json doc = appConfigDocument();
    const auto poll = doc.find("market_poll");
    if (poll == doc.end() || !poll->is_object())
        return out;
    const auto holidays = poll->find("holidays");
    if (holidays == poll->end() || !holidays->is_array())
        return out;
    for (const Json& h : *holidays)
        if (h.is_string())
            out.insert(QString::fromStdString(h.get<std::string>()));
    return out;
}

DevKline& devKline()
{
    // The holidays are read once, on the first call; a later change of the configuration does not
    // reach this object.
    static DevKline generator(devConfiguredHolidays());
    return generator;
}

} // namespace tavo::dev
