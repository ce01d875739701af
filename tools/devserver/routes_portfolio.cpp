// The signed-in user's simulated tracking pool: paper positions kept per user in the store, priced
// on every list from the day bars (the latest close, the return, the trading days held and whether
// the highs or lows since the entry day reached the take-profit or stop-loss line), with the pool's
// statistics; create, update, delete and close. The demo account starts with six positions.
#include "tools/devserver/dev_kline.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

namespace tavo::dev {

namespace {

// Every store call for positions passes this kind, both when drawing ids and when reading, writing
// or removing documents. Changing the text would leave the positions already stored under the old
// kind out of reach of all the handlers below.
const QString kPositionKind = QStringLiteral("portfolio");
// 400 answers a malformed body, a value out of range or a second close. 404 answers an id that has
// no document under the caller.
constexpr qint64 kPositionBadRequest = 400;
constexpr qint64 kPositionNotFound = 404;

// The day comes from the server's clock, not from the system's, so date checks, pricing and the
// demo seed agree on what today is. The conversion yields local time, so the date is the local
// calendar day.
QDate portfolioToday(const DevServer& server)
{
    return QDateTime::fromMSecsSinceEpoch(server.nowMs()).date();
}

QString portfolioStamp(const DevServer& server)
{
    return QDateTime::fromMSecsSinceEpoch(server.nowMs()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Halves round away from zero, as std::round does. For example 7.6923 with two decimals becomes
// 769.23, then 769, then 7.69.
double portfolioRound(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A missing key, a null or a value of another type all give an empty text, so callers can compare
// or parse the result without testing for the key first.
QString positionText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Zero stands for a missing or non-numeric value as well as for a real zero. The pricing code
// relies on this: it takes a cost, a line or an exit price into account only when it lies on the
// proper side of zero.
double positionNumber(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A body value of the expected kind, absent, or wrong (then the request is refused).
enum class PositionField { Absent, Ok, Wrong };

// Null counts as absent, so a client may send null to leave a field alone. Callers may read out
// only after Ok: Absent leaves it as it was, and a number that is not finite has been written to
// it before Wrong is returned.
PositionField positionNumberField(const Json& body, const char* key, double& out)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return PositionField::Absent;
    if (!it->is_number())
        return PositionField::Wrong;
    out = it->get<double>();
    return std::isfinite(out) ? PositionField::Ok : PositionField::Wrong;
}

// The text is trimmed, and an empty one is still Ok rather than Absent, which is what lets an
// update clear the notes. On Absent the out text keeps what the caller had in it before.
PositionField positionTextField(const Json& body, const char* key, QString& out)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return PositionField::Absent;
    if (!it->is_string())
        return PositionField::Wrong;
    out = QString::fromStdString(it->get<std::string>()).trimmed();
    return PositionField::Ok;
}

// Only a JSON integer is accepted: 7 passes, while "7" and 7.0 give nothing. The object test
// covers a request without a usable body, so callers need no check of their own before this one.
std::optional<qint64> positionIdIn(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find("id");
    if (it == body.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

// ETF prices carry three decimals and the others two. Every price taken from the bars goes through
// this, so costs, current prices and closing prices of one security share the same precision.
int positionDecimals(const DevSeries& series)
{
    return series.kind == DevSecurityKind::Etf ? 3 : 2;
}

// The stored position with what the server works out from the bars up to today.
Json pricedPosition(const Json& stored, const QDate& today)
{
    // The results go into a copy. Callers store the position before they price it, so the fields
    // worked out here reach the reply but are not written to the store.
    Json p = stored;
    const double cost = positionNumber(stored, "cost_price");
    const bool closed = positionText(stored, "status") == QLatin1String("closed");
    const QDate buy = QDate::fromString(positionText(stored, "buy_date"), QStringLiteral("yyyy-MM-dd"));
    const QDate close = QDate::fromString(positionText(stored, "close_date"), QStringLiteral("yyyy-MM-dd"));
    // A closed position stops counting at its close date, so later bars can neither lengthen the
    // holding nor set a hit flag. A closed one whose date does not parse is counted up to today.
    const QDate last = closed && close.isValid() ? close : today;
    double current = 0;
    int held = 0;
    bool tpHit = false;
    bool slHit = false;
    const double tp = positionNumber(stored, "target_tp");
    const double sl = positionNumber(stored, "target_sl");
    // With an unknown code or no bars the current price stays 0, no days are counted and both
    // flags stay false. A closed position still gets its return below, since that rests on the
    // stored closing price.
    if (const auto series = devKline().series(positionText(stored, "code"), today); series && !series->bars.isEmpty()) {
        // This is the market's latest close even for a closed position, whose return is worked out
        // from its own closing price instead.
        current = portfolioRound(series->bars.last().close, positionDecimals(*series));
        for (const DevDailyBar& bar : series->bars) {
            // The entry is made at the entry day's close: its own high and low come before it.
            if (!buy.isValid() || bar.date <= buy || bar.date > last)
                continue;
            // Bars are counted, not calendar days. An entry on a Friday followed by a Monday bar
            // gives 1, and an entry on the day of the latest bar gives 0.
            ++held;
            // The target is a percentage above cost, and 0 means no line. A cost of 20 with a
            // target of 8 puts the line at 21.60. The small tolerance keeps a high exactly on the
            // line from being missed through binary rounding. Once set, the flag stays set even if
            // the price falls back.
            if (tp > 0 && cost > 0 && bar.high >= cost * (1 + tp / 100) - 1e-9)
                tpHit = true;
            // The mirror case: the stop is a negative percentage, so a cost of 20 with -5 puts the
            // line at 19.00. Both flags may end up true, since each line is tested on its own.
            if (sl < 0 && cost > 0 && bar.low <= cost * (1 + sl / 100) + 1e-9)
                slHit = true;
        }
    }
    const double exit = closed ? positionNumber(stored, "close_price") : current;
    p["current_price"] = current;
    // A cost of 20 and an exit of 21.5 give 7.5. The test on exit matters when there is no quote:
    // a price of 0 would otherwise show as a loss of 100 percent.
    p["profit_rate"] = cost > 0 && exit > 0 ? portfolioRound((exit - cost) / cost * 100, 2) : 0.0;
    p["hold_days"] = held;
    p["tp_hit"] = tpHit;
    p["sl_hit"] = slHit;
    return p;
}

// Reads the fields a create or an update may carry into the position; a refusal when one is wrong.
std::optional<DevReply> applyPositionFields(const Json& body, Json& position, const QDate& today, bool creating)
{
    // One variable serves all the numeric fields, so it may be read only in an Ok branch. The
    // position is changed field by field, and a later refusal leaves it partly changed; callers
    // must return on a refusal without storing it.
    double number = 0;
    switch (positionNumberField(body, "cost_price", number)) {
    case PositionField::Wrong: return DevReply::refuse(kPositionBadRequest, QStringLiteral("建仓成本价格式错误"));
    case PositionField::Ok:
        // Zero is refused along with negatives because the return is divided by the cost.
        if (number <= 0)
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("建仓成本价必须大于 0"));
        position["cost_price"] = number;
        break;
    case PositionField::Absent:
        // A new position must name its cost, while an update that leaves it out keeps the stored
        // one.
        if (creating)
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("建仓成本价必须大于 0"));
        break;
    }
    QString text;
    switch (positionTextField(body, "buy_date", text)) {
    case PositionField::Wrong: return DevReply::refuse(kPositionBadRequest, QStringLiteral("建仓日期格式错误"));
    case PositionField::Ok: {
        // Parsing checks the calendar as well as the layout, so 2024-02-30 is refused. What is
        // stored can therefore be parsed again with the same pattern when the position is priced.
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("建仓日期格式错误"));
        // Today itself is allowed. Such a position simply has no later bars yet, so it shows 0
        // days held.
        if (date > today)
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("建仓日期不能晚于今天"));
        position["buy_date"] = text.toStdString();
        break;
    }
    case PositionField::Absent:
        // Only a create fills in today; an update without the field must not move the entry day.
        if (creating)
            position["buy_date"] = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        break;
    }
    for (const char* key : {"strategy_tag", "notes"}) {
        if (positionTextField(body, key, text) == PositionField::Wrong)
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("参数格式错误: ") + QLatin1String(key));
        // The text variable is shared with the date above and with the previous key, and an absent
        // field leaves it unchanged. Without this test a missing tag would be stored as the entry
        // date. An empty text that was sent does get written, which clears the field.
        if (body.contains(key) && !body.at(key).is_null())
            position[key] = text.toStdString();
    }
    switch (positionNumberField(body, "target_tp", number)) {
    case PositionField::Wrong: return DevReply::refuse(kPositionBadRequest, QStringLiteral("止盈线格式错误"));
    case PositionField::Ok:
        // The take-profit line is a percentage and 0 switches it off, so only negatives are
        // refused.
        if (number < 0)
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("止盈线不能为负数"));
        position["target_tp"] = number;
        break;
    case PositionField::Absent: break;
    }
    switch (positionNumberField(body, "target_sl", number)) {
    case PositionField::Wrong: return DevReply::refuse(kPositionBadRequest, QStringLiteral("止损线格式错误"));
    case PositionField::Ok:
        // The sign is part of the value: -5 means five percent below cost and 0 means no line. A
        // positive number is refused rather than turned around, as the pricing looks at negative
        // stops only.
        if (number > 0)
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("止损线应为负数或 0"));
        position["target_sl"] = number;
        break;
    case PositionField::Absent: break;
    }
    return std::nullopt;
}

