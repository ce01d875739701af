// Condition tokens, leaves and groups: their JSON (byte for byte), the tolerant reader of older
// forms, ids, copies, and how an editor fills its four roots from a stored strategy.
#include "base/json_reader.h"
#include "strategy/model/condition_node.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_schema.h"
#include "test_env.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// A fixture that does not parse aborts the run through qFatal. The failure tests call this inside
// the expression that must throw, so a typo in a fixture cannot pass for the expected
// StrategyFormatError.
Json parse(const char* text)
{
    auto j = json::parse(QByteArray(text));
    if (!j)
        qFatal("bad fixture: %s", text);
    return *j;
}

// Tests compare text instead of Json values, so key order and left-out keys are checked along with
// the values.
QString dump(const Json& j)
{
    return json::dump(j);
}

// Fills in just an id, a name and uiMeta, which is what the interval and tree loading tests read.
// The record shares ownership of the parsed meta, so it can be passed on as a temporary.
StrategyRecord recordWithMeta(const char* meta)
{
    StrategyRecord r(7, QString(), QStringLiteral("s"));
    r.uiMeta = std::make_shared<const Json>(parse(meta));
    return r;
}

} // namespace

// Qt Test calls the private slots itself. A slot ending in _data fills a table, and the slot of
// the same name then runs once per row, with init() and cleanup() around each run. Rows therefore
// share neither clock nor catalogue changes, and a new case is usually just a new row.
class TestConditionModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tokenReading_data();
    void tokenReading();
    void tokenWriting_data();
    void tokenWriting();
    void tokenWrongTypesFail_data();
    void tokenWrongTypesFail();
    void normalizeOperatorToken_data();
    void normalizeOperatorToken();
    void constantsFollowTheCatalogueInForce();

    void treeWritesExactText();
    void leafWithoutTokensAndEmptyObject();
    void regeneratedIdsFollowPrefixes();
    void storedIdsKeptAndIdsIncrease();
    void treeWrongTypesFailWhole_data();
    void treeWrongTypesFailWhole();
    void copyLeafWithPrefix();

    void radarInterval_data();
    void radarInterval();
    void loadRuleTrees();

private:
    // Held by pointer so that each run can build a fresh environment and drop it in cleanup().
    std::unique_ptr<test::TestEnv> m_env;
    // Milliseconds since the epoch. Generated ids carry microseconds, so the id test multiplies
    // this by 1000 before comparing.
    static constexpr std::int64_t kNowMs = 1765771200000;
};

// The clock is pinned before any node is built, because generated ids take their number from the
// current time.
void TestConditionModel::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_env->useManualClock(kNowMs);
    StrategySchema::resetForTests();
}

// Runs after a failed test too. A failing QCOMPARE leaves its slot early, so a catalogue installed
// by that test is dropped here and not by the test's own reset.
void TestConditionModel::cleanup()
{
    StrategySchema::resetForTests();
    m_env.reset();
}

