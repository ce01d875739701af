/*
 * Derives the market-wide pages, such as the limit-up pool, money flow and daily wrap, from the
 * bar generator and from fixed draws per code and day. The constructor sorts the stocks into
 * industry and concept themes, which the other methods then read. Scans over the whole market use
 * the cheap event and approxPct estimates; stockDay builds a full series and is kept for the
 * stocks a page lists. The pool and the dragon-tiger board are stored per day, and dailyWrap
 * builds on the pool, so figures shared between the two agree. Repeating a draw with the same key
 * and salt gives the same number, which several methods use to stay consistent.
 */
#include "tools/devserver/dev_market.h"

#include "tools/devserver/dev_json.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QSet>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tavo::dev {

namespace {

std::string s8(const QString& t)
{
    // toStdString gives UTF-8, which the JSON library expects of its strings.
    return t.toStdString();
}

double marketRound2(double v)
{
    return std::round(v * 100) / 100;
}

std::uint64_t dayKey(const QDate& d, std::uint64_t salt = 0)
{
    // The factor is far larger than the salts used here, so a salt of one day cannot run into the
    // key of another. A new kind of draw needs a salt of its own, or it will move in step with the
    // one it shares.
    return std::uint64_t(d.toJulianDay()) * 1000003ull + salt;
}

QString compact(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

QString dashed(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString withSuffix(const QString& code)
{
    if (code.startsWith(QLatin1Char('6')) || code.startsWith(QLatin1Char('9')))
        return code + QStringLiteral(".SH");
    if (code.startsWith(QLatin1Char('8')) || code.startsWith(QLatin1Char('4')) || code.startsWith(QLatin1String("92")))
        return code + QStringLiteral(".BJ");
    return code + QStringLiteral(".SZ");
}

// The position of a name fixes its theme symbol (the first is BK2000) and is what conceptsOf
// draws, so inserting or reordering names gives stocks other concepts and renumbers symbols. New
// names are best seen as a change of the whole data set.
const char* const kConcepts[] = {"人工智能", "算力",     "机器人",   "低空经济", "固态电池", "光模块",   "半导体",
                                 "储能",     "光伏",     "新能源车", "军工",     "创新药",   "数据中心", "CPO",
                                 "华为概念", "国产软件", "跨境支付", "稀土永磁", "消费电子", "智能驾驶", "卫星互联网",
                                 "商业航天", "减速器",   "液冷服务器", "存储芯片", "中药",     "白酒",     "高股息",
                                 "央企改革", "并购重组", "数字货币", "短剧游戏", "脑机接口", "可控核聚变", "氢能源",
                                 "一带一路", "两岸融合", "锂电池",   "PCB",      "铜缆高速连接"};

// Concepts the day's limit-up moves leave alone: their tier ladders have no limit-up stock.
const char* const kQuietConcepts[] = {"中药", "白酒", "高股息", "两岸融合"};

bool isQuietConcept(const QString& name)
{
    for (const char* quiet : kQuietConcepts)
        if (name == QString::fromUtf8(quiet))
            return true;
    return false;
}

// limitUpStock picks from this list with a literal 8, which has to follow the number of entries.
const char* const kReasonTails[] = {"年报预增", "签订大额订单", "股权转让", "获机构调研", "产品涨价", "业绩扭亏",
                                    "新品发布", "中标项目"};

// The position counts: dragonTiger takes the first entry for a rise, the second for a fall, and
// draws an additional reason from the last three.
const char* const kListingReasons[] = {"日涨幅偏离值达7%", "日跌幅偏离值达7%", "日换手率达20%",
                                       "连续三个交易日内涨幅偏离值累计达20%", "日振幅值达15%"};

const struct {
    const char* key;
    const char* code;
} kMarkets[] = {{"sh", "000001.SH"}, {"sz", "399001.SZ"}, {"cy", "399006.SZ"}, {"kc", "000688.SH"}};

// The four main indices; the active market value only on some days, so the client's own
// entry for it shows on the others.
const char* const kWrapIndices[] = {"000001.SH", "399001.SZ", "399006.SZ", "000688.SH", "0AMV"};

// Yuan to 亿, two decimals.
double yi(double yuan)
{
    // Dividing by 1e6 before rounding keeps two decimals of a hundred million: 1,234,567,890 yuan
    // gives 1235, then 12.35.
    return std::round(yuan / 1e6) / 100;
}

} // namespace

// Counts trading minutes since the open and leaves out the lunch break. 10:15:40 gives 45, since
// seconds are dropped; 12:10 and 13:00 both give 120, and 14:00 gives 180. Times after the close
// stay at kSessionMinutes.
int DevMarket::sessionMinute(const QTime& time)
{
    const QTime t(time.hour(), time.minute());
    if (t < QTime(9, 30))
        return 0;
    if (t <= QTime(11, 30))
        return QTime(9, 30).secsTo(t) / 60;
    if (t < QTime(13, 0))
        return 120;
    return std::min(kSessionMinutes, 120 + QTime(13, 0).secsTo(t) / 60);
}

// Returns the moment up to which a running day should be shown, or nothing outside trading hours,
// which the builders below take as the complete day. It reads the clock only; whether the date is
// a trading day is up to the caller.
std::optional<QTime> DevMarket::intradayAsOf(const QDateTime& now)
{
    const QTime t = now.time();
    // The end is 15:01 and not 15:00, so the whole closing minute still counts as part of the
    // session.
    if (t < QTime(9, 30) || t >= QTime(15, 1))
        return std::nullopt;
    // Over the lunch break the morning stands.
    if (t >= QTime(11, 31) && t < QTime(13, 0))
        return QTime(11, 30);
    // Rebuilt from its parts to drop the milliseconds.
    return QTime(t.hour(), t.minute(), t.second());
}

// Fills the stock list and the themes in three rounds: industries from the universe, then the
// concept names, then boards without members. m_themeIndex stores positions in m_themes, so the
// list must not be reordered or shortened later.
DevMarket::DevMarket(DevKline& kline) : m_kline(kline)
{
    const DevStockUniverse& universe = devStockUniverse();
    QHash<QString, QString> industrySymbols;
    for (const DevStock& s : universe.stocks) {
        // Keeps six-character stock codes. Index codes with an exchange suffix fail on length,
        // ETFs on kind, and the 200 and 900 prefixes are left out as well.
        if (s.code.size() != 6 || DevKline::kindOf(s.industry.value_or(QString())) != DevSecurityKind::Stock
            || s.code.startsWith(QLatin1String("200")) || s.code.startsWith(QLatin1String("900")))
            continue;
        m_stocks << s.code;
        m_names.insert(s.code, s.name);
        const QString industry = s.industry.value_or(QStringLiteral("其他"));
        m_industry.insert(s.code, industry);
        // The first stock of an industry creates its theme, so the numbers from BK1000 up follow
        // the order of the universe.
        if (!industrySymbols.contains(industry)) {
            Theme t;
            t.symbol = QStringLiteral("BK%1").arg(1000 + industrySymbols.size(), 4, 10, QLatin1Char('0'));
            t.name = industry;
            t.level = QStringLiteral("parent");
            industrySymbols.insert(industry, t.symbol);
            m_themeIndex.insert(t.symbol, int(m_themes.size()));
            m_themes << t;
        }
        m_themes[m_themeIndex.value(industrySymbols.value(industry))].members << s.code;
    }
    int i = 0;
    for (const char* name : kConcepts) {
        Theme t;
        t.symbol = QStringLiteral("BK%1").arg(2000 + i++, 4, 10, QLatin1Char('0'));
        t.name = QString::fromUtf8(name);
        t.level = QStringLiteral("child");
        m_themeIndex.insert(t.symbol, int(m_themes.size()));
        m_themes << t;
    }
    // Boards the catalogue lists without members (no count, no flow), one of them without a level.
    const struct {
        const char* name;
        const char* level;
    } emptyBoards[] = {{"次新股", "child"}, {"退市整理", "parent"}, {"预亏预减", "child"}, {"沪股通", ""}};
    int e = 0;
    for (const auto& b : emptyBoards) {
        Theme t;
        t.symbol = QStringLiteral("BK%1").arg(3000 + e++, 4, 10, QLatin1Char('0'));
        t.name = QString::fromUtf8(b.name);
        t.level = QString::fromUtf8(b.level);
        m_themeIndex.insert(t.symbol, int(m_themes.size()));
        m_themes << t;
    }
    // Concept members can be added only now that the themes exist. The level test keeps an
    // industry of the same name from taking them.
    for (const QString& code : std::as_const(m_stocks))
        for (const QString& conceptName : conceptsOf(code))
            for (Theme& t : m_themes)
                if (t.level == QLatin1String("child") && t.name == conceptName) {
                    t.members << code;
                    // A concept gets one parent, the industry of its first member, though its
                    // members may come from many.
                    if (t.parentSymbol.isEmpty())
                        t.parentSymbol = industrySymbols.value(m_industry.value(code));
                }
}

// Recomputed from the code on each call instead of stored, so the theme members, the reasons and
// the chips of a stock agree.
QStringList DevMarket::conceptsOf(const QString& code) const
{
    QStringList out;
    const int n = int(std::size(kConcepts));
    // One to three draws. A repeated name is dropped, so the list may be shorter than the count
    // but is never empty.
    const int count = 1 + int(devUnit(code, 41) * 3);
    for (int k = 0; k < count; ++k) {
        // With 40 names a draw of 0.5 picks index 20.
        const QString c = QString::fromUtf8(kConcepts[int(devUnit(code, 50 + k) * n) % n]);
        if (!out.contains(c))
            out << c;
    }
    return out;
}

// Turns the date text of a request into a trading day. Empty text means the latest one, and a
// Sunday goes back to the Friday before, or further if that was a holiday. Unreadable text, a
// future date or a year before 2005 gives nothing, which is different from an empty text.
std::optional<QDate> DevMarket::tradingDayFor(const QString& date, const QDate& today) const
{
    const QDate latest = m_kline.lastTradingDayOnOrBefore(today);
    const QString t = date.trimmed();
    if (t.isEmpty())
        return latest;
    QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() || d > today || d.year() < 2005)
        return std::nullopt;
    return m_kline.lastTradingDayOnOrBefore(d);
}

// Reads the real generated bar, which means building the series when it is not cached. Scans over
// all stocks therefore filter by event first. Callers must check `known`: it is set only once a
// bar for the day was found, so not for a day before the code's listing.
DevMarket::StockDay DevMarket::stockDay(const QString& code, const QDate& day, const QDate& today)
{
    StockDay s;
    s.code = code;
    s.name = m_names.value(code);
    const auto series = m_kline.series(code, today);
    if (!series)
        return s;
    const int i = series->indexOf(day);
    if (i < 0)
        return s;
    s.bar = series->bars[i];
    s.close = s.bar.close;
    s.pct = s.bar.prevClose > 0 ? (s.bar.close / s.bar.prevClose - 1) * 100 : 0;
    s.amount = s.bar.amount;
    s.turnover = s.bar.turnover;
    s.marketCap = s.bar.marketCap;
    s.known = true;
    return s;
}

// Estimates the day's change in percent without a series. Limit days give the board's full limit,
// a broken limit 55 % of it. On ordinary days the figure comes from draws of its own and does not
// equal the change in the generated bar, so one page should not compare the two.
double DevMarket::approxPct(const QString& code, const QDate& day) const
{
    const double lim = DevKline::limitPctOf(code, DevSecurityKind::Stock) * 100;
    switch (m_kline.eventOf(code, day)) {
    case DevKline::Event::LimitUp: return lim;
    case DevKline::Event::LimitDown: return -lim;
    case DevKline::Event::Broken: return lim * 0.55;
    case DevKline::Event::None: break;
    }
    // The day's mood moves most stocks one way.
    const double mood = (devUnit(QStringLiteral("mood"), dayKey(day)) - 0.5) * 3.0;
    // The mood adds between -1.5 and 1.5 points. The tangent turns a draw of 0.5 into 0, one of
    // 0.9 into about 2.7, and the ends into about 5.8 points, so most stocks stay near the mood
    // and a few move far.
    const double u = devUnit(code, dayKey(day, 7));
    const double spread = std::tan((u - 0.5) * 2.6) * 1.6; // heavy tails
    return std::clamp(mood + spread, -lim + 0.3, lim - 0.3);
}

double DevMarket::mainNet(const QString& code, const QDate& day) const
{
    // A fixed size per stock, from 3 million to 240 million yuan, with small ones more frequent.
    // It is scaled by the day's change and a noise of up to half: 10 million at +5 % with a draw
    // of 0.7 gives 0.5 + 0.2, so 7 million.
    const double size = std::exp(std::log(3e6) + devUnit(code, 3) * std::log(80.0));
    return std::round(size * (approxPct(code, day) / 10.0 + (devUnit(code, dayKey(day, 11)) - 0.5)));
}

// Walks all stocks with the estimates, so a call costs one approxPct and one more event lookup per
// stock. The result is kept within 0 to 100.
int DevMarket::score(const QDate& day) const
{
    int up = 0, limitUps = 0, limitDowns = 0;
    for (const QString& code : m_stocks) {
        const double p = approxPct(code, day);
        up += p > 0;
        const auto e = m_kline.eventOf(code, day);
        limitUps += e == DevKline::Event::LimitUp;
        limitDowns += e == DevKline::Event::LimitDown;
    }
    const double breadth = m_stocks.isEmpty() ? 0.5 : double(up) / m_stocks.size();
    // Breadth gives up to 80 points, limit-ups up to 20 (reached at 120 stocks), and limit-downs
    // take off up to 15 (reached at 30). With 60 % rising, 60 limit-ups and 10 limit-downs the
    // score is 48 + 10 - 5 = 53.
    const double v = 100 * breadth * 0.8 + std::min(20.0, limitUps / 6.0) - std::min(15.0, limitDowns / 2.0);
    return std::clamp(int(std::lround(v)), 0, 100);
}

QString DevMarket::levelOf(int score)
{
    // Tested from the top, so each threshold is the lower end of its level: 60 is already 做多活跃, 59
    // still 中性平衡.
    if (score >= 75)
        return QStringLiteral("情绪亢奋");
    if (score >= 60)
        return QStringLiteral("做多活跃");
    if (score >= 45)
        return QStringLiteral("中性平衡");
    if (score >= 25)
        return QStringLiteral("低位分歧");
    return QStringLiteral("极度冰点");
}

// Builds one row of the pool. The type is "u" for a limit-up, "z" for a broken one and "d" for a
// limit-down. The bar must be known, since prices, times and openings are read from it. Its
// variations in form are drawn per code and day, so a repeated request gives the same row.
Json DevMarket::limitUpStock(const StockDay& s, const QString& type, int streak, const QDate& day) const
{
    Json o = Json::object();
    // Most codes carry their exchange, a few in lower case, a few none.
    const double codeRoll = devUnit(s.code, dayKey(day, 27));
    o["code"] = s8(codeRoll < 0.12 ? s.code : (codeRoll < 0.22 ? withSuffix(s.code).toLower() : withSuffix(s.code)));
    o["name"] = s8(s.name);
    o["type"] = s8(type);
    o["limit_times"] = streak;
    // Open, low and high are one price when the stock never left its limit.
    const bool flat = s.bar.open == s.bar.high && s.bar.low == s.bar.high;
    o["limit_type_name"] = type == QLatin1String("d") ? "跌停板" : (flat ? "一字板" : "涨停板");
    // Bars of limit-down days carry no first time, so they get this fixed one.
    o["first_time"] = s8(s.bar.firstLimitTime.isEmpty() ? QStringLiteral("14:56:00") : s.bar.firstLimitTime);
    // Generated bars have at most four openings, which gives 14:46; the minute therefore stays
    // valid with two digits.
    o["last_time"] = s8(s.bar.openTimes > 0 ? QStringLiteral("14:%1:00").arg(10 + s.bar.openTimes * 9)
                                            : (s.bar.firstLimitTime.isEmpty() ? QStringLiteral("14:56:00") : s.bar.firstLimitTime));
    o["open_times"] = s.bar.openTimes;
    // A broken limit has no orders left queued at it; the others get 5 to 65 % of the day's
    // amount.
    o["fd_amount"] = type == QLatin1String("z") ? 0.0 : std::round(s.amount * (0.05 + 0.6 * devUnit(s.code, dayKey(day, 21))));
    o["price"] = s.close;
    o["pct_chg"] = marketRound2(s.pct);
    o["amount"] = s.amount;
    o["turnover_rate"] = s.turnover;
    QStringList concepts = conceptsOf(s.code);
    // tierLadder shows no limit-up stock for the quiet concepts, so a limit-up row must not name
    // them as its reason either.
    concepts.removeIf(isQuietConcept);
    // The industry steps in when nothing is left, because the texts below call concepts.first(),
    // which needs a non-empty list.
    if (concepts.isEmpty())
        concepts << m_industry.value(s.code, QStringLiteral("其他"));
    const QString tail = QString::fromUtf8(kReasonTails[int(devUnit(s.code, dayKey(day, 23)) * 8) % 8]);
    // This one draw decides which reason fields exist. At 0.45 the row has reason, reason_kpl,
    // reason_xgb and theme chips, but no reason_jygs. Below 0.08 the reason is empty and none of
    // the others is written.
    const double roll = devUnit(s.code, dayKey(day, 25));
    // The sources write reasons in their own ways; some stocks have none. The short reason sometimes
    // leads with a company announcement or a long phrase before its themes; the detailed one comes
    // as numbered short items, as lines, or as long numbered sentences.
    const double shape = devUnit(s.code, dayKey(day, 29));
    if (roll < 0.08) {
        o["reason"] = "";
    } else {
        // The lead is placed in front of the joined themes: under 0.15 an announcement, under 0.3
        // a long phrase, otherwise nothing.
        QString lead;
        if (shape < 0.15)
            lead = QStringLiteral("公司公告签订大额合同+");
        else if (shape < 0.3)
            lead = concepts.first() + QStringLiteral("产业链国产替代加速、");
        o["reason"] = s8(lead + concepts.join(QLatin1Char('+')) + QStringLiteral("；") + tail);
        if (roll < 0.5)
            o["reason_kpl"] = s8(concepts.join(QStringLiteral("、")));
        if (roll > 0.3)
            o["reason_xgb"] = s8(tail + QStringLiteral("，") + concepts.first());
        if (roll > 0.6) {
            if (shape < 0.4)
                o["reason_jygs"] = s8(QStringLiteral("1、%1 2、%2").arg(concepts.first(), tail));
            else if (shape < 0.7)
                o["reason_jygs"] = s8(QStringLiteral("公司主营%1相关业务，受益于行业景气度提升带动订单增长\n%2，"
                                                     "近期经营情况良好")
                                          .arg(concepts.first(), tail));
            else
                o["reason_jygs"] = s8(QStringLiteral("（1）%1概念持续发酵，板块内多股涨停形成合力；（2）公司近期%2，"
                                                     "基本面改善预期强烈")
                                          .arg(concepts.first(), tail));
        }
    }
    // Starts as an array, so a row without chips sends [] and not null.
    Json chips = Json::array();
    if (roll > 0.4)
        for (const QString& c : concepts)
            for (const Theme& t : m_themes)
                if (t.name == c && t.level == QLatin1String("child"))
                    chips.push_back(Json{{"theme_symbol", s8(t.symbol)}, {"theme_name", s8(t.name)}, {"level", "child"}});
    o["themes"] = std::move(chips);
    return o;
}

// Groups the day's limit events into tiers by streak length, with counts. All stocks are scanned
// by event, and only those with one have their bar read. The finished result is stored under the
// day, as dailyWrap needs it as well.
Json DevMarket::limitPool(const QDate& day, const QDate& today)
{
    const QString key = QStringLiteral("pool|") + compact(day);
    if (auto it = m_built.find(key); it != m_built.end())
        return *it;
    QMap<int, Json> tiers; // by height
    Json broken = Json::array(), down = Json::array();
    int ups = 0, brokenCount = 0, downs = 0, maxHeight = 0;
    double yesterdaySum = 0;
    int yesterdayCount = 0;
    const QDate previous = m_kline.previousTradingDay(day);
    for (const QString& code : std::as_const(m_stocks)) {
        const auto e = m_kline.eventOf(code, day);
        // Stands before the skip of quiet stocks on purpose: most of yesterday's limit-ups have no
        // event today, and their change still belongs in the average.
        if (m_kline.eventOf(code, previous) == DevKline::Event::LimitUp) {
            yesterdaySum += approxPct(code, day);
            ++yesterdayCount;
        }
        if (e == DevKline::Event::None)
            continue;
        const StockDay s = stockDay(code, day, today);
        if (!s.known)
            continue;
        if (e == DevKline::Event::LimitUp) {
            // limitUpStreak returns 0 for a day without trading; the floor keeps such a stock in
            // the first tier.
            const int streak = std::max(1, m_kline.limitUpStreak(code, day));
            maxHeight = std::max(maxHeight, streak);
            ++ups;
            // A new tier starts as a null value, which push_back turns into an array.
            tiers[streak].push_back(limitUpStock(s, QStringLiteral("u"), streak, day));
        } else if (e == DevKline::Event::Broken) {
            ++brokenCount;
            broken.push_back(limitUpStock(s, QStringLiteral("z"), 0, day));
        } else {
            ++downs;
            down.push_back(limitUpStock(s, QStringLiteral("d"), 0, day));
        }
    }
    Json groups = Json::array();
    // The map is sorted by height and walked backwards, so the tallest tier comes first. dailyWrap
    // relies on this when it names the top stock. The iterator starts at the end and has to step
    // back before it is read.
    for (auto it = tiers.end(); it != tiers.begin();) {
        --it;
        // Some days leave some tiers untitled.
        const bool titled = devUnit(QString::number(it.key()), dayKey(day, 31)) >= 0.35;
        groups.push_back(Json{{"height", it.key()},
                              {"title", titled ? s8(it.key() == 1 ? QStringLiteral("首板") : QStringLiteral("%1连板").arg(it.key()))
                                               : std::string()},
                              {"stocks", it.value()}});
    }
    Json stats = Json::object();
    stats["limit_up_count"] = ups;
    stats["limit_down_count"] = downs;
    stats["broken_count"] = brokenCount;
    // Share of the stocks that touched the limit and lost it: 60 held and 20 broken give 25. A day
    // without either gives 0 instead of a division by zero.
    stats["broken_rate"] = ups + brokenCount > 0 ? marketRound2(100.0 * brokenCount / (ups + brokenCount)) : 0.0;
    stats["yes_limit_avg_pct"] = yesterdayCount > 0 ? marketRound2(yesterdaySum / yesterdayCount) : 0.0;
    stats["max_height"] = maxHeight;
    Json pool = Json{{"date", s8(dashed(day))}, {"stats", stats}, {"ladder_groups", groups}, {"broken_stocks", broken},
                     {"limit_down", down}};
    m_built.insert(key, pool);
    return pool;
}

// Picks stocks with a limit event, splits part of each one's amount into buying and selling, and
// returns the same rows in three orders. The result is stored per day.
Json DevMarket::dragonTiger(const QDate& day, const QDate& today)
{
    const QString key = QStringLiteral("lhb|") + compact(day);
    if (auto it = m_built.find(key); it != m_built.end())
        return *it;
    // Some days the listed seats bought every stock on balance: nothing is sold net.
    const bool noNetSelling = devUnit(QStringLiteral("lhb-outflow"), dayKey(day)) < 0.2;
    QList<Json> entries;
    double totalBuy = 0, totalSell = 0;
    for (const QString& code : std::as_const(m_stocks)) {
        const auto e = m_kline.eventOf(code, day);
        // Every limit-up and limit-down qualifies, and about half of the broken ones; the next
        // draw then drops around four in ten of these.
        const bool listed = e == DevKline::Event::LimitUp || e == DevKline::Event::LimitDown
                            || (e == DevKline::Event::Broken && devUnit(code, dayKey(day, 31)) < 0.5);
        if (!listed || devUnit(code, dayKey(day, 33)) > 0.6)
            continue;
        const StockDay s = stockDay(code, day, today);
        if (!s.known)
            continue;
        const double share = 0.1 + 0.3 * devUnit(code, dayKey(day, 35));
        const double lhbAmount = std::round(s.amount * share);
        // Leans the split towards buying on a rise and towards selling on a fall. On a rise with a
        // draw of 0.9 the tilt is 0.15 + 0.2 = 0.35, so buying takes 67.5 % of the listed amount.
        // Falling stocks can still end up slightly bought.
        const double tilt = (s.pct > 0 ? 0.15 : -0.15) + (devUnit(code, dayKey(day, 37)) - 0.5) * 0.5;
        double buy = std::round(lhbAmount * (0.5 + tilt / 2));
        // Taken as the remainder and not rounded by itself, so both sides add up to the listed
        // amount.
        double sell = lhbAmount - buy;
        // The first listed stock of the day is bought and sold alike.
        if (entries.isEmpty()) {
            buy = std::round(lhbAmount / 2);
            sell = buy;
        }
        // Swapping the sides removes the net sale without changing the listed amount.
        if (noNetSelling && sell > buy)
            std::swap(buy, sell);
        totalBuy += buy;
        totalSell += sell;
        // The exchanges' reasons; some listings carry none, some a text the usual kinds do not cover.
        Json reasons = Json::array();
        const double kind = devUnit(code, dayKey(day, 41));
        // From 0.22 up a listing gets one or two usual reasons, the two bands below get a single
        // unusual text, and under 0.1 the array stays empty.
        if (kind >= 0.22) {
            reasons.push_back(kListingReasons[s.pct >= 0 ? 0 : 1]);
            if (devUnit(code, dayKey(day, 39)) < 0.4)
                reasons.push_back(kListingReasons[2 + int(devUnit(code, dayKey(day, 40)) * 3) % 3]);
        } else if (kind >= 0.16) {
            reasons.push_back("无价格涨跌幅限制的证券");
        } else if (kind >= 0.1) {
            reasons.push_back("严重异常波动");
        }
        Json o = Json::object();
        o["code"] = s8(s.code);
        o["name"] = s8(s.name);
        o["close"] = s.close;
        o["pct_chg"] = marketRound2(s.pct);
        o["turnover_rate"] = s.turnover;
        o["total_amount"] = s.amount;
        o["lhb_buy"] = buy;
        o["lhb_sell"] = sell;
        o["lhb_amount"] = lhbAmount;
        o["net_amount"] = buy - sell;
        o["amount_rate"] = marketRound2(share * 100);
        o["reasons"] = std::move(reasons);
        entries << std::move(o);
    }
    QList<Json> inflow, outflow, game = entries;
    // A net of exactly zero counts as inflow, which is where the evenly traded first stock goes.
    for (const Json& e : entries)
        (e["net_amount"].get<double>() >= 0 ? inflow : outflow) << e;
    std::sort(inflow.begin(), inflow.end(), [](const Json& a, const Json& b) { return a["net_amount"] > b["net_amount"]; });
    // Ascending, because net sales are negative: the heaviest selling comes first.
    std::sort(outflow.begin(), outflow.end(), [](const Json& a, const Json& b) { return a["net_amount"] < b["net_amount"]; });
    std::sort(game.begin(), game.end(), [](const Json& a, const Json& b) { return a["lhb_amount"] > b["lhb_amount"]; });
    const auto array = [](const QList<Json>& l) {
        // Starting from an explicit array makes an empty list come out as [].
        Json a = Json::array();
        for (const Json& e : l)
            a.push_back(e);
        return a;
    };
    Json board = Json{{"date", s8(dashed(day))},
                      {"stats", Json{{"total_stocks", entries.size()}, {"total_buy", totalBuy}, {"total_sell", totalSell},
                                     {"total_net", totalBuy - totalSell}}},
                      {"net_inflow_stocks", array(inflow)},
                      {"net_outflow_stocks", array(outflow)},
                      {"total_game_stocks", array(game)}};
    m_built.insert(key, board);
    return board;
}

// Counts rising, falling and flat stocks and sorts them into bands, from estimates only. Without a
// time it describes the finished day; with one, each stock is moved back to where it might stand
// at that minute.
Json DevMarket::upDownStats(const QDate& day, const std::optional<QTime>& asOf)
{
    const double progress = asOf ? sessionMinute(*asOf) / double(kSessionMinutes) : 1.0;
    const int minute = asOf ? sessionMinute(*asOf) : kSessionMinutes;
    int up = 0, down = 0, flat = 0, limitUps = 0, limitDowns = 0;
    int bins[11] = {};
    for (const QString& code : std::as_const(m_stocks)) {
        double p = approxPct(code, day);
        const auto e = m_kline.eventOf(code, day);
        bool lu = e == DevKline::Event::LimitUp, ld = e == DevKline::Event::LimitDown;
        if (asOf) {
            // The day so far: a stock that closes at a limit reaches it at a time of its own; the
            // others drift from a draw of this minute towards their close.
            const double lim = DevKline::limitPctOf(code, DevSecurityKind::Stock) * 100;
            if (lu || ld) {
                // The share of the session after which this stock reaches its limit, between 5 and
                // 95 %. It depends on code and day only, so a stock that has reached its limit
                // stays there for later minutes.
                const double reach = 0.05 + 0.9 * devUnit(code, dayKey(day, 81));
                if (progress < reach) {
                    // Until then the stock climbs from 30 towards 90 % of the limit. With a 10 %
                    // limit, a reach of 0.5 and a progress of 0.25 it stands at 10 × 0.6 = 6 %.
                    p = p * (0.3 + 0.6 * progress / reach);
                    lu = ld = false;
                }
            } else {
                // The noise shrinks as the session runs and is gone at full progress, where the
                // weight becomes 1, so the last minute matches the finished day.
                p = p * (0.35 + 0.65 * progress) + (devUnit(code, dayKey(day, 900 + minute)) - 0.5) * 1.2 * (1 - progress);
                p = std::clamp(p, -lim + 0.3, lim - 0.3);
            }
        }
        // The same 0.005 bounds are used for the bands below, so the counts and the distribution
        // agree on what is flat.
        up += p > 0.005;
        down += p < -0.005;
        flat += std::fabs(p) <= 0.005;
        limitUps += lu;
        limitDowns += ld;
        // Limit states are tested before the ranges, since their change would also fit the outer
        // bands. A lower bound belongs to the higher band: 5 goes to up_5_to_7, and -5 to
        // down_5_to_7. The numbers are positions in `keys` below, so both must change together.
        const int bin = lu ? 0 : ld ? 10 : p >= 7 ? 1 : p >= 5 ? 2 : p >= 2 ? 3 : p > 0.005 ? 4 : p >= -0.005 ? 5
                        : p > -2 ? 6 : p > -5 ? 7 : p > -7 ? 8 : 9;
        ++bins[bin];
    }
    const char* keys[] = {"limit_up", "up_7_to_limit", "up_5_to_7", "up_2_to_5", "up_0_to_2", "flat",
                          "down_0_to_2", "down_2_to_5", "down_5_to_7", "down_7_to_limit", "limit_down"};
    Json dist = Json::object();
    for (int i = 0; i < 11; ++i)
        dist[keys[i]] = bins[i];
    Json o = Json::object();
    o["date"] = s8(dashed(day));
    o["trade_time"] = asOf ? s8(asOf->toString(QStringLiteral("HH:mm:ss"))) : std::string("15:00:00");
    o["total_count"] = m_stocks.size();
    o["up_count"] = up;
    o["down_count"] = down;
    o["flat_count"] = flat;
    o["limit_up_count"] = limitUps;
    // Leaves out a fifth, rounded down: 57 limit-ups give 57 - 11 = 46.
    o["natural_limit_up_count"] = std::max(0, limitUps - int(limitUps * 0.2));
    o["limit_down_count"] = limitDowns;
    o["natural_limit_down_count"] = std::max(0, limitDowns - int(limitDowns * 0.1));
    o["distribution"] = std::move(dist);
    return o;
}

Json DevMarket::moneyFlowTimeline(const QDate& day, const std::optional<QTime>& asOf)
{
    // One point per minute of the two sessions, labelled by the minute it ends ("09:31" to "11:30",
    // "13:01" to "15:00"); the day so far has the minutes passed.
    const int n = kSessionMinutes;
    // Zero at the very open, which leaves the times and each series empty.
    const int shown = asOf ? sessionMinute(*asOf) : n;
    Json times = Json::array();
    for (int m = 1; m <= shown; ++m) {
        const QTime label = m <= 120 ? QTime(9, 30).addSecs(60 * m) : QTime(13, 0).addSecs(60 * (m - 120));
        times.push_back(s8(label.toString(QStringLiteral("HH:mm"))));
    }
    // The floor keeps the bought amount above zero in the first minutes.
    const double progress = asOf ? std::max(0.02, shown / double(n)) : 1.0;

    Json themes = Json::array();
    int index = 0;
    for (const Theme& t : std::as_const(m_themes)) {
        // Position in the theme list, taken before the final sort. The irregular cases below hang
        // on it, so they hit the same themes on each call.
        const int at = index++;
        double net = 0, buy = 0;
        for (const QString& code : t.members) {
            const double v = mainNet(code, day);
            net += v;
            // Buying is at least one and a half times the size of the net, so over a full day the
            // sold amount, buying minus net, does not turn negative.
            buy += std::fabs(v) * 1.5 + 1e6;
        }
        // Boards without members, and every seventeenth theme, end the day with exactly no net flow.
        const bool flat = t.members.isEmpty() || at % 17 == 16;
        // The wobble is sized by the theme's net flow. A flat theme has none to go by, so it takes
        // 2 % of its buying and at least ten million; otherwise its curve would be a straight line
        // at zero.
        const double scale = flat ? std::max(1e7, buy * 0.02) : std::fabs(net);
        // A random walk pinned to 0 at the close, so the day ends at its net without a jump.
        std::vector<double> walk(std::size_t(n), 0.0);
        // The walk is built for the whole day even when only part is shown. Its draws do not
        // depend on the time asked, so a later request extends the curve instead of redrawing it.
        double w = 0;
        for (int i = 0; i < n; ++i) {
            w += devUnit(t.symbol, dayKey(day, 100 + i)) - 0.5;
            walk[std::size_t(i)] = w;
        }
        QList<double> full;
        for (int i = 0; i < n; ++i) {
            const double shape = double(i + 1) / n;
            // A straight line to the net plus the walk minus its own trend. At the last minute
            // shape is 1 and the walk term w - w is 0, which leaves the net; halfway, half of the
            // final w has been taken off.
            full << std::round((flat ? 0 : net) * shape + (walk[std::size_t(i)] - w * shape) * scale * 0.02);
        }
        full.back() = flat ? 0 : std::round(net);
        Json series = Json::array();
        for (int i = 0; i < shown; ++i) {
            // Now and then the first minute has no value yet.
            if (i == 0 && shown > 1 && at % 5 == 2)
                series.push_back(nullptr);
            else
                series.push_back(full[i]);
        }
        // A flat theme reports exactly zero at whatever minute is last shown, so its latest amount
        // is zero during the session too.
        if (flat && shown > 0)
            series.back() = 0.0;
        // The size is tested first because back() must not be called on an empty array. A missing
        // value counts as zero.
        const double latest = shown == 0 ? 0.0 : series.back().is_null() ? 0.0 : series.back().get<double>();
        const double bought = std::round(buy * progress);
        Json o = Json::object();
        o["theme_symbol"] = s8(t.symbol);
        o["theme_name"] = s8(t.name);
        // One concept comes without a level.
        o["level"] = at == 31 ? std::string() : s8(t.level);
        o["p_symbol"] = s8(t.parentSymbol);
        o["latest_net_amount"] = latest;
        o["latest_buy_amount"] = bought;
        o["latest_sell_amount"] = std::round(bought - latest);
        o["series"] = std::move(series);
        // Some series carry their own date; others take the timeline's.
        if (at % 3 == 0)
            o["trade_date"] = s8(compact(day));
        themes.push_back(std::move(o));
    }
    std::sort(themes.begin(), themes.end(),
              [](const Json& a, const Json& b) { return a["latest_net_amount"] > b["latest_net_amount"]; });
    return Json{{"date", s8(compact(day))}, {"times", std::move(times)}, {"themes", std::move(themes)}};
}

// Returns one point per trading day up to `day`, oldest first, for the index behind the market
// key. An unknown key falls back to 000001.SH but is echoed unchanged. A day without a bar gives
// an empty array.
Json DevMarket::sentiment(const QString& market, int limit, const QDate& day, const QDate& today)
{
    QString index = QStringLiteral("000001.SH");
    for (const auto& m : kMarkets)
        if (market == QLatin1String(m.key))
            index = QString::fromLatin1(m.code);
    const auto series = m_kline.series(index, today);
    Json out = Json::array();
    if (!series)
        return out;
    int end = series->indexOf(day);
    if (end < 0)
        return out;
    const int count = std::clamp(limit, 1, 2000);
    // With the day at index 100 and a limit of 30 the loop runs from 71 to 100; a short history
    // simply starts at 0.
    for (int i = std::max(0, end - count + 1); i <= end; ++i) {
        const DevDailyBar& b = series->bars[i];
        const double chg = b.prevClose > 0 ? (b.close / b.prevClose - 1) * 100 : 0;
        // A slow wave over the bar index plus noise of up to 5 points. The day's change then
        // pushes the two readings apart: a base of 20 and a rise of 2 % give ob 32 and os 13, so
        // sni is 19.
        const double base = 20 + 12 * std::sin(i / 17.0) + (devUnit(index, dayKey(b.date, 61)) - 0.5) * 10;
        const double ob = std::clamp(base + chg * 6, 1.0, 95.0);
        const double os = std::clamp(base - chg * 6 + 5, 1.0, 95.0);
        const double u = devUnit(index, dayKey(b.date, 63));
        Json p = Json::object();
        p["d"] = s8(dashed(b.date));
        p["m"] = s8(market);
        p["os"] = marketRound2(os);
        p["ob"] = marketRound2(ob);
        p["sni"] = marketRound2(ob - os);
        p["ic"] = b.close;
        p["chg"] = marketRound2(chg);
        // About one day in 25 gets each letter; the rest carry an empty text.
        p["sig"] = u < 0.04 ? "B" : (u > 0.96 ? "S" : "");
        out.push_back(std::move(p));
    }
    return out;
}

// Puts the day's summary together from the pool, the breadth counts, the index bars and per-stock
// estimates. `day` must already be a trading day, as index bars are looked up by it and an index
// without a bar that day is left out.
Json DevMarket::dailyWrap(const QDate& day, const QDate& today, const QString& asked)
{
    const Json pool = limitPool(day, today);
    const Json breadth = upDownStats(day);
    Json indices = Json::array();
    for (const char* code : kWrapIndices) {
        const auto series = m_kline.series(QString::fromLatin1(code), today);
        if (!series)
            continue;
        const int i = series->indexOf(day);
        if (i < 0)
            continue;
        const DevDailyBar& b = series->bars[i];
        // The server sends bare digits beside the name; the client makes the code canonical.
        const QString bare = QString::fromLatin1(code).section(QLatin1Char('.'), 0, 0);
        if (bare == QLatin1String("0AMV") && devUnit(QStringLiteral("amv"), dayKey(day)) < 0.5)
            continue;
        indices.push_back(Json{{"name", s8(series->name)},
                               {"code", s8(bare == QLatin1String("0AMV") ? QStringLiteral("AMV") : bare)},
                               {"close", b.close},
                               {"change", marketRound2(b.close - b.prevClose)},
                               {"pct_chg", marketRound2(b.prevClose > 0 ? (b.close / b.prevClose - 1) * 100 : 0)},
                               {"amount", yi(b.amount)}});
    }
    double turnover = 0, previousTurnover = 0, mainNetSum = 0;
    const QDate previous = m_kline.previousTradingDay(day);
    for (const QString& code : std::as_const(m_stocks)) {
        // The same draw as in mainNet with ten times the base, so a stock with large flows also
        // has a large turnover. The size is fixed per stock; the day's move multiplies it, and a
        // 10 % move triples it.
        const double size = std::exp(std::log(3e7) + devUnit(code, 3) * std::log(80.0));
        turnover += size * (1 + std::fabs(approxPct(code, day)) / 5);
        previousTurnover += size * (1 + std::fabs(approxPct(code, previous)) / 5);
        mainNetSum += mainNet(code, day);
    }
    // Holds pointers into m_themes, which is not changed while they are in use.
    QList<std::pair<double, const Theme*>> industries;
    for (const Theme& t : std::as_const(m_themes))
        if (t.level == QLatin1String("parent") && !t.members.isEmpty()) {
            double sum = 0;
            for (const QString& code : t.members)
                sum += approxPct(code, day);
            // A plain average over the members, without weights. Industries without members were
            // filtered out above, so the divisor is not zero.
            industries.append({sum / t.members.size(), &t});
        }
    std::sort(industries.begin(), industries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto mover = [&](const std::pair<double, const Theme*>& p) {
        double amount = 0;
        for (const QString& code : p.second->members)
            amount += std::exp(std::log(3e7) + devUnit(code, 3) * std::log(80.0));
        return Json{{"symbol", s8(p.second->symbol)}, {"name", s8(p.second->name)}, {"pct_chg", marketRound2(p.first)},
                    {"amount", yi(amount)}};
    };
    Json gain = Json::array(), loss = Json::array();
    // Takes the winners from the front and the losers from the back, worst first. With fewer than
    // ten industries some of them appear on both sides.
    for (qsizetype i = 0; i < std::min<qsizetype>(5, industries.size()); ++i) {
        gain.push_back(mover(industries[i]));
        loss.push_back(mover(industries[industries.size() - 1 - i]));
    }
    const int sc = score(day);
    QString topStock;
    int maxHeight = pool["stats"]["max_height"];
    // The first group is the tallest tier, so its first stock stands for the longest streak. On a
    // day without limit-ups the name stays empty.
    if (!pool["ladder_groups"].empty() && !pool["ladder_groups"][0]["stocks"].empty())
        topStock = QString::fromStdString(pool["ladder_groups"][0]["stocks"][0]["name"].get<std::string>());
    int advanced = 0, yesterdayUps = 0;
    for (const QString& code : std::as_const(m_stocks))
        if (m_kline.eventOf(code, previous) == DevKline::Event::LimitUp) {
            ++yesterdayUps;
            // Counts yesterday's limit-ups that are at the limit again: 10 out of 40 give an
            // advancement rate of 25.
            advanced += m_kline.eventOf(code, day) == DevKline::Event::LimitUp;
        }
    Json stats = Json::object();
    stats["total_turnover"] = yi(turnover);
    stats["turnover_diff"] = yi(turnover - previousTurnover);
    stats["turnover_diff_pct"] = previousTurnover > 0 ? marketRound2((turnover / previousTurnover - 1) * 100) : 0.0;
    stats["up_count"] = breadth["up_count"];
    stats["down_count"] = breadth["down_count"];
    stats["flat_count"] = breadth["flat_count"];
    // The limit counts come from the pool, not from the breadth, because the pool leaves out
    // stocks without a bar and its tiers have to match these numbers.
    stats["limit_up_count"] = pool["stats"]["limit_up_count"];
    stats["limit_down_count"] = pool["stats"]["limit_down_count"];
    stats["broken_count"] = pool["stats"]["broken_count"];
    stats["broken_rate"] = pool["stats"]["broken_rate"];
    stats["main_net_inflow"] = yi(mainNetSum);
    Json sentimentBlock = Json{{"score", sc},
                               {"level", s8(levelOf(sc))},
                               {"max_ladder", maxHeight},
                               {"max_ladder_stock", s8(topStock)},
                               {"ladder_advancement_rate", yesterdayUps > 0 ? marketRound2(100.0 * advanced / yesterdayUps) : 0.0},
                               {"yes_limit_avg_pct", pool["stats"]["yes_limit_avg_pct"]}};
    // `date` repeats the text of the request, while trade_date is the day the figures are for; the
    // two differ when a weekend was asked for.
    return Json{{"date", s8(asked.isEmpty() ? compact(day) : asked)},
                {"trade_date", s8(compact(day))},
                {"update_time", s8(dashed(day) + QStringLiteral(" 15:30:00"))},
                {"indices", std::move(indices)},
                {"stats", std::move(stats)},
                {"sentiment", std::move(sentimentBlock)},
                {"gain_top", std::move(gain)},
                {"loss_top", std::move(loss)}};
}

Json DevMarket::wrapCalendar(int limit, const QDate& day)
{
    Json out = Json::array();
    QDate d = day;
    // Each day scans all stocks here and again inside score, so the clamp to 120 days also bounds
    // the work.
    for (int i = 0; i < std::clamp(limit, 1, 120); ++i) {
        int up = 0, down = 0, lu = 0, ld = 0;
        for (const QString& code : std::as_const(m_stocks)) {
            const double p = approxPct(code, d);
            up += p > 0.005;
            down += p < -0.005;
            const auto e = m_kline.eventOf(code, d);
            lu += e == DevKline::Event::LimitUp;
            ld += e == DevKline::Event::LimitDown;
        }
        const int sc = score(d);
        // main_index_pct repeats the mood draw of approxPct, so the index leans the same way as
        // most stocks: a draw of 0.8 gives 0.9 %. The turnover is a draw of its own between 9000
        // and 13000 and is not the sum dailyWrap works out.
        out.push_back(Json{{"date", s8(dashed(d))},
                           {"score", sc},
                           {"level", s8(levelOf(sc))},
                           {"up_count", up},
                           {"down_count", down},
                           {"limit_up_count", lu},
                           {"limit_down_count", ld},
                           {"total_turnover", marketRound2(9000 + 4000 * devUnit(QStringLiteral("turnover"), dayKey(d)))},
                           {"main_index_pct", marketRound2((devUnit(QStringLiteral("mood"), dayKey(d)) - 0.5) * 3.0)}});
        d = m_kline.previousTradingDay(d);
    }
    return out; // latest first
}

Json DevMarket::themeList(const QDate& today)
{
    Json out = Json::array();
    // On a weekend or holiday the flows of the last trading day are shown. Boards without members
    // stay in the list with a zero count and a zero flow.
    const QDate day = m_kline.lastTradingDayOnOrBefore(today);
    for (const Theme& t : std::as_const(m_themes)) {
        double net = 0;
        for (const QString& code : t.members)
            net += mainNet(code, day);
        out.push_back(Json{{"theme_symbol", s8(t.symbol)},
                           {"theme_name", s8(t.name)},
                           {"level", s8(t.level)},
                           {"p_symbol", s8(t.parentSymbol)},
                           {"stock_count", t.members.size()},
                           {"main_net_amount", std::round(net)}});
    }
    return out;
}

// Lists the members of one theme with their quotes, ordered by money flow. An unknown symbol gives
// nothing, which callers can tell from a known theme with an empty list.
std::optional<Json> DevMarket::themeStocks(const QString& symbol, const QDate& day, const QDate& today)
{
    const auto found = m_themeIndex.constFind(symbol);
    if (found == m_themeIndex.cend())
        return std::nullopt;
    const Theme& t = m_themes[*found];
    // The members with the strongest money flow, as the server lists them.
    QList<std::pair<double, QString>> ranked;
    for (const QString& code : t.members)
        ranked.append({mainNet(code, day), code});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Keeps both ends, the 40 strongest inflows and the 40 weakest. Of 200 members the positions
    // 40 to 159 go. Ranking uses estimates, so no series is built for the members dropped here.
    if (ranked.size() > 80)
        ranked.erase(ranked.begin() + 40, ranked.end() - 40);
    Json stocks = Json::array();
    for (const auto& [net, code] : ranked) {
        const StockDay s = stockDay(code, day, today);
        if (!s.known)
            continue;
        // Buying exceeds the size of the net by 40 % and more, so the sold amount, buy minus net,
        // does not go below zero.
        const double buy = std::round(std::fabs(net) * 1.4 + s.amount * 0.05);
        // Badges as the server sends them: now and then an empty one among them; the tag mask is
        // drawn apart from them, so some members have tags and no badge.
        Json badges = Json::array();
        // One draw for all badges, so they come in fixed combinations: 0.03 gives "B2" and an
        // empty one, 0.9 gives 知短 alone, 0.95 gives 知短 and 放量突破.
        const double u = devUnit(code, dayKey(day, 71));
        if (u < 0.15)
            badges.push_back("B2");
        if (u < 0.05)
            badges.push_back("");
        if (u > 0.85)
            badges.push_back("知短");
        if (u > 0.93)
            badges.push_back("放量突破");
        const auto e = m_kline.eventOf(code, day);
        // A limit-up on the day before as well reads as a streak ("2连板" and up).
        QString limitTag;
        // The day itself counts as 1, and the loop adds earlier days until one was not at the
        // limit, up to 12.
        if (e == DevKline::Event::LimitUp) {
            int streak = 1;
            for (QDate d = m_kline.previousTradingDay(day); streak < 12 && m_kline.eventOf(code, d) == DevKline::Event::LimitUp;
                 d = m_kline.previousTradingDay(d))
                ++streak;
            limitTag = streak > 1 ? QStringLiteral("%1连板").arg(streak) : QStringLiteral("涨停");
        } else if (e == DevKline::Event::Broken) {
            limitTag = QStringLiteral("炸板");
        }
        Json o = Json::object();
        o["symbol"] = s8(withSuffix(code));
        o["name"] = s8(s.name);
        o["close"] = s.close;
        o["pct_chg"] = marketRound2(s.pct);
        o["main_net_amount"] = net;
        o["main_buy_amount"] = buy;
        o["main_sell_amount"] = buy - net;
        o["tun"] = s.turnover;
        o["mcap"] = s.marketCap;
        o["amount"] = s.amount;
        // One member in four gets a tag, a single bit among the lowest eight; the others send 0.
        o["tags"] = int(devUnit(code, dayKey(day, 73)) * 4) == 0 ? 1 << int(devUnit(code, dayKey(day, 74)) * 8) : 0;
        o["week_tags"] = 0;
        o["month_tags"] = 0;
        o["score"] = int(devUnit(code, dayKey(day, 75)) * 100);
        o["limit_tag"] = s8(limitTag);
        o["quant_badges"] = std::move(badges);
        stocks.push_back(std::move(o));
    }
    // Entries of a braced list are evaluated in order, so the size is read before the stocks are
    // moved.
    return Json{{"theme_symbol", s8(t.symbol)}, {"theme_name", s8(t.name)},      {"trade_date", s8(compact(day))},
                {"total", stocks.size()},       {"updated_at", s8(dashed(day) + QStringLiteral(" 15:05:00"))},
                {"stocks", std::move(stocks)}};
}

// Finds the theme, ranks its members by streak and splits them into leaders, followers and volume
// leaders. Nothing is returned when neither the symbol nor the name leads to a theme.
std::optional<Json> DevMarket::tierLadder(const QString& symbol, const QString& name, const QDate& day, const QDate& today)
{
    // The symbol, else the exact name, else the longest name the text holds, else the shortest
    // name that holds the text ("算力租赁" finds 算力).
    const Theme* theme = nullptr;
    if (auto found = m_themeIndex.constFind(symbol); found != m_themeIndex.cend())
        theme = &m_themes[*found];
    const QString wanted = name.trimmed();
    for (const Theme& t : std::as_const(m_themes))
        if (!theme && !wanted.isEmpty() && t.name == wanted)
            theme = &t;
    // Picks the best theme that passes the test. Boards without members are left out here, though
    // a symbol or an exact name can still reach them. On a tie the earlier theme stays, as
    // `better` is strict.
    const auto closest = [&](auto matches, auto better) {
        const Theme* best = nullptr;
        for (const Theme& t : std::as_const(m_themes))
            if (!t.members.isEmpty() && matches(t) && (!best || better(t, *best)))
                best = &t;
        return best;
    };
    if (!theme && !wanted.isEmpty())
        theme = closest([&](const Theme& t) { return wanted.contains(t.name); },
                        [](const Theme& a, const Theme& b) { return a.name.size() > b.name.size(); });
    if (!theme && !wanted.isEmpty())
        theme = closest([&](const Theme& t) { return t.name.contains(wanted); },
                        [](const Theme& a, const Theme& b) { return a.name.size() < b.name.size(); });
    if (!theme)
        return std::nullopt;
    // The quiet concepts have no stock at the limit on any day.
    const bool quiet = isQuietConcept(theme->name);
    struct Member {
        StockDay day;
        int streak;
    };
    QList<Member> members;
    for (const QString& code : theme->members) {
        const int streak = m_kline.eventOf(code, day) == DevKline::Event::LimitUp ? m_kline.limitUpStreak(code, day) : 0;
        if (quiet && streak > 0)
            continue;
        // Holds code and name only; sorting needs no more than that, and the quote is filled in
        // after the cut.
        StockDay placeholder;
        placeholder.code = code;
        placeholder.name = m_names.value(code);
        members.append({placeholder, streak});
    }
    // Quotes only for the stocks a tier shows.
    std::sort(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        // The longest streak comes first, then the larger estimated change. The split into leaders
        // further down depends on this order.
        if (a.streak != b.streak)
            return a.streak > b.streak;
        return approxPct(a.day.code, day) > approxPct(b.day.code, day);
    });
    // Cut before the quotes are read, so at most 30 series have to be built for one answer.
    if (members.size() > 30)
        members.erase(members.begin() + 30, members.end());
    for (Member& m : members)
        m.day = stockDay(m.day.code, day, today);
    const auto stockJson = [](const Member& m) {
        const StockDay& s = m.day;
        return Json{{"code", s8(withSuffix(s.code))},
                    {"name", s8(s.name)},
                    {"limit_times", m.streak},
                    {"first_time", s8(m.streak > 0 ? s.bar.firstLimitTime : QString())},
                    {"fd_amount", m.streak > 0 ? std::round(s.amount * 0.2) : 0.0},
                    {"price", s.close},
                    {"pct_chg", marketRound2(s.pct)},
                    {"amount", s.amount},
                    {"turnover_rate", s.turnover},
                    {"reason", m.streak > 0 ? s8(QStringLiteral("%1龙头").arg(m.streak >= 2 ? QStringLiteral("连板") : QStringLiteral("首板"))) : ""}};
    };
    int limitUps = 0, maxHeight = 0;
    double total = 0;
    Json leading = Json::array(), following = Json::array(), volume = Json::array();
    QList<Member> byAmount;
    for (const Member& m : members) {
        if (!m.day.known)
            continue;
        total += m.day.amount;
        byAmount << m;
        if (m.streak > 0) {
            ++limitUps;
            maxHeight = std::max(maxHeight, m.streak);
        }
    }
    for (const Member& m : byAmount) {
        // With a streak of two or more, the leaders are the stocks at the greatest height; with
        // first-day limit-ups only, the first three of them; without a limit-up, the three
        // strongest. Streaks of 3, 3, 1 and 0 give two leaders and two followers.
        const bool lead = limitUps > 0 ? m.streak >= std::max(2, maxHeight) || (maxHeight == 1 && m.streak == 1 && leading.size() < 3)
                                       : leading.size() < 3;
        if (lead)
            leading.push_back(stockJson(m));
        else if (following.size() < 8)
            following.push_back(stockJson(m));
    }
    // Sorted by amount only now, since the loop above needs the order by streak.
    std::sort(byAmount.begin(), byAmount.end(), [](const Member& a, const Member& b) { return a.day.amount > b.day.amount; });
    for (qsizetype i = 0; i < std::min<qsizetype>(5, byAmount.size()); ++i)
        volume.push_back(stockJson(byAmount[i]));
    return Json{{"theme_symbol", s8(theme->symbol)},     {"theme_name", s8(theme->name)},
                {"trade_date", s8(compact(day))},        {"updated_at", s8(dashed(day) + QStringLiteral(" 15:05:00"))},
                {"limit_up_count", limitUps},            {"max_height", maxHeight},
                {"total_amount", std::round(total)},     {"leading_stocks", std::move(leading)},
                {"following_stocks", std::move(following)}, {"volume_leaders", std::move(volume)}};
}

DevMarket& devMarket()
{
    // Created on the first call, with devKline() evaluated first. The market keeps a reference to
    // that generator, which as the older static object is also destroyed later.
    static DevMarket market(devKline());
    return market;
}

} // namespace tavo::dev