// The statistics cover all of the user's positions, and the status filter narrows only the items.
// With four open and two closed positions, asking for closed ones returns two items beside a total
// of 6. The win rate and the average return include open positions at their current price.
DevReply listPortfolio(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    const QString status = req.query(QStringLiteral("status")).trimmed();
    const QDate today = portfolioToday(server);
    int holding = 0, closed = 0, wins = 0, losses = 0;
    double sum = 0;
    Json items = Json::array();
    const QList<DevDocument> docs = server.store().documents(req.user->id, kPositionKind);
    for (const DevDocument& doc : docs) {
        Json p = pricedPosition(doc.body, today);
        // The status and the rate are read before the position is moved into the items. Any status
        // other than closed counts as holding.
        const QString s = positionText(p, "status");
        (s == QLatin1String("closed") ? closed : holding)++;
        const double rate = positionNumber(p, "profit_rate");
        // Each comparison adds 0 or 1. A return of exactly 0 is neither a win nor a loss but still
        // counts in the total, so wins and losses need not add up to it.
        wins += rate > 0;
        losses += rate < 0;
        sum += rate;
        if (status.isEmpty() || s == status)
            items.push_back(std::move(p));
    }
    const qsizetype total = docs.size();
    // The requested fault is applied after the sums are done, so it changes one item's type and
    // leaves the statistics as they were. With no items there is nothing to alter.
    if (req.dataFault == DevDataFault::WrongType && !items.empty())
        items[0]["current_price"] = QString::number(positionNumber(items[0], "current_price")).toStdString(); // a price as text
    Json data = Json::object();
    data["total_positions"] = total;
    data["holding_count"] = holding;
    data["closed_count"] = closed;
    data["win_count"] = wins;
    data["loss_count"] = losses;
    // Multiplying by 100.0 keeps the division in floating point: 3 wins out of 7 give 42.86. An
    // empty pool answers 0 instead of dividing by zero.
    data["win_rate"] = total > 0 ? portfolioRound(wins * 100.0 / double(total), 2) : 0.0;
    data["avg_profit_rate"] = total > 0 ? portfolioRound(sum / double(total), 2) : 0.0;
    data["items"] = std::move(items);
    return DevReply::ok(std::move(data));
}