// Columns after the JSON are what the token must hold once read: type name, label, value and dvOp.
// Where the stored type is missing, unknown or "constant", the value decides the type.
void TestConditionModel::tokenReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("dvOp");

    QTest::newRow("older type name") << R"({"type":"TokenType.indicator","value":"MA5"})" << "indicator" << "MA5" << "MA5" << ">=";
    // The label keeps the stored spelling "Gte" while the value becomes ">=", so an absent label
    // is filled from the text before normalisation.
    QTest::newRow("bare Gte is an operator") << R"({"value":"Gte"})" << "operator" << "Gte" << ">=" << ">=";
    QTest::newRow("bare number stays constant") << R"({"value":"5"})" << "constant" << "5" << "5" << ">=";
    QTest::newRow("constant Vol is volume") << R"({"type":"constant","value":"Vol"})" << "indicator" << "成交量" << "Volume" << ">=";
    // A stored label wins over the alias's own label, but the value is still rewritten from Vol to
    // Volume.
    QTest::newRow("own label stays") << R"({"type":"constant","value":"Vol","label":"量"})" << "indicator" << "量" << "Volume" << ">=";
    QTest::newRow("DIF alias") << R"({"type":"constant","value":"DIF"})" << "indicator" << "DIFF" << "DIFF" << ">=";
    QTest::newRow("RSI6 alias") << R"({"type":"constant","value":"RSI6"})" << "indicator" << "RSI(6)" << "RSI1" << ">=";
    // Aliases apply to tokens already typed as indicators as well, and an empty label counts as
    // absent.
    QTest::newRow("alias on an indicator") << R"({"type":"indicator","label":"","value":"MA_Vol5"})" << "indicator" << "5日均量" << "VolMA5" << ">=";
    QTest::newRow("forced runtime value") << R"({"type":"constant","value":"RuntimeHoldDays"})" << "indicator" << "RuntimeHoldDays" << "RuntimeHoldDays" << ">=";
    QTest::newRow("catalogue indicator") << R"({"type":"constant","value":"ZxShort","label":"知行短线"})" << "indicator" << "知行短线" << "ZxShort" << ">=";
    QTest::newRow("catalogue operator value is no indicator") << R"({"type":"constant","value":"NEq"})" << "operator" << "NEq" << "!=" << ">=";
    QTest::newRow("math sign") << R"({"type":"constant","value":"*"})" << "mathOp" << "*" << "*" << ">=";
    // The raw string needs the delimiter j here: the JSON contains a bracket followed by a quote,
    // which would end a plain raw literal.
    QTest::newRow("bracket") << R"j({"type":"constant","value":")"})j" << "bracket" << ")" << ")" << ">=";
    QTest::newRow("unknown type name") << R"({"type":"formula","value":"abc"})" << "constant" << "abc" << "abc" << ">=";
    QTest::newRow("operator normalised") << R"({"type":"operator","label":"大于","value":"GT"})" << "operator" << "大于" << ">" << ">=";
    // The spaces survive in both label and value, since text that matches no operator is passed
    // through as it came.
    QTest::newRow("unknown operator kept") << R"({"type":"operator","value":" ~ "})" << "operator" << " ~ " << " ~ " << ">=";
    QTest::newRow("dvOp Gte") << R"({"type":"indicator","value":"DvHistory","dvOp":"Gte"})" << "indicator" << "DvHistory" << "DvHistory" << ">=";
    // An empty dvOp reads like an absent one, giving ">=".
    QTest::newRow("dvOp empty") << R"({"type":"indicator","value":"DvHistory","dvOp":""})" << "indicator" << "DvHistory" << "DvHistory" << ">=";
    QTest::newRow("dvOp Lt") << R"({"type":"indicator","value":"DvHistory","dvOp":"Lt"})" << "indicator" << "DvHistory" << "DvHistory" << "<";
    QTest::newRow("absent everything") << R"({})" << "constant" << "" << "" << ">=";
}

void TestConditionModel::tokenReading()
{
    QFETCH(QString, json);
    // The temporary from toUtf8() lives until the end of this full expression, so the pointer
    // stays valid while parse() reads it. UTF-8 carries the Chinese labels through unchanged.
    const ConditionToken t = ConditionToken::fromJson(parse(json.toUtf8().constData()));
    QFETCH(QString, type);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, dvOp);
    QCOMPARE(tokenTypeName(t.type), type);
    QCOMPARE(t.label, label);
    QCOMPARE(t.value, value);
    QCOMPARE(t.dvOp, dvOp);
}

// Each row pairs a stored token with the exact text it must write back. Keys equal to their
// default (shift 0, tagMask 0, dvDays 30, dvOp ">=") are left out.
void TestConditionModel::tokenWriting_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("defaults left out")
        << R"({"type":"indicator","label":"MA5","value":"MA5","shift":0,"tagMask":0,"dvDays":30,"dvOp":">="})"
        << R"({"type":"indicator","label":"MA5","value":"MA5"})";
    // The input lists its keys in reverse, which shows that the output order is fixed by the
    // writer and not taken from the source.
    QTest::newRow("all written, in order")
        << R"({"dvOp":"<","dvDays":20,"tagMask":3,"shift":1,"value":"DvHistory","label":"倍量","type":"indicator"})"
        << R"({"type":"indicator","label":"倍量","value":"DvHistory","shift":1,"tagMask":3,"dvDays":20,"dvOp":"<"})";
    QTest::newRow("negative shift and mask dropped")
        << R"({"type":"indicator","label":"收盘价","value":"Close","shift":-2,"tagMask":-1})"
        << R"({"type":"indicator","label":"收盘价","value":"Close"})";
    // The default for dvDays is 30, not 0. Dropping a zero as if it were empty would turn it into
    // 30 on the next read.
    QTest::newRow("dvDays 0 is written") << R"({"type":"indicator","label":"x","value":"DvHistory","dvDays":0})"
                                         << R"({"type":"indicator","label":"x","value":"DvHistory","dvDays":0})";
}

