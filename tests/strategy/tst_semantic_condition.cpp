// The reading of a condition row as a sentence kind, the operator labels and the signal-tag names,
// with the built-in table and with the server's tag guides in its place.
#include "config/signal_tags.h"
#include "config/tag_guides.h"
#include "strategy/model/semantic_condition.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// The label is the value with a suffix, so a test can tell whether a reading took the token's
// label or its code, as with "MA5标签" against "MA5". The four helpers below only fix the token
// type.
ConditionToken tok(TokenType type, const QString& value, int shift = 0, int mask = 0)
{
    ConditionToken t = ConditionToken::make(type, value + QStringLiteral("标签"), value, shift);
    t.tagMask = mask;
    return t;
}
ConditionToken ind(const QString& v, int shift = 0, int mask = 0) { return tok(TokenType::Indicator, v, shift, mask); }
ConditionToken op(const QString& v) { return tok(TokenType::Operator, v); }
ConditionToken num(const QString& v) { return tok(TokenType::Constant, v); }
ConditionToken math(const QString& v) { return tok(TokenType::MathOp, v); }

using Type = SemanticConditionType;

} // namespace

// QFETCH and addColumn need these types registered with the meta-type system, and the macro must
// stand outside any namespace.
Q_DECLARE_METATYPE(QList<tavo::ConditionToken>)
Q_DECLARE_METATYPE(tavo::SemanticConditionType)

class TestSemanticCondition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tag table is shared by the whole process and serverTagTableReplacesBuiltIn() replaces
    // it. Resetting before and after each data row keeps the outcome independent of the order of
    // the tests.
    void init() { SignalTags::resetForTests(); }
    void cleanup() { SignalTags::resetForTests(); }
    void reading_data();
    void reading();
    void operands();
    void operatorLabels_data();
    void operatorLabels();
    void tagNames();
    void serverTagTableReplacesBuiltIn();
};

// The op column holds the normalized code, so Gte is expected as ">=" while OverUp stays as it is.
// Rows that fit no pattern become CustomExpression and report the defaults ">=" and "Close"
// instead of anything found in their tokens.
void TestSemanticCondition::reading_data()
{
    QTest::addColumn<QList<ConditionToken>>("tokens");
    QTest::addColumn<Type>("type");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("left");

    QTest::newRow("empty") << QList<ConditionToken>{} << Type::CustomExpression << ">=" << "Close";
    QTest::newRow("cross") << QList{ind("MA5"), op("OverUp"), ind("MA20")} << Type::IndicatorCross << "OverUp" << "MA5";
    // A crossing needs an indicator on both sides. Against a constant the row reads as a
    // comparison but keeps the crossing operator.
    QTest::newRow("cross on a constant compares") << QList{ind("MA5"), op("OverUp"), num("10")} << Type::IndicatorCompareConstant
                                                  << "OverUp" << "MA5";
    QTest::newRow("compare indicators") << QList{ind("Close"), op("Gte"), ind("MA20")} << Type::IndicatorCompareIndicator << ">="
                                        << "Close";
    QTest::newRow("compare constant") << QList{ind("J"), op("<"), num("0")} << Type::IndicatorCompareConstant << "<" << "J";
    // The scaled form is indicator, operator, indicator, "*" and a constant. The next row differs
    // only in the division sign and already falls back to custom.
    QTest::newRow("scaled") << QList{ind("Volume"), op(">"), ind("VolMA5"), math("*"), num("2.0")} << Type::IndicatorScaledCompare
                            << ">" << "Volume";
    QTest::newRow("divided is custom") << QList{ind("Volume"), op(">"), ind("VolMA5"), math("/"), num("2.0")}
                                       << Type::CustomExpression << ">=" << "Close";
    QTest::newRow("later cross moves the operator") << QList{ind("MA5"), op(">"), ind("MA10"), op("OverUp"), ind("MA20")}
                                                    << Type::CustomExpression << ">=" << "Close";
    QTest::newRow("operator first") << QList{op(">"), ind("MA5")} << Type::CustomExpression << ">=" << "Close";
    QTest::newRow("operator last") << QList{ind("MA5"), op(">")} << Type::CustomExpression << ">=" << "Close";
    QTest::newRow("no operator") << QList{ind("MA5"), math("+"), ind("MA10")} << Type::CustomExpression << ">=" << "Close";
    // The kind follows from the right-hand side: an indicator there makes it an indicator
    // comparison, even though the left code is the constant "5".
    QTest::newRow("constant on the left still compares") << QList{num("5"), op("<"), ind("J")} << Type::IndicatorCompareIndicator
                                                         << "<" << "5";
    QTest::newRow("tags") << QList{ind("YdTags", 2, 0)} << Type::TagMask << ">=" << "YdTags";
    QTest::newRow("dv alone") << QList{ind("DvHistory")} << Type::DvHistory << ">=" << "DvHistory";
    QTest::newRow("dv compared") << QList{ind("DvHistory"), op("Lt"), num("4")} << Type::DvHistory << "<" << "DvHistory";
    // DvHistory keeps its own kind when alone or compared with a constant; against another
    // indicator it is an ordinary comparison.
    QTest::newRow("dv with indicator is a compare") << QList{ind("DvHistory"), op(">"), ind("MA5")}
                                                    << Type::IndicatorCompareIndicator << ">" << "DvHistory";
    QTest::newRow("two tokens") << QList{ind("YdTags"), ind("MA5")} << Type::CustomExpression << ">=" << "Close";
}