// Every check comes before the id is drawn and the document is written, so a refused request
// leaves the store untouched.
DevReply createPosition(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    if (!req.body.is_object())
        return DevReply::refuse(kPositionBadRequest, QStringLiteral("请求体应为 JSON 对象"));
    const QString code = positionText(req.body, "code").trimmed();
    const QDate today = portfolioToday(server);
    // An empty code skips the lookup and ends in the same refusal as an unknown one.
    const auto series = code.isEmpty() ? nullptr : devKline().series(code, today);
    if (!series)
        return DevReply::refuse(kPositionBadRequest, QStringLiteral("未知的证券代码: ") + code);
    // All the stored fields are set up front, so each position has the same shape whatever the
    // body left out. The zeros and empty texts are the values the readers above take as not set.
    Json position = Json::object();
    position["id"] = 0;
    position["user_id"] = req.user->id;
    position["code"] = code.toStdString();
    const QString name = positionText(req.body, "name").trimmed();
    // The client's name wins; the security's own name is used only when none was sent or it is
    // blank.
    position["name"] = (name.isEmpty() ? series->name : name).toStdString();
    position["cost_price"] = 0.0;
    position["buy_date"] = "";
    position["strategy_tag"] = "";
    position["target_tp"] = 0.0;
    position["target_sl"] = 0.0;
    position["status"] = "holding";
    position["close_price"] = 0.0;
    position["close_date"] = "";
    position["notes"] = "";
    if (auto refused = applyPositionFields(req.body, position, today, true))
        return *refused;
    const qint64 id = server.store().nextId(kPositionKind);
    position["id"] = id;
    position["created_at"] = portfolioStamp(server).toStdString();
    position["updated_at"] = position["created_at"];
    // The document's key is the decimal text of the same id that the body holds as an integer. The
    // other handlers rebuild the key from the integer a client sends, so the two must match.
    server.store().putDocument(req.user->id, kPositionKind, QString::number(id), position);
    server.log(QStringLiteral("position %1 created: %2").arg(id).arg(code));
    return DevReply::ok(pricedPosition(position, today));
}