void TestConditionModel::tokenWriting()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    const ConditionToken t = ConditionToken::fromJson(parse(in.toUtf8().constData()));
    QCOMPARE(dump(t.toJson()), out);
    // Written and read again, the token is the same (a dropped negative key reads as 0).
    const ConditionToken again = ConditionToken::fromJson(t.toJson());
    QCOMPARE(dump(again.toJson()), out);
    // For the row with shift -2 and tagMask -1 both expectations come to 0; for the row with shift
    // 1 and tagMask 3 they stay 1 and 3.
    QCOMPARE(again.shift, std::max(0, t.shift));
    QCOMPARE(again.tagMask, std::max(0, t.tagMask));
}

// The reader tolerates older names and missing keys but converts no types: the text "1" is no
// shift, 1.5 is no mask, and the number 5 is no value although the text "5" is.
void TestConditionModel::tokenWrongTypesFail_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("shift text") << R"({"type":"indicator","value":"MA5","shift":"1"})";
    QTest::newRow("tagMask real") << R"({"type":"indicator","value":"YdTags","tagMask":1.5})";
    QTest::newRow("dvDays bool") << R"({"type":"indicator","value":"DvHistory","dvDays":true})";
    QTest::newRow("value number") << R"({"type":"constant","value":5})";
    QTest::newRow("label list") << R"({"type":"constant","value":"5","label":[]})";
    QTest::newRow("type number") << R"({"type":1,"value":"5"})";
    QTest::newRow("dvOp number") << R"({"type":"indicator","value":"DvHistory","dvOp":1})";
    QTest::newRow("not an object") << R"(["MA5"])";
}

void TestConditionModel::tokenWrongTypesFail()
{
    QFETCH(QString, json);
    // Passes when StrategyFormatError or a type derived from it is thrown; no exception, or an
    // unrelated one, fails the row.
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError, ConditionToken::fromJson(parse(json.toUtf8().constData())));
}

void TestConditionModel::normalizeOperatorToken_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("Gt") << "Gt" << ">";
    QTest::newRow("GTE") << "GTE" << ">=";
    QTest::newRow("Lt") << "Lt" << "<";
    QTest::newRow("LTE") << "LTE" << "<=";
    QTest::newRow("=") << "=" << "==";
    QTest::newRow("EQ") << "EQ" << "==";
    QTest::newRow("NEQ") << "NEQ" << "!=";
    QTest::newRow("trimmed") << " Gte " << ">=";
    // Listed spellings such as "Gte" and "GTE" match, but there is no general case folding, so
    // "gte" comes back unchanged.
    QTest::newRow("case matters") << "gte" << "gte";
    // Trimming serves the lookup alone. When nothing matches, the original text is returned with
    // its spaces.
    QTest::newRow("unmatched kept untrimmed") << " OverUp " << " OverUp ";
    QTest::newRow("OverDown") << "OverDown" << "OverDown";
}

void TestConditionModel::normalizeOperatorToken()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The tavo:: qualifier is required: inside this slot the plain name finds the slot itself,
    // which takes no argument and hides the free function.
    QCOMPARE(tavo::normalizeOperatorToken(in), out);
}

void TestConditionModel::constantsFollowTheCatalogueInForce()
{
    // The catalogue's codes are kept per catalogue: one the server sends later is read at once.
    const Json stored = parse(R"({"type":"constant","value":"NewCode"})");
    QCOMPARE(ConditionToken::fromJson(stored).type, TokenType::Constant);
    StrategyComponent code;
    code.id = QStringLiteral("idx_new");
    code.label = QStringLiteral("新指标");
    code.value = QStringLiteral("NewCode");
    code.type = ComponentType::Indicator;
    // The same stored JSON now reads as an indicator and turns back into a constant after the
    // reset. A lookup table built once and kept across catalogue changes would fail one of these
    // two checks.
    StrategySchema::setComponents({code});
    QCOMPARE(ConditionToken::fromJson(stored).type, TokenType::Indicator);
    StrategySchema::resetForTests();
    QCOMPARE(ConditionToken::fromJson(stored).type, TokenType::Constant);

    // A group's other kinds of logic are kept as stored.
    const auto group = std::dynamic_pointer_cast<LogicGroup>(
        ConditionNode::fromJson(parse(R"({"type":"logical","id":"g","logicType":"XOR"})"), "p"));
    QCOMPARE(group->logicType, QStringLiteral("XOR"));
}

