// Strategy endpoints: the schema, each user's strategies (list, get, create, update, delete),
// presets, validation, the market scan and the backtest.
#include "tools/devserver/dev_backtest.h"
#include "tools/devserver/dev_screening.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_strategies.h"
#include "tools/devserver/strategy_schema_document.h"

#include <QDateTime>
#include <cmath>
#include <functional>

namespace tavo::dev {

namespace {

// The last path segment as a number: "strategy/42" gives 42. A segment that is not a number, or
// too large for 64 bits, gives 0, which the callers pass to the store like any other sid.
qint64 sidFromPath(const QString& path)
{
    bool ok = false;
    const qint64 sid = path.section(QLatin1Char('/'), -1).toLongLong(&ok);
    return ok ? sid : 0;
}

// Recognised by phone number, not by id. The result goes only to the strategies' list(); get,
// create, update and remove are not told which account is the demo one.
bool isDemo(const DevUser& user)
{
    return user.phone == DevUsers::demoPhone();
}

// Shared by create and update. A returned value is the refusal to send; nullopt means the record
// may go on to the store. Only its form and its name are checked here.
std::optional<DevReply> badRecord(const DevRequest& r)
{
    if (!r.bodyIsJson || !r.body.is_object())
        return DevReply::refuse(400, QStringLiteral("请求体应为策略对象"));
    // Trimmed for the test alone, so that a name of spaces is refused; the body is passed on as it
    // was sent.
    if (jsonText(r.body, "name").trimmed().isEmpty())
        return DevReply::refuse(400, QStringLiteral("策略名称不能为空"));
    return std::nullopt;
}

// Missing, null, text and non-finite values all give nullopt, so the result cannot tell an absent
// field from a wrong one. Where absence has a meaning of its own, as for the fees, the caller asks
// contains() first.
std::optional<double> bodyNumber(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        return std::nullopt;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

// A ratio of the stored strategy's uiMeta, 100 when it has none.
double ratioOf(const Json& record, const char* key)
{
    const auto meta = record.find("uiMeta");
    if (meta == record.end() || !meta->is_object())
        return 100;
    const auto it = meta->find(key);
    return it != meta->end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<double>() : 100;
}

// Compared after the codes are collected: 10 pass, 11 are refused.
constexpr int kMaxBacktestCodes = 10;

// POST strategy/test {sids, start, end, code, codes, initialCapital, buyFee, sellFee}: the
// strategy's stored rules on each code; one row per code with bars in the range.
DevReply backtest(DevServer& s, const DevRequest& r)
{
    // The rules come from the stored strategy and never from the request, so an edited strategy
    // has to be saved before a backtest shows the change.
    if (!r.user)
        return DevReply::unauthorized();
    const Json& body = r.body;
    if (!body.is_object())
        return DevReply::refuse(400, QStringLiteral("请求体应为对象"));
    // A list by form, but only its first entry is used and checked: [7, "x"] backtests strategy 7.
    const auto sids = body.find("sids");
    if (sids == body.end() || !sids->is_array() || sids->empty() || !sids->front().is_number_integer())
        return DevReply::refuse(400, QStringLiteral("缺少策略编号"));
    // Filled step by step as the checks pass. It is local, so a refusal halfway simply drops it,
    // and devBacktestRows is reached only once all the checks are through.
    DevBacktestSetup setup;
    setup.sid = sids->front().get<qint64>();
    // The returned list is dropped. The call stays ahead of get() because it is the one place
    // where the store learns whether this is the demo account; the other handlers that read or
    // change strategies do the same.
    s.strategies().list(r.user->id, isDemo(*r.user));
    const auto record = s.strategies().get(r.user->id, setup.sid);
    if (!record)
        return DevReply::refuse(404, QStringLiteral("策略不存在"));
    // The buy rule is the only one refused for being blank here; the other three go to the
    // compiler whatever they hold.
    if (jsonText(*record, "buyExpr").trimmed().isEmpty())
        return DevReply::refuse(400, QStringLiteral("策略没有买入条件"));

    // An array in "codes" wins over "code" even when it is empty, so {"codes": [], "code":
    // "600000"} ends in the refusal below. Any other type, null included, falls back to "code".
    const auto codes = body.find("codes");
    if (codes != body.end() && codes->is_array()) {
        for (const Json& c : *codes) {
            if (!c.is_string())
                return DevReply::refuse(400, QStringLiteral("股票代码应为文本"));
            setup.codes << QString::fromStdString(c.get<std::string>()).trimmed();
        }
    } else if (!jsonText(body, "code").trimmed().isEmpty()) {
        setup.codes << jsonText(body, "code").trimmed();
    }
    if (setup.codes.isEmpty())
        return DevReply::refuse(400, QStringLiteral("请至少选择一只回测股票"));
    if (setup.codes.size() > kMaxBacktestCodes)
        return DevReply::refuse(400, QStringLiteral("回测股票最多 %1 只").arg(kMaxBacktestCodes));
    // An unreadable or impossible date such as 2024-02-30 becomes an invalid QDate, so isValid()
    // covers both. It has to be tested before the two are compared. Equal dates pass and make a
    // range of one day.
    setup.start = QDate::fromString(jsonText(body, "start"), QStringLiteral("yyyy-MM-dd"));
    setup.end = QDate::fromString(jsonText(body, "end"), QStringLiteral("yyyy-MM-dd"));
    if (!setup.start.isValid() || !setup.end.isValid())
        return DevReply::refuse(400, QStringLiteral("回测日期应为 yyyy-MM-dd"));
    if (setup.start > setup.end)
        return DevReply::refuse(400, QStringLiteral("开始日期不能晚于结束日期"));
    const std::optional<double> capital = bodyNumber(body, "initialCapital");
    if (!capital || *capital <= 0)
        return DevReply::refuse(400, QStringLiteral("初始资金应大于 0"));
    if (*capital > DevBacktestSetup::kMaxInitialCapital)
        return DevReply::refuse(400, QStringLiteral("初始资金过大"));
    setup.initialCapital = *capital;
    // An absent fee means 0, but a fee that is present and not a number stays nullopt and is
    // refused below, so a mistyped field is not taken for free trading.
    const std::optional<double> buyFee = body.contains("buyFee") ? bodyNumber(body, "buyFee") : std::optional(0.0);
    const std::optional<double> sellFee = body.contains("sellFee") ? bodyNumber(body, "sellFee") : std::optional(0.0);
    // Fees are fractions, not percentages: 0.001 stands for 0.1 %, and 1, the whole amount, is
    // already refused.
    if (!buyFee || !sellFee || *buyFee < 0 || *sellFee < 0 || *buyFee >= 1 || *sellFee >= 1)
        return DevReply::refuse(400, QStringLiteral("手续费率无效"));
    setup.buyFee = *buyFee;
    setup.sellFee = *sellFee;
    setup.buyPercent = ratioOf(*record, "buyPercent");
    setup.sellPercent = ratioOf(*record, "sellPercent");
    setup.tpPercent = ratioOf(*record, "tpPercent");
    setup.slPercent = ratioOf(*record, "slPercent");
    // Only a JSON true switches it on; 1, "true" or a missing key leave it off.
    const auto t0 = record->find("t0");
    setup.t0 = t0 != record->end() && t0->is_boolean() && t0->get<bool>();

    // Pairs each stored key with its place in setup. The pointers reach into the local setup, so
    // it must not be moved or copied from before the loop is done.
    const std::pair<const char*, DevRule*> rules[] = {
        {"buyExpr", &setup.buy}, {"sellExpr", &setup.sell}, {"takeProfitExpr", &setup.takeProfit}, {"stopLossesExpr", &setup.stopLoss}};
    for (const auto& [key, rule] : rules) {
        QString error;
        // Compiled in table order, so with several broken rules the client sees the error of the
        // first one, the buy rule before the sell rule.
        std::optional<DevRule> compiled = DevRule::compile(jsonText(*record, key), &error);
        if (!compiled)
            return DevReply::refuse(400, error);
        *rule = std::move(*compiled);
    }

    // Written as text: the series are long. wrong-type writes one whole number with a fraction,
    // which the client must refuse.
    DevReply reply;
    reply.dataText = devBacktestRows(setup, QDateTime::fromMSecsSinceEpoch(s.nowMs()).date(), r.dataFault == DevDataFault::WrongType);
    return reply;
}

} // namespace

void registerStrategyRoutes(DevServer& server)
{
    // The one route of this group that answers without a signed-in user; it depends on the
    // server's variant alone.
    server.addRoute("GET", QStringLiteral("strategy/schema"),
                    [](DevServer& s, const DevRequest&) { return DevReply::ok(strategySchemaDocument(s.variants().extraSchemaCategory)); });

    server.addRoute("GET", QStringLiteral("strategy/list"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        Json list = Json::array();
        for (const Json& record : s.strategies().list(r.user->id, isDemo(*r.user)))
            list.push_back(record);
        // One record the client cannot read: its sid as text.
        if (r.dataFault == DevDataFault::WrongType && !list.empty())
            list[0]["sid"] = std::to_string(jsonInteger(list[0], "sid", 0));
        return DevReply::ok(std::move(list));
    });

    // The pattern also covers strategy/list, strategy/schema and strategy/presets. Here those
    // words would read as sid 0, so they depend on their own exact routes being chosen.
    server.addRoute("GET", QStringLiteral("strategy/*"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        s.strategies().list(r.user->id, isDemo(*r.user));
        const auto record = s.strategies().get(r.user->id, sidFromPath(r.path));
        return record ? DevReply::ok(*record) : DevReply::refuse(404, QStringLiteral("策略不存在"));
    });

    server.addRoute("POST", QStringLiteral("strategy"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        if (auto bad = badRecord(r))
            return *bad;
        s.strategies().list(r.user->id, isDemo(*r.user));
        return DevReply::ok(s.strategies().create(r.user->id, r.body));
    });

    // The path carries no sid; the whole body goes to update(), and an empty result becomes the
    // 404.
    server.addRoute("PUT", QStringLiteral("strategy"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        if (auto bad = badRecord(r))
            return *bad;
        s.strategies().list(r.user->id, isDemo(*r.user));
        const auto stored = s.strategies().update(r.user->id, r.body);
        return stored ? DevReply::ok(*stored) : DevReply::refuse(404, QStringLiteral("策略不存在"));
    });

    server.addRoute("DELETE", QStringLiteral("strategy/*"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        s.strategies().list(r.user->id, isDemo(*r.user));
        return s.strategies().remove(r.user->id, sidFromPath(r.path)) ? DevReply::ok()
                                                                       : DevReply::refuse(404, QStringLiteral("策略不存在"));
    });

    server.addRoute("GET", QStringLiteral("strategy/presets"), [](DevServer&, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        Json list = Json::array();
        for (const Json& p : DevStrategies::presetStrategies())
            list.push_back(p);
        // A text among the objects: the client cannot read the answer.
        if (r.dataFault == DevDataFault::WrongType)
            list[1] = "均线金叉";
        return DevReply::ok(std::move(list));
    });

    // The server argument is unnamed because nothing is read or stored: the answer depends on the
    // sent uiMeta alone.
    server.addRoute("POST", QStringLiteral("strategy/validate"), [](DevServer&, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        const auto meta = r.body.is_object() ? r.body.find("uiMeta") : r.body.end();
        if (!r.body.is_object() || meta == r.body.end() || !meta->is_object())
            return DevReply::refuse(400, QStringLiteral("缺少 uiMeta"));
        Json warnings = Json::array();
        // Warnings do not refuse anything. The reply is a success either way, with an empty array
        // when there is nothing to say.
        for (const QString& w : strategyWarnings(*meta))
            warnings.push_back(w.toStdString());
        return DevReply::ok(Json{{"semanticWarnings", std::move(warnings)}});
    });

    server.addRoute("POST", QStringLiteral("strategy/scan"), [](DevServer& s, const DevRequest& r) {
        if (!r.user)
            return DevReply::unauthorized();
        // A body that is not an object counts as sid 0 and takes the same path through the lookup
        // as an unknown strategy.
        const qint64 sid = r.body.is_object() ? jsonInteger(r.body, "sid", 0) : 0;
        s.strategies().list(r.user->id, isDemo(*r.user));
        const std::optional<Json> stored = s.strategies().get(r.user->id, sid);
        if (!stored)
            return DevReply::refuse(404, QStringLiteral("策略不存在"));
        // Seeded by the buy rule too, so that a changed condition gives another list.
        const QString buyExpr = jsonText(*stored, "buyExpr");
        DevScreeningQuery q;
        // The sid is filled in first and the four texts in one call, so a "%3" inside a buy rule
        // stays as it is and is not replaced by a later argument.
        q.seedText = QStringLiteral("strategy/scan|%1|%2|%3|%4|%5").arg(sid).arg(buyExpr, r.field("date"), r.field("klt"), r.field("scope"));
        q.date = r.field("date");
        q.scope = r.field("scope");
        // A size set through dev/scan-size wins, 0 included. Otherwise the seed decides between 8
        // and 40: a remainder of 0 gives 8, one of 32 gives 40.
        q.size = devScanSize(s).value_or(8 + int(std::hash<std::string>{}(q.seedText.toStdString()) % 33));
        q.today = QDateTime::fromMSecsSinceEpoch(s.nowMs()).date();
        Json answer = devScreeningAnswer(q);
        if (devScanSize(s)) {
            // The first hits show every sign of a change: none, a fall and a rise.
            static const double kFirstIncs[] = {0.0, -1.5, 2.0};
            // A reference, so that the writes below land in the answer itself. With one or two
            // hits only the first one or two values are used.
            Json& list = answer["list"];
            for (std::size_t i = 0; i < list.size() && i < 3; ++i) {
                list[i]["inc"] = kFirstIncs[i];
                list[i]["latestInc"] = kFirstIncs[i];
            }
        }
        if (r.dataFault == DevDataFault::WrongType && !answer["list"].empty())
            answer["list"][0]["mcap"] = "12.5";
        return DevReply::ok(std::move(answer));
    });

    server.addRoute("POST", QStringLiteral("strategy/test"), backtest);
}

} // namespace tavo::dev
