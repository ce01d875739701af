/*
 * Keeps a JSON array of set-ups under one configuration key, each entry tagged with a token of the
 * process run that wrote it. An entry is added before a save goes out and removed when the answer
 * stores the set-up under the strategy's own key; entries with another run's token are settled
 * against the next strategy list. Each change reads the whole array, builds a new one and writes
 * that back, and sameStrategy decides which entry belongs to a record.
 */
#include "strategy/model/pending_backtest_setup.h"

#include "base/json_reader.h"
#include "platform/logger.h"
#include "stocks/stock_data_service.h"

#include <QUuid>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

const QString kPendingKey = QStringLiteral("strategy_backtest_config_pending");
const QString kPendingTag = QStringLiteral("BacktestSetup");

// Made on first use and then constant for the process, so entries left by an earlier process carry
// a different token. Returned by reference because startNewRunForTests replaces it.
QString& runToken()
{
    static QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return token;
}

bool sameStrategy(const Json& entry, const StrategyRecord& r)
{
    // As soon as either side has an id, the ids alone decide: an entry with sid 0 does not match a
    // record with sid 7, even with the same name and rule. Name and buy rule are compared just for
    // two strategies that have no id yet.
    const std::int64_t sid = json::asInteger(entry.value("sid", Json())).value_or(0);
    if (sid > 0 || r.sid > 0)
        return sid == r.sid;
    return json::asString(entry.value("name", Json())).value_or(QString()) == r.name
        && json::asString(entry.value("buyExpr", Json())).value_or(QString()) == r.buyExpr;
}

// The pending entries as stored; none when there are none or they cannot be read.
Json readPending()
{
    const DbResult<std::optional<QString>> stored = StockDataService::instance().getConfigValue(kPendingKey);
    if (!stored.ok()) {
        static bool warned = false; // every strategy list reads it: said once
        if (!warned)
            Log::warning(kPendingTag, QStringLiteral("读取待保存的回测配置失败: ") + stored.error());
        warned = true;
        return Json::array();
    }
    if (!stored.value())
        return Json::array();
    std::optional<Json> list = json::parse(*stored.value());
    if (!list || !list->is_array())
        return Json::array();
    Json out = Json::array();
    // Elements that are not objects are dropped here, because the callers use value() on each
    // entry and that throws on anything but an object.
    for (const Json& e : *list)
        if (e.is_object())
            out.push_back(e);
    return out;
}

DbStatus writePending(const Json& list)
{
    // An empty list removes the key instead of storing "[]"; readPending treats a missing key as
    // an empty list.
    const DbStatus s = list.empty() ? StockDataService::instance().deleteConfigValue(kPendingKey)
                                    : StockDataService::instance().putConfigValue(kPendingKey, json::dump(list));
    if (!s.ok())
        Log::warning(kPendingTag, QStringLiteral("保存待保存的回测配置失败: ") + s.error());
    return s;
}

Json withoutStrategy(const Json& list, const StrategyRecord& r)
{
    Json out = Json::array();
    for (const Json& e : list)
        if (!sameStrategy(e, r))
            out.push_back(e);
    return out;
}

} // namespace

QString pendingBacktestSetupsKey()
{
    return kPendingKey;
}

QString backtestSetupKey(std::int64_t sid)
{
    return QStringLiteral("strategy_backtest_config_") + QString::number(sid);
}

void holdPendingBacktestSetup(const StrategyRecord& sent, const QString& setup)
{
    try {
        // The old entry is filtered out before the new one is added, so a strategy saved twice
        // holds one entry, with the latest set-up.
        Json list = withoutStrategy(readPending(), sent);
        list.push_back(Json{{"run", json::ss(runToken())},
                            {"sid", sent.sid > 0 ? sent.sid : 0},
                            {"name", json::ss(sent.name)},
                            {"buyExpr", json::ss(sent.buyExpr)},
                            {"setup", json::ss(setup)}});
        writePending(list);
    } catch (const std::exception& e) {
        Log::warning(kPendingTag, QStringLiteral("保存待保存的回测配置失败: ") + QString::fromUtf8(e.what()));
    }
}