// The caller's position named by the body's id, or the refusal to answer with.
struct FoundPosition {
    // Filled once the body has given a valid id, so that the caller can write back under the same
    // key.
    QString id;
    Json document;
    // Must be tested first: when it is set, the document holds nothing usable. When it is empty,
    // the request is known to have a user, and callers dereference that user without another
    // check.
    std::optional<DevReply> refused;
};

// The lookup runs under the caller's own user id, so the id of someone else's position gets the
// same 404 as one that does not exist.
FoundPosition findPosition(DevServer& server, const DevRequest& req)
{
    FoundPosition found;
    if (!req.user) {
        found.refused = DevReply::unauthorized();
        return found;
    }
    const std::optional<qint64> id = positionIdIn(req.body);
    if (!id) {
        found.refused = DevReply::refuse(kPositionBadRequest, QStringLiteral("缺少参数 id"));
        return found;
    }
    found.id = QString::number(*id);
    std::optional<Json> stored = server.store().document(req.user->id, kPositionKind, found.id);
    if (!stored)
        found.refused = DevReply::refuse(kPositionNotFound, QStringLiteral("跟踪记录不存在"));
    else
        found.document = std::move(*stored);
    return found;
}

// Only the fields read by applyPositionFields can change; a code, name, status or closing price in
// the body is ignored. Closed positions can be edited too, and the reply shows their return worked
// out anew from the changed cost.
DevReply updatePosition(DevServer& server, const DevRequest& req)
{
    FoundPosition found = findPosition(server, req);
    if (found.refused)
        return *found.refused;
    Json& position = found.document;
    const QDate today = portfolioToday(server);
    if (auto refused = applyPositionFields(req.body, position, today, false))
        return *refused;
    position["updated_at"] = portfolioStamp(server).toStdString();
    server.store().putDocument(req.user->id, kPositionKind, found.id, position);
    return DevReply::ok(pricedPosition(position, today));
}

// The document itself is not needed here, so there is no lookup beforehand: the result of the
// removal decides between success and 404.
DevReply deletePosition(DevServer& server, const DevRequest& req)
{
    if (!req.user)
        return DevReply::unauthorized();
    // The id comes in the JSON body, not in the query.
    const std::optional<qint64> id = positionIdIn(req.body);
    if (!id)
        return DevReply::refuse(kPositionBadRequest, QStringLiteral("缺少参数 id"));
    if (!server.store().removeDocument(req.user->id, kPositionKind, QString::number(*id)))
        return DevReply::refuse(kPositionNotFound, QStringLiteral("跟踪记录不存在"));
    return DevReply::ok();
}

