// Limit-up reasons: the short label, the full text, the theme chips and the display items, on
// reason texts as the sources write them.
#include "market/boards/limit_up_reason.h"

#include <QtTest>

using namespace tavo;

namespace {
// The three other sources default to absent, so a call can tell a missing text (nullopt) from one
// that is present but empty, as fullText() does with "" for the last source.
LimitUpStock stock(const QString& reason, std::optional<QString> kpl = {}, std::optional<QString> xgb = {},
                   std::optional<QString> jygs = {})
{
    LimitUpStock s;
    s.reason = reason;
    s.reasonKpl = std::move(kpl);
    s.reasonXgb = std::move(xgb);
    s.reasonJygs = std::move(jygs);
    return s;
}

// Folds the checks on the other chip fields into the list of names: a chip with a symbol, or with
// a level other than "child", adds an extra "<bad chip>" entry, so the one comparison in chips()
// fails right after the name at fault.
QStringList names(const QList<ThemeChip>& chips)
{
    QStringList out;
    for (const ThemeChip& c : chips) {
        out << c.themeName;
        if (!c.themeSymbol.isEmpty() || c.level != QLatin1String("child"))
            out << QStringLiteral("<bad chip>");
    }
    return out;
}
} // namespace

class TestLimitUpReason : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels_data();
    void labels();
    void fullText();
    void chips_data();
    void chips();
    void items_data();
    void items();
};

void TestLimitUpReason::labels_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("kpl");
    QTest::addColumn<QString>("xgb");
    QTest::addColumn<QString>("label");
    QTest::newRow("nothing") << "" << "" << "" << "超短连板";
    QTest::newRow("kpl, first two parts") << "" << "机器人+减速器+汽车零部件" << "" << "机器人+减速器";
    QTest::newRow("xgb after empty kpl") << "" << "" << "固态电池" << "固态电池";
    QTest::newRow("reason wins") << "算力" << "机器人" << "" << "算力";
    // A text over ten characters keeps its first nine and gets three dots, while the ten-character
    // row below stays whole.
    QTest::newRow("eleven characters") << "人形机器人概念股龙头企业" << "" << "" << "人形机器人概念股龙...";
    QTest::newRow("exactly ten") << "一二三四五六七八九十" << "" << "" << "一二三四五六七八九十";
    // Splitting gives "", " 算力 ", "", "光模块" and "CPO". The empty parts go before the first two are
    // taken, and the spaces around 算力 survive.
    QTest::newRow("blank parts dropped, kept untrimmed") << "+ 算力 ++光模块+CPO" << "" << "" << " 算力 +光模块";
    // No part is left after the split, so the text itself is the label, not the fallback of the
    // first row.
    QTest::newRow("only plus signs") << "+++" << "" << "" << "+++";
    // Characters, not UTF-16 halves: an emoji counts once and is never cut in two.
    QTest::newRow("emoji across the cut") << "一二三四五六七八🚀十一" << "" << "" << "一二三四五六七八🚀...";
    // Ten characters but eleven UTF-16 units, so counting with QString::size() would cut it.
    QTest::newRow("ten with an emoji") << "🚀二三四五六七八九十" << "" << "" << "🚀二三四五六七八九十";
}

void TestLimitUpReason::labels()
{
    QFETCH(QString, reason);
    QFETCH(QString, kpl);
    QFETCH(QString, xgb);
    QFETCH(QString, label);
    // An empty column becomes an absent source, so these rows never pass one that is present but
    // empty.
    const auto opt = [](const QString& t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); };
    QCOMPARE(shortReasonLabel(stock(reason, opt(kpl), opt(xgb))), label);
}