void TestSemanticCondition::reading()
{
    QFETCH(QList<ConditionToken>, tokens);
    QFETCH(Type, type);
    QFETCH(QString, op);
    QFETCH(QString, left);
    const auto leaf = ConditionLeaf::create(QStringLiteral("c"), tokens);
    const SemanticCondition s = SemanticCondition::fromLeaf(leaf);
    QCOMPARE(s.type, type);
    QCOMPARE(s.operatorCode, op);
    QCOMPARE(s.leftCode, left);
    // Compares shared pointers: the reading keeps the very leaf it was made from, not a copy.
    QCOMPARE(s.leaf, leaf);
}

void TestSemanticCondition::operands()
{
    auto read = [](QList<ConditionToken> t) { return SemanticCondition::fromLeaf(ConditionLeaf::create("c", std::move(t))); };

    const SemanticCondition cross = read({ind("MA5", 1), op("OverUp"), ind("MA20", 2)});
    QCOMPARE(cross.operatorLabel, QStringLiteral("向上穿过(金叉)"));
    QCOMPARE(cross.leftLabel, QStringLiteral("MA5标签"));
    QCOMPARE(cross.leftShift, 1);
    QCOMPARE(cross.rightCode, std::optional<QString>("MA20"));
    QCOMPARE(cross.rightShift, 2);
    // A crossing uses none of the next three fields, yet they carry the defaults 1, 30 and 2
    // instead of zeros.
    QCOMPARE(cross.tagMask, 1);
    QCOMPARE(cross.windowDays, 30);
    QCOMPARE(cross.times, 2);

    const SemanticCondition scaled = read({ind("Volume"), op(">"), ind("VolMA5"), math("*"), num("2.0")});
    QCOMPARE(scaled.scaleFactor, std::optional<QString>("2.0"));
    QCOMPARE(scaled.rightCode, std::optional<QString>("VolMA5"));

    const SemanticCondition constant = read({ind("MA5"), op("OverUp"), num("10")});
    QCOMPARE(constant.constantValue, std::optional<QString>("10"));
    QCOMPARE(constant.operatorLabel, QStringLiteral("向上穿过(金叉)"));
    // A constant on the right goes to constantValue, and rightCode stays unset, so the two tell
    // the cases apart.
    QVERIFY(!constant.rightCode);

    const SemanticCondition tags = read({ind("YdTags", 3, 0)});
    // Mask 0 selects no tag and is read as 1. The label then comes from the tag table, 缩量, and not
    // from the token's own label.
    QCOMPARE(tags.tagMask, 1);
    QCOMPARE(tags.leftLabel, QStringLiteral("缩量"));
    QCOMPARE(tags.leftShift, 3);
    QCOMPARE(tags.operatorLabel, QStringLiteral("大于等于"));
    // 129 is 128 + 1, so both names appear, joined by a slash.
    QCOMPARE(read({ind("YdTags", 0, 129)}).leftLabel, QStringLiteral("缩量/整理"));

    // For DvHistory the tag mask carries the count, here 3. The zero days and the empty operator
    // set below must be replaced by 30 and ">=".
    ConditionToken dv = ind("DvHistory", 1, 3);
    dv.dvDays = 0;
    dv.dvOp = QString();
    const SemanticCondition dvAlone = read({dv});
    QCOMPARE(dvAlone.leftLabel, QStringLiteral("倍量统计"));
    QCOMPARE(dvAlone.operatorCode, QStringLiteral(">="));
    QCOMPARE(dvAlone.operatorLabel, QStringLiteral("大于等于 (>=)"));
    QCOMPARE(dvAlone.windowDays, 30);
    QCOMPARE(dvAlone.times, 3);
    QCOMPARE(dvAlone.leftShift, 1);
    // A readable constant in the row wins over the token's own count: 5 instead of 3.
    QCOMPARE(read({dv, op(">"), num("5")}).times, 5);
    // A count that does not read falls back to the token's own count, or 2.
    QCOMPARE(read({dv, op(">="), num("abc")}).times, 3);
    QCOMPARE(read({ind("DvHistory"), op(">="), num("abc")}).times, 2);
    QCOMPARE(read({ind("DvHistory"), op(""), num("4")}).operatorCode, QStringLiteral(">="));
}