DevReply closePosition(DevServer& server, const DevRequest& req)
{
    FoundPosition found = findPosition(server, req);
    if (found.refused)
        return *found.refused;
    Json& position = found.document;
    // A second close is refused so that the price and date of the first one are not overwritten.
    if (positionText(position, "status") == QLatin1String("closed"))
        return DevReply::refuse(kPositionBadRequest, QStringLiteral("该持仓已平仓"));
    const QDate today = portfolioToday(server);
    // Fetched before the price is settled because both the default price and the close date depend
    // on it. A missing series is refused only when the client gave no price.
    const auto series = devKline().series(positionText(position, "code"), today);
    double price = 0;
    switch (positionNumberField(req.body, "close_price", price)) {
    case PositionField::Wrong: return DevReply::refuse(kPositionBadRequest, QStringLiteral("平仓价格式错误"));
    case PositionField::Ok:
        if (price <= 0)
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("平仓价必须大于 0"));
        break;
    case PositionField::Absent:
        // Without a price the position closes at the latest close.
        if (!series || series->bars.isEmpty())
            return DevReply::refuse(kPositionBadRequest, QStringLiteral("暂无行情，无法按现价平仓"));
        price = portfolioRound(series->bars.last().close, positionDecimals(*series));
        break;
    }
    // The position closes on the day of the latest bar. A close made on a Sunday after a Friday
    // bar is dated that Friday; today is used only when there are no bars.
    const QDate closeDate = series && !series->bars.isEmpty() ? series->bars.last().date : today;
    position["status"] = "closed";
    position["close_price"] = price;
    position["close_date"] = closeDate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    position["updated_at"] = portfolioStamp(server).toStdString();
    server.store().putDocument(req.user->id, kPositionKind, found.id, position);
    const double cost = positionNumber(position, "cost_price");
    // The same formula as the listed return, so both show the same figure: a cost of 20 closed at
    // 19 gives -5.
    const double finalProfit = cost > 0 ? portfolioRound((price - cost) / cost * 100, 2) : 0.0;
    return DevReply::ok(Json{{"final_profit", finalProfit}});
}

// A closed demo position that left at one of its lines: bought `back` bars before the latest at
// that day's close, sold at the line on the first later day whose high (take-profit) or low
// (stop-loss) reached it. Nothing when the other line came first (or on the same day) or neither
// came within `window` bars.
std::optional<Json> demoExitAtLine(const DevSeries& s, int back, double tp, double sl, bool atTakeProfit, int window)
{
    // With 100 bars and back at 60 the entry is index 39. A negative index means the history is
    // too short for this entry.
    const int buy = int(s.bars.size()) - 1 - back;
    if (buy < 0)
        return std::nullopt;
    const int decimals = positionDecimals(s);
    const double cost = portfolioRound(s.bars.at(buy).close, decimals);
    // The search starts on the bar after the entry, because the purchase is made at the entry
    // bar's close. An entry at index 39 with a window of 25 looks at indexes 40 to 64.
    for (int i = buy + 1; i < s.bars.size() && i <= buy + window; ++i) {
        const DevDailyBar& bar = s.bars.at(i);
        // These are the same comparisons and tolerances as in pricedPosition, so a position that
        // leaves at a line here also shows that line as hit when it is listed. Keep the two in
        // step.
        const bool tpReached = bar.high >= cost * (1 + tp / 100) - 1e-9;
        const bool slReached = bar.low <= cost * (1 + sl / 100) + 1e-9;
        if (!tpReached && !slReached)
            continue;
        // At least one line was reached by now, so equal flags mean both on one day, and a daily
        // bar cannot tell which came first. The search ends instead of going on, since the
        // position would already have left at that line.
        if (tpReached == slReached || tpReached != atTakeProfit)
            return std::nullopt;
        Json p = Json::object();
        p["cost_price"] = cost;
        p["buy_date"] = s.bars.at(buy).date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        // The sale is at the line, not at the bar's high or low: a cost of 20 with a take-profit
        // of 8 closes at 21.60.
        p["close_price"] = portfolioRound(cost * (1 + (atTakeProfit ? tp : sl) / 100), decimals);
        p["close_date"] = bar.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        return p;
    }
    return std::nullopt;
}

} // namespace