void TestLimitUpReason::fullText()
{
    // Each line takes away the source that won the line before, which shows the order jygs, kpl,
    // xgb, reason. The short label differs: there the plain reason comes first.
    QCOMPARE(fullReasonText(stock("r", "k", "x", "j")), QStringLiteral("j"));
    QCOMPARE(fullReasonText(stock("r", "k", "x", "")), QStringLiteral("k"));
    QCOMPARE(fullReasonText(stock("r", std::nullopt, "x")), QStringLiteral("x"));
    QCOMPARE(fullReasonText(stock("r")), QStringLiteral("r"));
    QCOMPARE(fullReasonText(stock("")), QString());
    // An empty full text shows the label as its one line.
    QCOMPARE(splitReasonItems(shortReasonLabel(stock(""))), QStringList{QStringLiteral("超短连板")});
}

void TestLimitUpReason::chips_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("chips");
    QTest::newRow("cut at semicolon, split at plus and comma") << "人工智能+算力、数据中心；年报预增" << QStringList{"人工智能", "算力", "数据中心"};
    QTest::newRow("company piece skipped") << "公司中标大额订单+算力" << QStringList{"算力"};
    QTest::newRow("announcement skipped") << "公告回购+芯片" << QStringList{"芯片"};
    // The limit is on each piece, not on the whole text: the nine-character piece is dropped, not
    // shortened.
    QTest::newRow("nine characters skipped, eight kept") << "一二三四五六七八九/一二三四五六七八" << QStringList{"一二三四五六七八"};
    QTest::newRow("at most three") << "a+b+c+d" << QStringList{"a", "b", "c"};
    QTest::newRow("slash") << "光伏/储能，业绩预增" << QStringList{"光伏", "储能"};
    // The full-width comma ends the part that is read, so a leading one leaves nothing to split.
    QTest::newRow("empty head") << "，算力" << QStringList{};
    QTest::newRow("no reason") << "" << QStringList{};
}

void TestLimitUpReason::chips()
{
    QFETCH(QString, reason);
    QFETCH(QStringList, chips);
    // reason_kpl is never used for chips.
    QCOMPARE(names(themeChipsOf(stock(reason, QStringLiteral("机器人")))), chips);
}

void TestLimitUpReason::items_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("numbered on one line") << "1、业绩增长 2、新签订单" << QStringList{"1、业绩增长", "2、新签订单"};
    // The number marks stay in the items, while the semicolon and spaces between items are
    // dropped.
    QTest::newRow("numbered in brackets") << "（1）锂电池；(2)储能 【3】光伏 ⑤风电"
                                          << QStringList{"（1）锂电池", "(2)储能", "【3】光伏", "⑤风电"};
    QTest::newRow("lines") << "机器人\r\n\n减速器\n" << QStringList{"机器人", "减速器"};
    QTest::newRow("one line after a break falls through") << "机器人概念\n   " << QStringList{"机器人概念"};
    QTest::newRow("plus parts") << "算力 + CPO；光模块" << QStringList{"算力", "CPO", "光模块"};
    QTest::newRow("short phrases") << "储能，光伏，锂电池" << QStringList{"储能", "光伏", "锂电池"};
    // One piece that is too long stops the split for all pieces, so 储能 does not become an item
    // either.
    QTest::newRow("a long phrase keeps the whole text")
        << "储能，受益于国家政策支持的光伏装机持续高增长" << QStringList{"储能，受益于国家政策支持的光伏装机持续高增长"};
    QTest::newRow("a colon is no short phrase") << "题材：储能，光伏" << QStringList{"题材：储能，光伏"};
    QTest::newRow("blank") << "   " << QStringList{};
}

void TestLimitUpReason::items()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    const QStringList got = splitReasonItems(text);
    QCOMPARE(got, items);
    // Picks the first row, the only text here that starts with the digit 1.
    if (got.size() >= 2 && text.startsWith(QLatin1Char('1')))
        QVERIFY(std::all_of(got.begin(), got.end(), isShortPhrase)); // shown as chips
}

QTEST_GUILESS_MAIN(TestLimitUpReason)
#include "tst_limit_up_reason.moc"
