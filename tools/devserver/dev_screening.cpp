/*
 * Makes up a stock screening answer from the known stocks and, separately, remembers an optional
 * scan size for each server. The answer filters the stocks by scope, shuffles them, takes some,
 * sorts those by code and invents figures for each. One generator seeded from the query's text
 * drives the shuffle and every figure, so adding, dropping or reordering a draw changes all that
 * follow.
 */
#include "tools/devserver/dev_screening.h"

#include "tools/devserver/dev_stock_universe.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace tavo::dev {

namespace {

// Per server, so that the servers of two tests in one process keep their own sizes.
QHash<const DevServer*, int>& scanSizes()
{
    // Keyed by the server's address, so an entry stays until setDevScanSize is called with no
    // size.
    static QHash<const DevServer*, int> sizes;
    return sizes;
}

} // namespace

std::optional<int> devScanSize(const DevServer& server)
{
    const auto it = scanSizes().constFind(&server);
    return it == scanSizes().cend() ? std::nullopt : std::optional<int>(*it);
}

void setDevScanSize(const DevServer& server, std::optional<int> size)
{
    if (size)
        scanSizes().insert(&server, *size);
    else
        scanSizes().remove(&server);
}

Json devScreeningAnswer(const DevScreeningQuery& query)
{
    const bool funds = query.scope == QLatin1String("etf");
    QList<const DevStock*> pool;
    for (const DevStock& s : devStockUniverse().stocks) {
        const QString industry = s.industry.value_or(QString());
        if (industry == QLatin1String("指数"))
            continue;
        // Funds keep only "ETF", other scopes everything else; a stock without an industry counts
        // as a non-fund.
        if ((industry == QLatin1String("ETF")) == funds)
            pool.append(&s);
    }
    std::mt19937_64 rng(std::hash<std::string>{}(query.seedText.toStdString()));
    std::shuffle(pool.begin(), pool.end(), rng);
    // A requested size is clamped to the pool and uses no draw; otherwise the draw gives 20 to
    // 300.
    int count = query.size ? std::clamp(*query.size, 0, int(pool.size())) : int(20 + rng() % 281);
    // Matters for the drawn size, which can exceed a small pool.
    count = std::min(count, int(pool.size()));
    // Kept in the pool's code order, so that neighbouring codes stand together as the server lists them.
    QList<const DevStock*> picked = pool.mid(0, count);
    std::sort(picked.begin(), picked.end(), [](const DevStock* a, const DevStock* b) { return a->code < b->code; });

    static const int kTags[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 2048, 4096};
    const auto tags = [&rng]() {
        qint64 mask = 0;
        for (int bit : kTags)
            if (rng() % (bit == 256 ? 9 : 4) == 0)
                mask |= bit;
        return mask;
    };
    const auto real = [&rng](double lo, double hi) {
        // Steps of a ten-thousandth of the range, rounded to two decimals: for -6 to 10, a draw of
        // 5000 gives 2.0 and 9999 rounds up to 10.0.
        return std::round((lo + double(rng() % 10000) / 10000.0 * (hi - lo)) * 100.0) / 100.0;
    };
    const QDate base = QDate::fromString(query.date, QStringLiteral("yyyy-MM-dd"));
    // An unreadable date counts as not past, so latestInc then equals inc.
    const bool past = base.isValid() && base < query.today;
    Json list = Json::array();
    for (const DevStock* s : picked) {
        Json hit = Json::object();
        hit["code"] = s->code.toStdString();
        hit["name"] = s->name.toStdString();
        const bool noIndustry = !funds && rng() % 12 == 0;
        hit["industry"] = noIndustry ? std::string() : s->industry.value_or(QStringLiteral("其他")).toStdString();
        hit["mcap"] = funds ? real(2, 400) : real(20, 3000);
        hit["j"] = real(-15, 110);
        hit["hflsCount"] = int(rng() % 6);
        hit["dvc"] = int(rng() % 8);
        hit["score"] = int(rng() % 100);
        hit["tags"] = tags();
        // Week and month masks of 0 fall back to the day's on the client.
        hit["weekTags"] = rng() % 5 == 0 ? 0 : tags();
        hit["monthTags"] = rng() % 5 == 0 ? 0 : tags();
        const double inc = rng() % 15 == 0 ? 0.0 : real(-6, 10);
        hit["inc"] = inc;
        hit["latestInc"] = past ? real(-6, 10) : inc;
        list.push_back(std::move(hit));
    }
    // Counted before the list is moved into the answer, which leaves it unusable.
    const int total = int(list.size());
    return Json{{"date", query.date.toStdString()}, {"list", std::move(list)}, {"total", total},
                {"originalTotal", total + int(rng() % 40)}};
}

} // namespace tavo::dev