// Pass the record exactly as it was given to holdPendingBacktestSetup: for a new strategy its sid
// is still 0, and a copy with the id from the answer would not match the pending entry.
DbStatus storePendingBacktestSetup(const StrategyRecord& sent, std::int64_t sid, const QString& setup)
{
    // Written before the pending entry goes, so a kill between the two steps leaves the entry for
    // a later run to settle. The caller gets the status of this write; trouble with the pending
    // list is just logged.
    const DbStatus stored = StockDataService::instance().putConfigValue(backtestSetupKey(sid), setup);
    try {
        const Json list = readPending();
        const Json rest = withoutStrategy(list, sent);
        // Filtering can only shorten the list, so an equal size means nothing was removed and the
        // write can be skipped.
        if (rest.size() != list.size())
            writePending(rest);
    } catch (const std::exception& e) {
        Log::warning(kPendingTag, QStringLiteral("保存待保存的回测配置失败: ") + QString::fromUtf8(e.what()));
    }
    return stored;
}

void settlePendingBacktestSetups(const QList<StrategyRecord>& listed)
{
    try {
        const Json list = readPending();
        Json kept = Json::array();
        bool changed = false;
        for (const Json& e : list) {
            // An entry without a token reads as an empty string, differs from the current one and
            // so counts as an earlier run's.
            if (json::asString(e.value("run", Json())).value_or(QString()) == runToken()) {
                kept.push_back(e);
                continue;
            }
            changed = true;
            const std::optional<QString> setup = json::asString(e.value("setup", Json()));
            const std::int64_t sid = json::asInteger(e.value("sid", Json())).value_or(0);
            const QString name = json::asString(e.value("name", Json())).value_or(QString());
            const QString buy = json::asString(e.value("buyExpr", Json())).value_or(QString());
            const StrategyRecord* found = nullptr;
            for (const StrategyRecord& r : listed) {
                // Name and buy rule must agree even when the id is known: a listed strategy with
                // the right id but another rule does not have what was sent, and the entry is
                // dropped.
                if (r.name != name || r.buyExpr != buy || (sid > 0 && r.sid != sid))
                    continue;
                // For an entry without an id several strategies can match; with sids 12 and 15 the
                // set-up goes to 15.
                if (!found || r.sid > found->sid)
                    found = &r;
            }
            if (!found || !setup)
                continue;
            const DbStatus s = StockDataService::instance().putConfigValue(backtestSetupKey(found->sid), *setup);
            if (!s.ok())
                Log::warning(kPendingTag, QStringLiteral("保存回测配置失败: ") + s.error());
        }
        // With no entry of an earlier run the stored list stays untouched, which is the usual case
        // when lists are loaded repeatedly.
        if (changed)
            writePending(kept);
    } catch (const std::exception& e) {
        Log::warning(kPendingTag, QStringLiteral("保存待保存的回测配置失败: ") + QString::fromUtf8(e.what()));
    }
}

QList<PendingBacktestSetup> pendingBacktestSetups()
{
    QList<PendingBacktestSetup> out;
    try {
        for (const Json& e : readPending()) {
            PendingBacktestSetup p;
            p.sid = json::asInteger(e.value("sid", Json())).value_or(0);
            p.name = json::asString(e.value("name", Json())).value_or(QString());
            p.buyExpr = json::asString(e.value("buyExpr", Json())).value_or(QString());
            p.setup = json::asString(e.value("setup", Json())).value_or(QString());
            p.ofThisRun = json::asString(e.value("run", Json())).value_or(QString()) == runToken();
            out.append(p);
        }
    } catch (const std::exception&) {
    }
    return out;
}

void startNewRunForTests()
{
    runToken() = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace tavo