void TestConditionModel::treeWritesExactText()
{
    auto leaf = ConditionLeaf::create(QStringLiteral("cond_1"),
                                      {ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5")),
                                       ConditionToken::make(TokenType::Operator, QStringLiteral("金叉"), QStringLiteral("OverUp")),
                                       ConditionToken::make(TokenType::Indicator, QStringLiteral("MA20"), QStringLiteral("MA20"))});
    auto inner = LogicGroup::init(QStringLiteral("g1"), QStringLiteral("AND"));
    // emptyRoot supplies the id "buy_root" and the logic "OR" seen in the expected text.
    auto root = emptyRoot(RuleSet::Buy);
    root->children = {leaf, inner};
    // Adjacent raw literals join into one string without line breaks or spaces. The inner group
    // shows that an empty children list is still written as [].
    const QString expected = QStringLiteral(
        R"({"type":"logical","id":"buy_root","logicType":"OR","children":[)"
        R"({"type":"condition","id":"cond_1","tokens":[{"type":"indicator","label":"MA5","value":"MA5"},)"
        R"({"type":"operator","label":"金叉","value":"OverUp"},{"type":"indicator","label":"MA20","value":"MA20"}]},)"
        R"({"type":"logical","id":"g1","logicType":"AND","children":[]}]})");
    QCOMPARE(dump(root->toJson()), expected);

    // Read back with ids kept, the tree writes the same text.
    const ConditionNodePtr back = ConditionNode::fromJson(root->toJson(), QStringLiteral("buy"));
    QCOMPARE(dump(back->toJson()), expected);
}

void TestConditionModel::leafWithoutTokensAndEmptyObject()
{
    // A condition with no tokens key receives three default tokens, close price >= 0.0, so an
    // editor has a complete comparison to show.
    const auto leaf = std::dynamic_pointer_cast<ConditionLeaf>(ConditionNode::fromJson(parse(R"({"type":"condition"})"), "p"));
    QVERIFY(leaf);
    QVERIFY(leaf->id.startsWith(QStringLiteral("p_cond_")));
    // The id is generated, so it is spliced into the expected text; the rest is fixed.
    QCOMPARE(dump(leaf->toJson()), QStringLiteral(R"({"type":"condition","id":")") + leaf->id
             + QStringLiteral(R"(","tokens":[{"type":"indicator","label":"收盘价","value":"Close"},)"
                              R"({"type":"operator","label":">=","value":">="},{"type":"constant","label":"0.0","value":"0.0"}]})"));

    // An object without a type becomes a group with the logic AND, unlike the empty roots of an
    // editor, which start as OR.
    const auto group = std::dynamic_pointer_cast<LogicGroup>(ConditionNode::fromJson(Json::object(), "p"));
    QVERIFY(group);
    QCOMPARE(group->logicType, QStringLiteral("AND"));
    QVERIFY(group->children.isEmpty());
    // Cuts off the prefix to leave the digits. Were the rest not a number, toLongLong() would give
    // 0 and the lower bound below would fail.
    const QString micros = group->id.mid(QStringLiteral("p_logic_").size());
    QVERIFY2(group->id.startsWith(QStringLiteral("p_logic_")), qPrintable(group->id));
    // The current time in microseconds since the epoch.
    QVERIFY(micros.toLongLong() >= kNowMs * 1000);
    // Leaves one second of room above the frozen clock, since ids made in the same microsecond
    // must differ and so may run ahead of it.
    QVERIFY(micros.toLongLong() < (kNowMs + 1000) * 1000);

    // An unrecognised node type is a group too.
    QVERIFY(!ConditionNode::fromJson(parse(R"({"type":"weird"})"), "p")->isLeaf());
}

