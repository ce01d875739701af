/*
 * Keeps each user's strategies as JSON records and builds the sample sets that fill them. Reads
 * are answered from m_byUser, which the constructor loads from the store; every change goes to the
 * store first and then to the map, so the two stay equal. A second shared state, m_seen, marks
 * users already set up and decides whether list() may hand out starters. The builders at the top
 * assemble condition trees from tokens, leaves and roots, and seed() passes a chosen set to
 * replaceAll(). strategyWarnings() stands apart: it walks the four trees of a uiMeta and returns
 * texts, touching no stored record.
 */
#include "tools/devserver/dev_strategies.h"

#include "tools/devserver/dev_stock_universe.h"
#include "tools/devserver/dev_store.h"

#include <cmath>
#include <functional>

namespace tavo::dev {

namespace {

Json token(const char* type, const char* label, const char* value, int shift = 0)
{
    Json t = Json::object();
    t["type"] = type;
    t["label"] = label;
    t["value"] = value;
    // A shift of 0 is left out of the token. strategyWarnings reads a missing shift as 0, so both
    // spellings compare as equal.
    if (shift > 0)
        t["shift"] = shift;
    return t;
}

// A leaf has no children; its tokens read left to right as one comparison, such as MA5, OverUp,
// MA20.
Json leaf(const char* id, Json tokens)
{
    return Json{{"type", "condition"}, {"id", id}, {"tokens", std::move(tokens)}};
}

// The top group of one tree. Called with the id alone it gives an empty group, which collectLeaves
// treats as a tree without conditions. The logic is OR unless the caller overwrites logicType
// afterwards, as presetStrategies does.
Json root(const char* id, Json children = Json::array())
{
    return Json{{"type", "logical"}, {"id", id}, {"logicType", "OR"}, {"children", std::move(children)}};
}

// Take-profit comes before stop-loss in the arguments. Both are plain strings, so swapping them
// compiles and silently exchanges the two exits.
Json starter(const char* name, const char* buyExpr, const char* sellExpr, const char* tpExpr, const char* slExpr, Json meta)
{
    Json r = Json::object();
    r["name"] = name;
    r["buyExpr"] = buyExpr;
    r["sellExpr"] = sellExpr;
    r["stopLossesExpr"] = slExpr;
    r["takeProfitExpr"] = tpExpr;
    r["uiMeta"] = std::move(meta);
    // Every switch starts off; the sample sets turn on single ones, such as radarOn, after copying
    // a starter.
    r["t0"] = false;
    r["tradeOn"] = false;
    r["on"] = false;
    r["radarOn"] = false;
    r["quantity"] = 100;
    r["max"] = 0;
    r["min"] = 0;
    r["timeLevel"] = "1d";
    r["costPrice"] = 0.0;
    r["mode"] = 0;
    r["type"] = 1;
    return r;
}

// Every leaf object of a tree, depth first.
void collectLeaves(const Json& node, QList<const Json*>& out)
{
    // Missing trees arrive here as a null value and simply add nothing.
    if (!node.is_object())
        return;
    // A condition ends the descent, and it may be the root itself: the tree of cond_single_1
    // yields one leaf. The list holds pointers into the tree, so the tree must outlive the list
    // and stay unchanged meanwhile.
    if (jsonText(node, "type") == QLatin1String("condition")) {
        out.append(&node);
        return;
    }
    // A group whose children are not an array counts as empty, so the damaged tree of
    // variedStrategies, with text in that place, yields no leaves.
    const auto it = node.find("children");
    if (it != node.end() && it->is_array())
        for (const Json& c : *it)
            collectLeaves(c, out);
}

// Joins the labels, not the values, because the result is quoted in warnings: the tokens of
// cond_sl_wrong give "当前盈利% > -5".
QString leafText(const Json& tokens)
{
    QStringList parts;
    for (const Json& t : tokens)
        parts << jsonText(t, "label");
    return parts.join(QLatin1Char(' '));
}

// Tells a constant from an indicator code by parsing it: "2.0" gives true and 2, "MA20" gives
// false. On failure *value is set to 0, so check the result before using the number.
bool isNumber(const QString& text, double* value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

} // namespace

namespace {
constexpr qint64 kFirstSid = 1001;
// replaceAll and create must pass the same name and first number to nextId, so that seeded and
// created strategies draw their sids from one sequence.
const QString kSidSequence = QStringLiteral("strategy");
} // namespace

// Both containers are filled once here. Later reads do not go back to the store, so a method that
// writes only one of the two would leave them different until the next start.
DevStrategies::DevStrategies(DevStore& store)
    : m_store(store), m_byUser(store.strategies()), m_seen(store.strategyOwners())
{
}

// Each starter carries its rule twice, as an expression and as a tree, and the two must be edited
// together. A golden cross (OverUp) becomes three tests: with MA20 at 10 on both days and MA5
// going from 9.8 to 10.2, 9.8 < 10, 10.2 > 10 and 10.2 > 9.8 all hold.
QList<Json> DevStrategies::starterStrategies()
{
    Json cross = root("buy_root", Json::array({leaf("cond_starter_1", Json::array({token("indicator", "MA5", "MA5"),
                                                                                  token("operator", "金叉", "OverUp"),
                                                                                  token("indicator", "MA20", "MA20")}))}));
    Json surge = root("buy_root", Json::array({leaf("cond_starter_2",
                                                    Json::array({token("indicator", "成交量", "Volume"), token("operator", "大于", ">"),
                                                                 token("indicator", "5日均量", "VolMA5"), token("mathOp", "×", "*"),
                                                                 token("constant", "2.0", "2.0")}))}));
    Json macd = root("buy_root", Json::array({leaf("cond_starter_3", Json::array({token("indicator", "DIFF", "DIFF"),
                                                                                 token("operator", "金叉", "OverUp"),
                                                                                 token("indicator", "DEA", "DEA")}))}));
    Json tp = root("takeProfit_root",
                   Json::array({leaf("cond_starter_4", Json::array({token("indicator", "当前盈利%", "RuntimeProfitRatio"),
                                                                   token("operator", "大于等于", ">="), token("constant", "10", "10")}))}));
    Json sl = root("stopLoss_root",
                   Json::array({leaf("cond_starter_5", Json::array({token("indicator", "当前盈利%", "RuntimeProfitRatio"),
                                                                   token("operator", "小于等于", "<="), token("constant", "-5", "-5")}))}));
    // Other sets pick starters by position: 0 is the cross, 1 the volume surge, 2 the MACD one
    // with exits. Only the first has pinnedToHome, so copies of it stay pinned unless the copy
    // resets the key. Reordering this list changes those sets too.
    return {
        starter("均线金叉", "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)", "", "", "",
                Json{{"buyTree", cross}, {"sellTree", root("sell_root")}, {"takeProfitTree", root("takeProfit_root")},
                     {"stopLossTree", root("stopLoss_root")}, {"radarInterval", 15}, {"pinnedToHome", true}}),
        starter("放量突破", "Volume > VolMA5 * 2.0", "", "", "",
                Json{{"buyTree", surge}, {"sellTree", root("sell_root")}, {"takeProfitTree", root("takeProfit_root")},
                     {"stopLossTree", root("stopLoss_root")}, {"radarInterval", 30}}),
        starter("MACD金叉 止盈止损", "(prev1_DIFF < prev1_DEA && DIFF > DEA && DIFF > prev1_DIFF)", "", "RuntimeProfitRatio >= 10",
                "RuntimeProfitRatio <= -5",
                Json{{"buyTree", macd}, {"sellTree", root("sell_root")}, {"takeProfitTree", tp}, {"stopLossTree", sl},
                     {"radarInterval", 15}}),
    };
}

// Builds objects that only describe a strategy. They have no expressions, sid or owner, and
// nothing here stores them.
QList<Json> DevStrategies::presetStrategies()
{
    // The last argument chooses the type of the third token: true marks a constant such as "15",
    // false another indicator such as MA20.
    const auto row = [](const char* id, const char* left, const char* leftCode, const char* op, const char* opCode,
                        const char* right, const char* rightCode, bool constant) {
        return leaf(id, Json::array({token("indicator", left, leftCode), token("operator", op, opCode),
                                     token(constant ? "constant" : "indicator", right, rightCode)}));
    };
    const Json cross = row("preset_cross", "MA5", "MA5", "金叉", "OverUp", "MA20", "MA20", false);
    const Json surge = leaf("preset_surge", Json::array({token("indicator", "成交量", "Volume"), token("operator", "大于", ">"),
                                                         token("indicator", "5日均量", "VolMA5"), token("mathOp", "×", "*"),
                                                         token("constant", "2.0", "2.0")}));
    Json crossAndSurge = root("buy_root", Json::array({cross, surge}));
    // Replaces the OR set by root, because the description asks for the cross and the volume surge
    // at the same time.
    crossAndSurge["logicType"] = "AND";
    const Json takeProfit = root("takeProfit_root", Json::array({row("preset_tp", "当前盈利%", "RuntimeProfitRatio", "大于等于", ">=", "15", "15", true)}));
    const Json stopLoss = root("stopLoss_root", Json::array({row("preset_sl", "当前盈利%", "RuntimeProfitRatio", "小于等于", "<=", "-6", "-6", true)}));
    const Json sell = root("sell_root", Json::array({row("preset_sell", "收盘价", "Close", "下破", "OverDown", "MA20", "MA20", false)}));
    // The exit trees start as null rather than as empty groups; a preset with exits overwrites all
    // three afterwards.
    const auto preset = [](const char* name, const char* desc, Json tags, Json buy) {
        return Json{{"name", name}, {"desc", desc}, {"tags", std::move(tags)}, {"buyTree", std::move(buy)}, {"sellTree", nullptr},
                    {"takeProfitTree", nullptr}, {"stopLossTree", nullptr}};
    };
    Json first = preset("均线金叉放量", "5日均线上穿20日均线，同时成交量放大到5日均量的2倍以上。", Json::array({"趋势", "放量"}), crossAndSurge);
    // Three names stand against two codes here, and the names mix two separators, so a reader
    // cannot pair the lists by position without checking their lengths.
    first["stockNames"] = "贵州茅台，平安银行、宁德时代";
    first["codes"] = "600519,000001";
    // Fees are fractions while the percent fields are whole numbers: the preset described as one
    // per mille has sellFee 0.001, whereas selling everything is sellPercent 100.
    first["buyFee"] = 0.00025;
    first["sellFee"] = 0.0011;
    first["buyPercent"] = 50;
    first["sellPercent"] = 100;
    first["tpPercent"] = 100;
    first["slPercent"] = 100;
    Json single = preset("MACD金叉", "DIFF 上穿 DEA 时买入。", Json::array({"动量"}),
                         root("buy_root", Json::array({row("preset_macd", "DIFF", "DIFF", "金叉", "OverUp", "DEA", "DEA", false)})));
    single["stockName"] = "平安银行";
    single["code"] = "000001";
    // Carries no tags and no sample stocks: the stock keys are absent, not empty.
    Json bare = preset("放量突破", "成交量大于5日均量的2倍。", Json::array(), root("buy_root", Json::array({surge})));
    Json exits = preset("金叉止盈止损", "均线金叉买入，跌破20日线卖出，盈利15%止盈，亏损6%止损。", Json::array({"趋势", "风控"}),
                        root("buy_root", Json::array({cross})));
    exits["sellTree"] = sell;
    exits["takeProfitTree"] = takeProfit;
    exits["stopLossTree"] = stopLoss;
    exits["stockNames"] = "贵州茅台";
    exits["codes"] = "600519";
    Json fee = preset("低佣金叉", "均线金叉，卖出佣金千分之一。", Json::array({"趋势"}), root("buy_root", Json::array({cross})));
    fee["sellFee"] = 0.001;
    fee["stockNames"] = "宁德时代";
    fee["codes"] = "300750";
    Json wide = preset("双股金叉", "两只示例标的，代码用全角逗号分隔。", Json::array({"示例"}), root("buy_root", Json::array({cross})));
    wide["stockNames"] = "贵州茅台、平安银行";
    // The reverse of the first preset: here the codes are split by a full-width comma, there by an
    // ASCII one.
    wide["codes"] = "600519，000001";
    return {first, single, bare, exits, fee, wide};
}

QList<Json> DevStrategies::variedStrategies()
{
    QList<Json> out = starterStrategies();
    // A separate copy, because out grows below while like() goes on reading the three starters by
    // index.
    const QList<Json> starters = out;
    // Copies a starter and changes only its name and buy expression. The trees stay those of the
    // starter, so here the expression and the buy tree may describe different conditions.
    const auto like = [&starters](int index, const char* name, const char* buyExpr) {
        Json r = starters.at(index);
        r["name"] = name;
        r["buyExpr"] = buyExpr;
        return r;
    };
    Json official = like(0, "官方精选·均线多头", "MA5 > MA10 && MA10 > MA20");
    // replaceAll puts this 0 back after normalized has dropped it. The record is still filed under
    // the user being seeded and gets a sid like the others.
    official["userId"] = 0;
    out << official;
    Json radar = like(1, "盘中雷达·放量", "Volume > VolMA5 * 2.0");
    radar["radarOn"] = true;
    radar["uiMeta"]["radarInterval"] = 7;
    out << radar;
    // The expression is blanks, not empty, so a plain test for an empty string does not catch it.
    // The buy tree is still the MACD one.
    Json blank = like(2, "空条件草稿", "   ");
    blank["uiMeta"]["pinnedToHome"] = true;
    blank["radarOn"] = true;
    blank["uiMeta"]["radarInterval"] = 30;
    out << blank;
    Json damaged = like(1, "条件树损坏", "Close > MA20");
    damaged["uiMeta"]["buyTree"] = Json{{"type", "logical"}, {"id", "buy_root"}, {"logicType", "XOR"}, {"children", "坏数据"}};
    out << damaged;
    Json textPin = like(0, "文字置顶标记", "Close > MA60");
    textPin["uiMeta"]["pinnedToHome"] = "true";
    out << textPin;
    // The empty name completes the set: three starters and six odd records make nine.
    out << like(2, "", "DIFF > DEA");
    return out;
}

QList<Json> DevStrategies::editorStrategies()
{
    QList<Json> out = starterStrategies();
    // Held by value, since out is appended to below and a reference into it could dangle while
    // named() still uses it.
    const Json starter0 = out.first();
    const auto named = [&starter0](const char* name, const char* buyExpr) {
        Json r = starter0;
        r["name"] = name;
        r["buyExpr"] = buyExpr;
        // The first starter is pinned to home; without this reset every copy would be pinned as
        // well.
        r["uiMeta"]["pinnedToHome"] = false;
        return r;
    };
    const auto maCross = [](const char* id) {
        return leaf(id, Json::array({token("indicator", "MA5", "MA5"), token("operator", "金叉", "OverUp"), token("indicator", "MA20", "MA20")}));
    };
    // The operator and the constant serve as both label and value. Only the indicator has two
    // spellings, as in label RSI6 with value RSI1.
    const auto compare = [](const char* id, const char* label, const char* value, const char* op, const char* constant) {
        return leaf(id, Json::array({token("indicator", label, value), token("operator", op, op), token("constant", constant, constant)}));
    };
    // Groups three deep in the buy tree, and rows in every exit set.
    Json deepest = Json{{"type", "logical"}, {"id", "logic_deep_3"}, {"logicType", "OR"},
                        {"children", Json::array({compare("cond_deep_3a", "RSI6", "RSI1", "<", "20"),
                                                  compare("cond_deep_3b", "收盘价", "Close", ">", "10")})}};
    // Built from the inside out, because each group is copied into its parent; a later change to
    // deepest would not reach middle.
    Json middle = Json{{"type", "logical"}, {"id", "logic_deep_2"}, {"logicType", "AND"},
                       {"children", Json::array({compare("cond_deep_2a", "成交量", "Volume", ">", "100000"), deepest})}};
    Json top = Json{{"type", "logical"}, {"id", "logic_deep_1"}, {"logicType", "OR"},
                    {"children", Json::array({maCross("cond_deep_1a"), middle})}};
    Json deep = named("三层条件组", "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)");
    // The whole tree reads: Close > 5 AND (MA5 crosses above MA20 OR (Volume > 100000 AND (RSI1 <
    // 20 OR Close > 10))). collectLeaves returns its five conditions in just that order.
    deep["uiMeta"]["buyTree"] = Json{{"type", "logical"}, {"id", "buy_root"}, {"logicType", "AND"},
                                     {"children", Json::array({compare("cond_deep_0", "收盘价", "Close", ">", "5"), top})}};
    deep["uiMeta"]["sellTree"] = root("sell_root", Json::array({compare("cond_deep_sell", "收盘价", "Close", "<", "4")}));
    deep["uiMeta"]["takeProfitTree"] = root("takeProfit_root", Json::array({compare("cond_deep_tp", "当前盈利%", "RuntimeProfitRatio", ">=", "12")}));
    deep["uiMeta"]["stopLossTree"] = root("stopLoss_root", Json::array({compare("cond_deep_sl", "当前盈利%", "RuntimeProfitRatio", "<=", "-6")}));
    out << deep;
    // A buy tree stored as one condition, not a group.
    Json single = named("单条件买入", "(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)");
    single["uiMeta"]["buyTree"] = maCross("cond_single_1");
    out << single;
    // A token whose "type" is a number: the tree cannot be read.
    Json unreadable = named("条件无法读取", "Close > MA20");
    Json bad = token("indicator", "收盘价", "Close");
    // The token helper can only write text as a type, so the number is put in afterwards.
    bad["type"] = 3;
    unreadable["uiMeta"]["buyTree"] = root("buy_root", Json::array({leaf("cond_bad_1", Json::array({bad}))}));
    out << unreadable;
    // Stop-loss rows and nothing else.
    Json stopOnly = named("仅止损条件", "");
    stopOnly["uiMeta"]["buyTree"] = root("buy_root");
    stopOnly["uiMeta"]["stopLossTree"] = root("stopLoss_root", Json::array({compare("cond_sl_only_1", "当前盈利%", "RuntimeProfitRatio", "<=", "-5"),
                                                                           compare("cond_sl_only_2", "当前盈利%", "RuntimeProfitRatio", "<=", "-8")}));
    // The two rows sit in an OR group, hence the || here. At -6 the first row already holds; at -9
    // both do.
    stopOnly["stopLossesExpr"] = "RuntimeProfitRatio <= -5 || RuntimeProfitRatio <= -8";
    out << stopOnly;
    return out;
}

// The buy tree stays intact and the other exits empty, so strategyWarnings has exactly one thing
// to report: the direction of this stop-loss.
QList<Json> DevStrategies::saveStrategies()
{
    Json r = starterStrategies().first();
    r["name"] = "止损方向反了";
    r["uiMeta"]["pinnedToHome"] = false;
    r["radarOn"] = false;
    r["uiMeta"]["stopLossTree"] = root("stopLoss_root", Json::array({leaf("cond_sl_wrong", Json::array({token("indicator", "当前盈利%", "RuntimeProfitRatio"),
                                                                                                      token("operator", "大于", ">"),
                                                                                                      token("constant", "-5", "-5")}))}));
    r["stopLossesExpr"] = "RuntimeProfitRatio > -5";
    return {r};
}

// Everything follows from the index, so each call gives the same records. A count of 0 or less
// gives an empty list.
QList<Json> DevStrategies::manyStrategies(int count)
{
    const QList<Json> starters = starterStrategies();
    static const char* kinds[] = {"均线", "放量", "MACD", "突破", "回踩", "低吸", "趋势", "反转"};
    QList<Json> out;
    for (int i = 0; i < count; ++i) {
        Json r = starters.at(i % starters.size());
        // The 8 must match the length of kinds. Numbers are padded to three digits so names sort
        // in order up to 999: index 0 gives "均线策略 001", index 499 "突破策略 500". The word in the name
        // does not follow the starter, which changes every three records.
        r["name"] = QStringLiteral("%1策略 %2").arg(QString::fromUtf8(kinds[i % 8])).arg(i + 1, 3, 10, QLatin1Char('0')).toStdString();
        // Written for every record, so it also clears the pin inherited from the first starter. Of
        // 500 records 50 are pinned, 72 have the radar on, and 8 have both, at multiples of 70.
        r["uiMeta"]["pinnedToHome"] = i % 10 == 0;
        r["radarOn"] = i % 7 == 0;
        out << r;
    }
    return out;
}

// An unknown name returns before replaceAll, so the user's strategies stay as they were. "none"
// does go through with an empty list: it clears the user and marks them as seen, so list() will
// not bring the starters back.
bool DevStrategies::seed(qint64 userId, const QString& set)
{
    const QList<Json> starters = starterStrategies();
    QList<Json> records;
    if (set == QLatin1String("one"))
        records << starters.first();
    else if (set == QLatin1String("starter"))
        records = starters;
    else if (set == QLatin1String("varied"))
        records = variedStrategies();
    else if (set == QLatin1String("many"))
        records = manyStrategies(500);
    else if (set == QLatin1String("editor"))
        records = editorStrategies();
    else if (set == QLatin1String("save"))
        records = saveStrategies();
    else if (set != QLatin1String("none"))
        return false;
    replaceAll(userId, records);
    return true;
}

void DevStrategies::replaceAll(qint64 userId, const QList<Json>& records)
{
    QMap<qint64, Json> mine;
    // Drawing the sids and writing the rows share one transaction. The memory map and m_seen are
    // touched only after it has returned.
    m_store.transaction([&] {
        for (const Json& r : records) {
            const qint64 sid = m_store.nextId(kSidSequence, kFirstSid);
            // normalized drops any owner named in the record, which is why the owner is restored
            // in a second step below.
            Json stored = normalized(r, sid, userId);
            // A record that names its owner keeps it (0: an official strategy shown to everyone).
            if (r.contains("userId"))
                stored["userId"] = r["userId"];
            mine.insert(sid, std::move(stored));
        }
        m_store.replaceStrategies(userId, mine);
    });
    m_byUser[userId] = std::move(mine);
    m_seen.insert(userId);
}

// Only here are sid and userId decided: values sent for them are ignored, so a client cannot move
// a record to another sid or user. A record that is not an object gives just these two keys.
Json DevStrategies::normalized(const Json& record, qint64 sid, qint64 userId)
{
    Json out = Json::object();
    out["sid"] = sid;
    out["userId"] = userId;
    if (record.is_object())
        for (auto it = record.begin(); it != record.end(); ++it)
            if (it.key() != "sid" && it.key() != "userId")
                out[it.key()] = it.value();
    return out;
}

QList<Json> DevStrategies::list(qint64 userId, bool withStarters)
{
    // Being seen is separate from having strategies. A user who deleted everything is seen and
    // gets an empty list, not new starters. The first call decides: with withStarters false the
    // user is marked as well, and a later call with true adds nothing.
    if (!m_seen.contains(userId)) {
        if (withStarters && !m_byUser.contains(userId)) {
            replaceAll(userId, starterStrategies());
        } else {
            m_store.addStrategyOwner(userId);
            m_seen.insert(userId);
        }
    }
    // The inner map is keyed by sid, and QMap returns its values in key order; that is what sorts
    // the list.
    return m_byUser.value(userId).values();
}

std::optional<Json> DevStrategies::get(qint64 userId, qint64 sid) const
{
    // constFind leaves the map as it is for an unknown user, where operator[] would add an empty
    // entry.
    const auto user = m_byUser.constFind(userId);
    if (user == m_byUser.cend() || !user->contains(sid))
        return std::nullopt;
    return user->value(sid);
}

Json DevStrategies::create(qint64 userId, const Json& record)
{
    Json stored;
    // The new sid, the record and the owner mark are written together. The owner mark keeps
    // starters from being added later to a user whose first action was to create a strategy.
    m_store.transaction([&] {
        const qint64 sid = m_store.nextId(kSidSequence, kFirstSid);
        stored = normalized(record, sid, userId);
        m_store.putStrategy(userId, sid, stored);
        m_store.addStrategyOwner(userId);
    });
    // The sid variable exists only inside the lambda, so it is read back from the stored record.
    m_byUser[userId].insert(jsonInteger(stored, "sid", 0), stored);
    m_seen.insert(userId);
    return stored;
}

// Replaces the whole record and merges nothing: a stored key missing from the new record is gone
// afterwards. A missing sid reads as 0 and is refused, and an unknown sid is never created here.
std::optional<Json> DevStrategies::update(qint64 userId, const Json& record)
{
    const qint64 sid = jsonInteger(record, "sid", 0);
    auto user = m_byUser.find(userId);
    if (sid <= 0 || user == m_byUser.end() || !user->contains(sid))
        return std::nullopt;
    Json stored = normalized(record, sid, userId);
    m_store.putStrategy(userId, sid, stored);
    user->insert(sid, stored);
    return stored;
}

bool DevStrategies::remove(qint64 userId, qint64 sid)
{
    auto user = m_byUser.find(userId);
    if (user == m_byUser.end() || !user->contains(sid))
        return false;
    m_store.removeStrategy(userId, sid);
    // The user's entry and the mark in m_seen remain even when the last strategy goes, which keeps
    // list() from refilling it.
    user->remove(sid);
    return true;
}

// Looks only at the trees, not at the expressions. A leaf yields at most one warning, since the
// tests exclude each other: the first needs a right side that is no number, the others need a
// number and differ in the left side or the tree.
QStringList strategyWarnings(const Json& uiMeta)
{
    QStringList warnings;
    if (!uiMeta.is_object())
        return warnings;
    // Static, because tree() returns a reference to it when a key is missing. Being null it has no
    // leaves, so a missing buy tree is reported like an empty one.
    static const Json kNone;
    const auto tree = [&uiMeta](const char* key) -> const Json& {
        const auto it = uiMeta.find(key);
        return it == uiMeta.end() ? kNone : *it;
    };
    QList<const Json*> buy;
    collectLeaves(tree("buyTree"), buy);
    if (buy.isEmpty())
        warnings << QStringLiteral("买入条件为空，策略不会产生任何买入信号");

    // Holds token values, not labels. Add only series that cannot fall below zero;
    // RuntimeProfitRatio must stay out, as it is negative at a loss.
    static const QSet<QString> nonNegative = {"Volume", "VolumeR", "Tun", "Ampl", "VolMA5", "VolMA10", "Close", "Open",
                                              "High", "Low", "MA5", "MA10", "MA20", "MA30", "MA60", "MA90", "MA120", "MA250"};
    const auto check = [&](const char* key, const char* setName) {
        QList<const Json*> leaves;
        collectLeaves(tree(key), leaves);
        for (const Json* l : leaves) {
            const auto tokens = l->find("tokens");
            // Only the plain form of left side, operator and right side is judged. The surge rule
            // has five tokens (Volume > VolMA5 * 2.0) and is skipped, because its right side is a
            // calculation.
            if (tokens == l->end() || !tokens->is_array() || tokens->size() != 3)
                continue;
            const Json& a = (*tokens)[0];
            const Json& b = (*tokens)[2];
            const QString op = jsonText((*tokens)[1], "value");
            const QString left = jsonText(a, "value");
            const QString right = jsonText(b, "value");
            const QString text = leafText(*tokens);
            double number = 0;
            const bool rightIsNumber = isNumber(right, &number);
            // The shift is compared too: MA5 against MA5 with another shift is a real comparison
            // and passes.
            if (left == right && jsonInteger(a, "shift", 0) == jsonInteger(b, "shift", 0) && !rightIsNumber)
                warnings << QStringLiteral("%1「%2」两边是同一指标，条件永远不会成立").arg(QString::fromUtf8(setName), text);
            // Zero itself is possible, so the limits differ: "Volume < 0" and "Volume <= -1" are
            // reported, "Volume <= 0" is not.
            if (nonNegative.contains(left) && rightIsNumber && ((op == "<" && number <= 0) || (op == "<=" && number < 0)))
                warnings << QStringLiteral("%1「%2」永远不会成立：%3 不会小于 0").arg(QString::fromUtf8(setName), text, jsonText(a, "label"));
            if (left != QLatin1String("RuntimeProfitRatio") || !rightIsNumber)
                continue;
            const bool above = op == ">" || op == ">=";
            const bool below = op == "<" || op == "<=";
            // A stop-loss above any ratio holds already at 0 % (right after buying) or only in profit.
            if (QByteArray(key) == "stopLossTree" && above)
                warnings << QStringLiteral("止损条件「%1」方向可能写反：止损通常在亏损达到一定幅度时离场").arg(text);
            // Reported only at 0 or below: "<= -10" as a take-profit would sell at a loss, while
            // "<= 5" passes without a warning.
            if (QByteArray(key) == "takeProfitTree" && below && number <= 0)
                warnings << QStringLiteral("止盈条件「%1」方向可能写反：止盈通常在盈利达到一定幅度时离场").arg(text);
        }
    };
    check("buyTree", "买入条件");
    check("sellTree", "卖出条件");
    check("takeProfitTree", "止盈条件");
    check("stopLossTree", "止损条件");
    return warnings;
}

} // namespace tavo::dev
