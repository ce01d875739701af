// Which indicators may be crossed or compared: the cross family first, then the category, with
// moving averages recognised by their code and the last catalogue entry of a code deciding.
#include "strategy/model/indicator_comparability.h"
#include "strategy/model/strategy_schema.h"

#include <QtTest>

using namespace tavo;

namespace {

StrategyComponent entry(const QString& value, const QString& category, std::optional<QString> crossGroup = std::nullopt,
                        DataType type = DataType::Number, ComponentType kind = ComponentType::Indicator)
{
    // The id is derived from the code, so two entries for one code share it as well. A cross group
    // left out is a missing value, which differs from an empty string; laterEntryWins and
    // familyAndGroup depend on such differences.
    StrategyComponent c;
    c.id = QStringLiteral("idx_") + value;
    c.label = value;
    c.value = value;
    c.category = category;
    c.crossGroup = std::move(crossGroup);
    c.dataType = type;
    c.type = kind;
    return c;
}

} // namespace

class TstIndicatorComparability : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // setComponents replaces the catalogue for the whole process, and the rows of builtInCatalogue
    // need the built-in one back.
    void init() { StrategySchema::resetForTests(); }
    void cleanup() { StrategySchema::resetForTests(); }
    void builtInCatalogue_data();
    void builtInCatalogue();
    void laterEntryWins();
    void familyAndGroup();
};

void TstIndicatorComparability::builtInCatalogue_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("leftOffset");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("rightOffset");
    QTest::addColumn<bool>("comparable");
    QTest::newRow("two averages") << "MA5" << 0 << "MA20" << 0 << true;
    QTest::newRow("price and average share a family") << "Close" << 0 << "MA60" << 0 << true;
    // MA7 has no entry, so its family comes from the code's form: MA or EMA in capitals followed
    // by digits. The rows with "ma7" and "MA" mark the limits of that form.
    QTest::newRow("an average missing from the catalogue") << "MA7" << 0 << "Close" << 0 << true;
    QTest::newRow("EMA by its code") << "EMA12" << 0 << "MA250" << 0 << true;
    QTest::newRow("lower case is no average") << "ma7" << 0 << "MA20" << 0 << false;
    QTest::newRow("no digits is no average") << "MA" << 0 << "EMA" << 0 << false;
    // The same code on the same day is a comparison with itself and is refused, although family
    // and category agree. With another offset, as in the next row, there are two different series.
    QTest::newRow("itself the same day") << "MA5" << 1 << "MA5" << 1 << false;
    QTest::newRow("itself the day before") << "MA5" << 0 << "MA5" << 1 << true;
    QTest::newRow("one category") << "DIFF" << 0 << "DEA" << 0 << true;
    QTest::newRow("price and oscillator") << "Close" << 0 << "RSI1" << 0 << false;
    // Either rule is enough: without a common family, the shared category still allows the pair.
    QTest::newRow("volume and price: one category, no family") << "Volume" << 0 << "Close" << 0 << true;
    QTest::newRow("signals have neither") << "JUp" << 0 << "JDown" << 0 << false;
    QTest::newRow("empty code") << "" << 0 << "MA5" << 1 << false;
    // Neither code has a family or a category. Two empty optionals are equal in C++, so the rule
    // has to ask for a value before it compares them.
    QTest::newRow("unknown codes") << "Foo" << 0 << "Bar" << 0 << false;
}

void TstIndicatorComparability::builtInCatalogue()
{
    QFETCH(QString, left);
    QFETCH(int, leftOffset);
    QFETCH(QString, right);
    QFETCH(int, rightOffset);
    QFETCH(bool, comparable);
    QCOMPARE(indicatorsComparable(left, leftOffset, right, rightOffset), comparable);
}

void TstIndicatorComparability::laterEntryWins()
{
    // The same code twice: the later indicator entry decides; entries of other kinds are ignored.
    StrategySchema::setComponents({entry("X", "甲"), entry("Y", "乙"), entry("X", "乙"),
                                   entry("Y", "甲", std::nullopt, DataType::Number, ComponentType::Operator)});
    // X ends in 乙 through its second entry, and Y stays in 乙 because the operator entry is
    // skipped. If the first X decided, or the operator counted, the categories would differ and
    // this would fail.
    QVERIFY(indicatorsComparable(QStringLiteral("X"), 0, QStringLiteral("Y"), 0));
    StrategySchema::setComponents({entry("X", "乙"), entry("Y", "乙"), entry("X", "甲")});
    // The same entries for X in the other order: now 甲 is last, and it differs from Y's 乙.
    QVERIFY(!indicatorsComparable(QStringLiteral("X"), 0, QStringLiteral("Y"), 0));
    // A shared cross group joins two categories; an empty one does not count.
    StrategySchema::setComponents({entry("X", "甲", QStringLiteral("line")), entry("Y", "乙", QStringLiteral("line"))});
    QVERIFY(indicatorsComparable(QStringLiteral("X"), 0, QStringLiteral("Y"), 0));
    StrategySchema::setComponents({entry("X", "甲", QString()), entry("Y", "乙", QString())});
    // Both groups are present and equal as empty strings, and still they join nothing; the
    // categories 甲 and 乙 then decide.
    QVERIFY(!indicatorsComparable(QStringLiteral("X"), 0, QStringLiteral("Y"), 0));
}

void TstIndicatorComparability::familyAndGroup()
{
    const StrategyComponent flag = entry("Flag", "甲", QStringLiteral("line"), DataType::Boolean);
    // The data type goes before everything else: a yes-or-no entry has no family and no group,
    // even with the code of an average and a cross group set.
    QVERIFY(!indicatorFamily(QStringLiteral("MA5"), &flag));
    QVERIFY(!indicatorGroup(QStringLiteral("MA5"), &flag));
    // Without an entry the code alone decides. The fallback "none" makes a missing value show up
    // as a readable mismatch.
    QCOMPARE(indicatorFamily(QStringLiteral("MA5"), nullptr).value_or("none"), QStringLiteral("price_ma"));
    QCOMPARE(indicatorGroup(QStringLiteral("MA5"), nullptr).value_or("none"), QStringLiteral("均线"));
    QVERIFY(!indicatorGroup(QStringLiteral("Foo"), nullptr));
    // A number entry's category, even an empty one.
    const StrategyComponent plain = entry("Foo", QString());
    // An empty category is still a value, so the fallback "none" must not appear here.
    QCOMPARE(indicatorGroup(QStringLiteral("Foo"), &plain).value_or("none"), QString());
}

QTEST_MAIN(TstIndicatorComparability)
#include "tst_indicator_comparability.moc"