void TestConditionModel::regeneratedIdsFollowPrefixes()
{
    const Json tree = parse(R"({"type":"logical","id":"root","logicType":"OR","children":[
        {"type":"condition","id":"a","tokens":[]},
        {"type":"logical","id":"b","children":[{"type":"condition","id":"c"},{"type":"logical","id":"d"}]}]})");
    // The third argument, true, discards stored ids. Each new id starts with the path of child
    // indexes from the root: "c" is child 0 of child 1, so it becomes p_1_0_cond_ plus a number.
    const auto root = std::dynamic_pointer_cast<LogicGroup>(ConditionNode::fromJson(tree, "p", true));
    QVERIFY(root->id.startsWith("p_logic_"));
    QVERIFY(root->children[0]->id.startsWith("p_0_cond_"));
    const auto second = std::dynamic_pointer_cast<LogicGroup>(root->children[1]);
    QVERIFY(second->id.startsWith("p_1_logic_"));
    // A missing logicType reads as AND; it is not inherited from the parent, which is OR.
    QCOMPARE(second->logicType, QStringLiteral("AND"));
    QVERIFY(second->children[0]->id.startsWith("p_1_0_cond_"));
    QVERIFY(second->children[1]->id.startsWith("p_1_1_logic_"));
}

void TestConditionModel::storedIdsKeptAndIdsIncrease()
{
    const Json tree = parse(R"({"children":[{"type":"condition","id":"kept"},{"type":"condition"},{"type":"condition"}]})");
    // Without the third argument stored ids stay. The index in a generated id is the position
    // among all children, so the first child without an id gets x_1, not x_0.
    const auto root = std::dynamic_pointer_cast<LogicGroup>(ConditionNode::fromJson(tree, "x"));
    QCOMPARE(root->children[0]->id, QStringLiteral("kept"));
    // Made within the same microsecond (the clock stands still), two new ids still differ.
    QVERIFY(root->children[1]->id.startsWith("x_1_cond_"));
    QVERIFY(root->children[2]->id.startsWith("x_2_cond_"));
    QVERIFY(newConditionId() != newConditionId());
}

// One bad value at any depth rejects the whole tree; no partial tree comes back with the faulty
// node skipped.
void TestConditionModel::treeWrongTypesFailWhole_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("tokens not a list") << R"({"type":"logical","children":[{"type":"condition","tokens":{}}]})";
    QTest::newRow("children not a list") << R"({"type":"logical","children":"x"})";
    QTest::newRow("child not an object") << R"({"children":[1]})";
    QTest::newRow("token not an object") << R"({"children":[{"type":"condition","tokens":["MA5"]}]})";
    QTest::newRow("id a number") << R"({"id":5})";
    QTest::newRow("logicType a bool") << R"({"logicType":true})";
    // The wrong type sits in a token below two nested groups, so the error has to pass up through
    // both of them.
    QTest::newRow("deep shift text") << R"({"children":[{"children":[{"type":"condition","tokens":[{"value":"x","shift":"2"}]}]}]})";
}

void TestConditionModel::treeWrongTypesFailWhole()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError, ConditionNode::fromJson(parse(json.toUtf8().constData()), "p"));
}

void TestConditionModel::copyLeafWithPrefix()
{
    // The last argument is the shift, 2. With the three fields set below, the token has no default
    // left in its optional keys, so a field forgotten by the copy would show in the comparison.
    ConditionLeaf leaf(QStringLiteral("cond_9"), {ConditionToken::make(TokenType::Indicator, "收盘价", "Close", 2)});
    leaf.tokens[0].tagMask = 3;
    leaf.tokens[0].dvDays = 10;
    leaf.tokens[0].dvOp = "<";
    // Qualified for the same reason as normalizeOperatorToken: the slot's name hides the free
    // function. The new id is the prefix, an underscore and the old id.
    const ConditionLeafPtr copy = tavo::copyLeafWithPrefix(leaf, QStringLiteral("dup_5"));
    QCOMPARE(copy->id, QStringLiteral("dup_5_cond_9"));
    QCOMPARE(copy->tokens, leaf.tokens);
    // Changing the copy must leave the source at 2, which proves that the two leaves do not share
    // token storage.
    copy->tokens[0].shift = 4;
    QCOMPARE(leaf.tokens[0].shift, 2);
}