// Four open positions and two closed ones, one at its take-profit and one at its stop-loss line.
void seedDemoPortfolio(DevServer& server)
{
    const DevUser& demo = server.users().ensureDemo();
    const QDate today = portfolioToday(server);
    const QString stamp = portfolioStamp(server);
    QList<Json> positions;
    // Sets the same fields as createPosition, so seeded and created positions look alike in the
    // store; a field added there belongs here too. The cost, the dates and the id are filled in by
    // the later steps.
    auto base = [&](const QString& code, const DevSeries& s, const char* tag, double tp, double sl, const char* notes) {
        Json p = Json::object();
        p["id"] = 0;
        p["user_id"] = demo.id;
        p["code"] = code.toStdString();
        p["name"] = s.name.toStdString();
        p["cost_price"] = 0.0;
        p["buy_date"] = "";
        p["strategy_tag"] = tag;
        p["target_tp"] = tp;
        p["target_sl"] = sl;
        p["status"] = "holding";
        p["close_price"] = 0.0;
        p["close_date"] = "";
        p["notes"] = notes;
        p["created_at"] = stamp.toStdString();
        p["updated_at"] = stamp.toStdString();
        return p;
    };
    const struct {
        const char* code;
        const char* tag;
        int back; // trading days before the latest
        double tp, sl;
        const char* notes;
    } open[] = {
        {"600036", "B1选股", 24, 10, -5, "周线放量突破买入，预期看高到前高压力位"},
        {"300750", "倍量选股", 12, 15, -8, ""},
        {"510300", "", 35, 0, 0, "底仓跟踪指数"},
        {"002594", "异动选股", 6, 12, -6, "异动放量，回踩五日线介入"},
    };
    for (const auto& o : open) {
        const auto s = devKline().series(QString::fromLatin1(o.code), today);
        // The entry lies this many bars before the latest, so one more bar than that is needed: 24
        // takes at least 25. A shorter series is skipped, and fewer positions are seeded.
        if (!s || s->bars.size() <= o.back)
            continue;
        Json p = base(QString::fromLatin1(o.code), *s, o.tag, o.tp, o.sl, o.notes);
        const DevDailyBar& bar = s->bars.at(s->bars.size() - 1 - o.back);
        p["cost_price"] = portfolioRound(bar.close, positionDecimals(*s));
        p["buy_date"] = bar.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        positions << p;
    }
    // The two exits: the first candidate and entry day whose bars reach the line.
    const struct {
        const char* tag;
        double tp, sl;
        bool atTakeProfit;
        const char* notes;
    } exits[] = {
        {"打胜仗", 8, -5, true, "止盈离场"},
        {"自选跟踪", 10, -4, false, "跌破防守线止损"},
    };
    const char* candidates[] = {"000858", "601318", "600900", "000333", "002415", "688981", "600519", "000001"};
    QSet<QString> exited; // each exit on a stock of its own
    for (const auto& e : exits) {
        // The inner break leaves only the loop over entry days, so this flag is needed to stop the
        // search through the candidates as well. If no candidate fits, that exit is left out.
        bool placed = false;
        for (const char* code : candidates) {
            const auto s = devKline().series(QString::fromLatin1(code), today);
            if (!s || exited.contains(QString::fromLatin1(code)))
                continue;
            // Tried in this order until one works. The smallest distance, 30, exceeds the window
            // of 25 by 5, so each exit falls at least five bars before the latest.
            for (int back : {60, 45, 80, 30, 100}) {
                if (auto exit = demoExitAtLine(*s, back, e.tp, e.sl, e.atTakeProfit, 25)) {
                    Json p = base(QString::fromLatin1(code), *s, e.tag, e.tp, e.sl, e.notes);
                    // Copies the cost, the entry date and the closing price and date over the
                    // defaults. The status is not among them and has to be set separately.
                    for (auto it = exit->begin(); it != exit->end(); ++it)
                        p[it.key()] = it.value();
                    p["status"] = "closed";
                    positions << p;
                    exited.insert(QString::fromLatin1(code));
                    placed = true;
                    break;
                }
            }
            if (placed)
                break;
        }
    }
    // Nothing is written until all positions are built. Ids are drawn here, so each one goes both
    // into the document and into its key.
    server.store().transaction([&] {
        for (Json& p : positions) {
            const qint64 id = server.store().nextId(kPositionKind);
            p["id"] = id;
            server.store().putDocument(demo.id, kPositionKind, QString::number(id), p);
        }
    });
}

void registerPortfolioRoutes(DevServer& server)
{
    // The handlers are local to this file, so these registrations are the only way for a request
    // to reach them.
    server.addRoute("GET", QStringLiteral("app/portfolio/list"), listPortfolio);
    server.addRoute("POST", QStringLiteral("app/portfolio/create"), createPosition);
    server.addRoute("POST", QStringLiteral("app/portfolio/update"), updatePosition);
    server.addRoute("DELETE", QStringLiteral("app/portfolio/delete"), deletePosition);
    server.addRoute("POST", QStringLiteral("app/portfolio/close"), closePosition);
}

} // namespace tavo::dev