// Word codes and symbols share one label, and a code that is not known is its own label. Matching
// is exact: GT is not taken for ">".
void TestSemanticCondition::operatorLabels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("OverUp") << "OverUp" << "向上穿过(金叉)";
    QTest::newRow("OverDown") << "OverDown" << "向下穿过(死叉)";
    QTest::newRow(">") << ">" << "大于 (>)";
    QTest::newRow("Gte") << "Gte" << "大于等于 (>=)";
    QTest::newRow("Lt") << "Lt" << "小于 (<)";
    QTest::newRow("<=") << "<=" << "小于等于 (<=)";
    QTest::newRow("Eq") << "Eq" << "等于 (==)";
    QTest::newRow("NEq") << "NEq" << "不等于 (!=)";
    QTest::newRow("GT stays") << "GT" << "GT";
    QTest::newRow("unknown") << "~" << "~";
}

void TestSemanticCondition::operatorLabels()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(operatorDisplayLabel(code), label);
    QCOMPARE(normalizeOperatorCode(QStringLiteral("GT")), QStringLiteral("GT"));
    QCOMPARE(normalizeOperatorCode(QStringLiteral("NEq")), QStringLiteral("!="));
}

// 256 has no name in the built-in table. Asked for directly it is unknown, whereas as a mask it
// leaves nothing to list and falls back to 缩量, just like 0 and the negative value.
void TestSemanticCondition::tagNames()
{
    QCOMPARE(signalTagName(256), QStringLiteral("未知"));
    QCOMPARE(signalTagName(4096), QStringLiteral("洗盘"));
    QCOMPARE(signalTagMaskLabel(129), QStringLiteral("缩量/整理"));
    // 640 is 512 + 128, yet the name for 512 comes first: the names follow the order of the table,
    // not the size of the bits.
    QCOMPARE(signalTagMaskLabel(640), QStringLiteral("B2/整理"));
    QCOMPARE(signalTagMaskLabel(256), QStringLiteral("缩量"));
    QCOMPARE(signalTagMaskLabel(0), QStringLiteral("缩量"));
    QCOMPARE(signalTagMaskLabel(-4), QStringLiteral("缩量"));
    QCOMPARE(signalTagMaskLabel(128), QStringLiteral("整理"));
    QCOMPARE(signalTagMaskLabel(2 | 4 | 8), QStringLiteral("低J/知长/知短"));
}

void TestSemanticCondition::serverTagTableReplacesBuiltIn()
{
    // The tag guides as the client receives them: they name only bits 1 and 2.
    const auto guides = parseTagGuideList(nlohmann::ordered_json::parse(
        R"([{"tagId":2,"title":" 低吸 ","colorHex":"#112233"},{"tagId":1,"title":"缩量回踩","colorHex":"#445566"}])"));
    // The parse result is checked before it is dereferenced below. The list names tag 2 before tag
    // 1, and the spaces around the first title must be trimmed.
    QVERIFY(guides);
    QVERIFY(applyTagGuides(*guides));
    QCOMPARE(signalTagName(1), QStringLiteral("缩量回踩"));
    QCOMPARE(signalTagName(2), QStringLiteral("低吸"));
    // Bit 4 has a name in the built-in table, so reading it as unknown shows that the server's
    // list replaces that table instead of being merged into it.
    QCOMPARE(signalTagName(4), QStringLiteral("未知"));
    QCOMPARE(signalTagMaskLabel(7), QStringLiteral("低吸/缩量回踩")); // in the server's order, not by bit
    // No named bit is set, so the label falls back to tag 1 under its new name. It goes by the id,
    // since the first entry in the list is tag 2.
    QCOMPARE(signalTagMaskLabel(4), QStringLiteral("缩量回踩"));
    // A reading made after the change uses the new table too, so the names are looked up when the
    // leaf is read.
    QCOMPARE(SemanticCondition::fromLeaf(ConditionLeaf::create("c", {ind("YdTags", 0, 2)})).leftLabel, QStringLiteral("低吸"));
}

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestSemanticCondition)
#include "tst_semantic_condition.moc"