// A value outside the permitted intervals, or one that cannot be read as a number, falls back to
// 15 minutes; it does not throw as a wrong type in a tree does.
void TestConditionModel::radarInterval_data()
{
    QTest::addColumn<QString>("meta");
    QTest::addColumn<int>("minutes");
    QTest::newRow("text 30") << R"({"radarInterval":"30"})" << 30;
    // The fraction is cut off, not rounded: 30.9 gives 30, whereas 31 would not be a permitted
    // interval and would end as 15.
    QTest::newRow("real 30.9") << R"({"radarInterval":30.9})" << 30;
    QTest::newRow("10 not allowed") << R"({"radarInterval":10})" << 15;
    QTest::newRow("absent") << R"({})" << 15;
    QTest::newRow("5") << R"({"radarInterval":5})" << 5;
    QTest::newRow("60") << R"({"radarInterval":60})" << 60;
    // Text has to be a whole number, so "5.0" falls back although a real number with a fraction is
    // accepted.
    QTest::newRow("text 5.0 not an integer") << R"({"radarInterval":"5.0"})" << 15;
    QTest::newRow("bool") << R"({"radarInterval":true})" << 15;
    QTest::newRow("null") << R"({"radarInterval":null})" << 15;
}

void TestConditionModel::radarInterval()
{
    QFETCH(QString, meta);
    QFETCH(int, minutes);
    QCOMPARE(radarIntervalOf(recordWithMeta(meta.toUtf8().constData())), minutes);
    // A record with no uiMeta at all must give the default too, without the missing pointer being
    // followed.
    QCOMPARE(radarIntervalOf(StrategyRecord()), 15);
}

void TestConditionModel::loadRuleTrees()
{
    // Without uiMeta: four empty OR roots with their fixed ids.
    StrategyRecord plain(3, QString(), QStringLiteral("a"));
    // radarOn belongs to the record itself, so it is carried over even though uiMeta is absent.
    plain.radarOn = true;
    const LoadedStrategyTrees empty = loadRuleTreesFromStrategy(plain);
    for (RuleSet set : kRuleSets) {
        QCOMPARE(empty.trees.root(set)->id, ruleSetRootId(set));
        QCOMPARE(empty.trees.root(set)->logicType, QStringLiteral("OR"));
        QVERIFY(empty.trees.root(set)->children.isEmpty());
    }
    QCOMPARE(empty.sid, 3);
    QVERIFY(empty.radarOn);
    QCOMPARE(empty.radarInterval, 15);
    QVERIFY(!empty.pinnedToHome);

    // Stored trees keep their ids; children without one get the rule set's prefix; null is absent.
    const StrategyRecord stored = recordWithMeta(R"({"buyTree":{"type":"logical","id":"buy_root","logicType":"OR",
        "children":[{"type":"condition","tokens":[{"type":"indicator","label":"MA5","value":"MA5"}]}]},
        "sellTree":null,"stopLossTree":{"type":"logical","id":"sl1","logicType":"AND","children":[]},
        "radarInterval":60,"pinnedToHome":true})");
    const LoadedStrategyTrees loaded = loadRuleTreesFromStrategy(stored);
    QCOMPARE(loaded.trees.buy->id, QStringLiteral("buy_root"));
    QVERIFY(loaded.trees.buy->children[0]->id.startsWith("buy_0_cond_"));
    // A null tree and a missing one both end as the empty default root, so an editor always finds
    // four usable groups.
    QCOMPARE(loaded.trees.sell->id, QStringLiteral("sell_root"));
    QCOMPARE(loaded.trees.takeProfit->id, QStringLiteral("takeProfit_root"));
    // The stored id "sl1" stays; the fixed root id is used for a rule set without a stored tree.
    QCOMPARE(loaded.trees.stopLoss->id, QStringLiteral("sl1"));
    QCOMPARE(loaded.radarInterval, 60);
    QVERIFY(loaded.pinnedToHome);

    // A stored root that is a condition, not a group, cannot be read.
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError,
                             loadRuleTreesFromStrategy(recordWithMeta(R"({"buyTree":{"type":"condition"}})")));
    QVERIFY_THROWS_EXCEPTION(StrategyFormatError, loadRuleTreesFromStrategy(recordWithMeta(R"({"sellTree":"x"})")));
}

// Runs the slots under a core application without a GUI. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConditionModel)
#include "tst_condition_model.moc"
