// How rules and trigger records read in the management lists, and the tests by which the lists'
// tabs and search select them: the row's words and units, the trigger chip, the rule filter
// (initials and pinyin of the name, the label as it stands), groups and counts; the records'
// cleaned titles and texts, the time, the kind tests and the walk list of the K-line.
#include "alerts/reminder_log_text.h"
#include "alerts/reminder_rule_text.h"
#include "base/stock_code_helpers.h"
#include "test_env.h"

#include <QtTest>
#include <memory>

using namespace tavo;

namespace {

// Builds a rule from just the fields these tests vary. An omitted value stays an empty optional,
// which is not the same as 0. The default stock is shared on purpose: two calls that differ only
// in type or klt describe the same instrument, and groupsAndCounts relies on that to get a group
// of two.
ReminderTask rule(const QString& type, const QString& klt = QStringLiteral("101"), std::optional<double> value = {},
                  const QString& code = QStringLiteral("600519"), const QString& name = QStringLiteral("贵州茅台"))
{
    ReminderTask t;
    // Every rule built here has id 1, so a test that must tell rules apart has to use type, klt or
    // code.
    t.id = 1;
    t.type = type;
    t.klt = klt;
    t.value = value;
    t.code = code;
    t.name = name;
    return t;
}

// The order is push type, title, content, name, code, and all five are strings, so swapped
// arguments would still compile. Tests that need a name but no content pass {} in between. The sub
// type, the id, the trigger price and the display fields keep their defaults until a test sets
// them.
ReminderLog record(const QString& pushType, const QString& title, const QString& content = {}, const QString& name = {},
                   const QString& code = {})
{
    ReminderLog l;
    l.pushType = pushType;
    l.title = title;
    l.content = content;
    l.name = name;
    l.code = code;
    return l;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs each test with the slot of the
// same name plus _data. The test then runs once per row, and QFETCH picks the columns by name and
// type, so a renamed column fails at run time and not in the compiler. The tests call free
// functions on hand-built rules and records; the only shared state is the environment, rebuilt
// around each row.
class TstReminderTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row, not just before each test function. cleanup has already emptied
    // the pointer by then; otherwise the new environment would be constructed while the old one
    // still existed, since the assignment releases the old object last.
    void init() { m_env = std::make_unique<test::TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void ruleWords_data();
    void ruleWords();
    void triggerChip_data();
    void triggerChip();
    void periodBadge();
    void ruleFilter_data();
    void ruleFilter();
    void groupsAndCounts();

    void logTitles_data();
    void logTitles();
    void logTypeLabels_data();
    void logTypeLabels();
    void logContents_data();
    void logContents();
    void logTimes_data();
    void logTimes();
    void logKindTests_data();
    void logKindTests();
    void logFilter_data();
    void logFilter();
    void walkList();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

// The period changes the words of the step rules only: incEvery with 5 reads 本周每上涨 5% for "102"
// and 价格每上涨 5% for "101", while kdjUp on "102" carries no week word. The unit follows the type:
// percent, 倍, 亿 or none.
void TstReminderTexts::ruleWords_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("klt");
    // A QVariant column can be invalid, which a double column cannot. An invalid entry stands for
    // a rule without a threshold, and its description ends after the label.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("words");
    QTest::newRow("weekly step") << "incEvery" << "102" << QVariant(5.0) << "本周每上涨 5%";
    QTest::newRow("monthly step down") << "decEvery" << "103" << QVariant(2.5) << "本月每下跌 2.5%";
    QTest::newRow("daily step") << "incEvery" << "101" << QVariant(5.0) << "价格每上涨 5%";
    QTest::newRow("price, no unit") << "priceHigh" << "101" << QVariant(12.5) << "价格上涨到 12.5";
    // Together with the 12.5 row this rules out a fixed number of decimals: 12.0 has to print as
    // 12 and 12.5 has to keep its digit.
    QTest::newRow("whole value without .0") << "priceLow" << "101" << QVariant(12.0) << "价格下跌到 12";
    QTest::newRow("KDJ, no 值") << "kdjUp" << "102" << QVariant(80.0) << "KDJ.J突破 80";
    QTest::newRow("times") << "indexDeepV" << "101" << QVariant(1.5) << "指数探底放量拐点(分时放量≥) 1.5倍";
    QTest::newRow("亿 without a catalogue entry") << "themePulseInflow" << "101" << QVariant(3.0) << "板块15分钟净流入(≥) 3亿";
    QTest::newRow("SNI in percent") << "sentimentSNI" << "101" << QVariant(-20.0) << "指数净情绪(SNI)临界值 -20%";
    QTest::newRow("no value") << "limitUp" << "101" << QVariant() << "封涨停";
    // With no label for the type, the key itself is shown, so the row still has words.
    QTest::newRow("unknown type") << "abcUp" << "101" << QVariant() << "abcUp";
}

void TstReminderTexts::ruleWords()
{
    QFETCH(QString, type);
    QFETCH(QString, klt);
    QFETCH(QVariant, value);
    QFETCH(QString, words);
    const ReminderTask t = rule(type, klt, value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt);
    QCOMPARE(reminderRuleDescription(t), words);
}

void TstReminderTexts::triggerChip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("price");
    QTest::addColumn<QVariant>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("changeText");
    QTest::newRow("stock, down") << "priceHigh" << "600000" << 10.5 << QVariant(-1.234) << "已触发 @ ¥10.50" << "(-1.23%)";
    // Zero needs an explicit plus sign, so the sign must be chosen by a test for "not below zero"
    // and not for "above zero".
    QTest::newRow("zero change counts as up") << "priceLow" << "600000" << 9.8 << QVariant(0.0) << "已触发 @ ¥9.80" << "(+0.00%)";
    QTest::newRow("fund, three decimals") << "incEvery" << "510300" << 4.1234 << QVariant(2.0) << "已触发 @ ¥4.123" << "(+2.00%)";
    QTest::newRow("index type, no ¥") << "sentimentSNI" << "000001" << 3245.67 << QVariant(-1.23) << "已触发 @ 3245.67" << "(-1.23%)";
    // This row and the next cross type and code. sentimentSNI on a stock code has no ¥ and
    // priceHigh on an index code has one, which fails for any version that looks at the code to
    // choose the sign.
    QTest::newRow("index type on a stock code") << "sentimentSNI" << "600519" << 12.0 << QVariant() << "已触发 @ 12.00" << "";
    QTest::newRow("stock type on an index code") << "priceHigh" << "000300" << 3800.0 << QVariant() << "已触发 @ ¥3800.00" << "";
    // A price of 0 means that no trigger price is known and empties the first text, yet the change
    // text is still produced. The two have to stay independent.
    QTest::newRow("price 0: no chip") << "priceHigh" << "600000" << 0.0 << QVariant(1.0) << "" << "(+1.00%)";
}

void TstReminderTexts::triggerChip()
{
    QFETCH(QString, type);
    QFETCH(QString, code);
    QFETCH(double, price);
    QFETCH(QVariant, change);
    QFETCH(QString, text);
    QFETCH(QString, changeText);
    ReminderTask t = rule(type, QStringLiteral("101"), 1.0, code);
    t.triggerPrice = price;
    if (change.isValid())
        t.triggerInc = change.toDouble();
    QCOMPARE(reminderTriggerText(t), text);
    QCOMPARE(reminderChangeText(t.triggerInc), changeText);
}

// Only "102" and "103" have badges of their own here; "101" and an empty klt both read 日, so a
// rule stored without a period is shown as a daily one.
void TstReminderTexts::periodBadge()
{
    QCOMPARE(reminderPeriodBadgeText(rule(QStringLiteral("priceHigh"), QStringLiteral("102"))), QStringLiteral("周"));
    QCOMPARE(reminderPeriodBadgeText(rule(QStringLiteral("priceHigh"), QStringLiteral("103"))), QStringLiteral("月"));
    QCOMPARE(reminderPeriodBadgeText(rule(QStringLiteral("priceHigh"), QStringLiteral("101"))), QStringLiteral("日"));
    QCOMPARE(reminderPeriodBadgeText(rule(QStringLiteral("priceHigh"), QString())), QStringLiteral("日"));
}

// A rule is shown when it passes both the tab and the keyword. Rows with tab 0 isolate the
// keyword, rows with an empty keyword isolate the tab. The tabs run 0 全部, 1 股票, 2 ETF, 3 指数.
void TstReminderTexts::ruleFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("shown");
    QTest::newRow("initials") << "平安银行" << "000001" << "priceLow" << 0 << "pa" << true;
    // Full pinyin finds a rule, whereas the same word finds nothing in the record search of
    // logFilter. The two searches differ, so sharing one matcher between them would break a row in
    // one of the tests.
    QTest::newRow("full pinyin") << "贵州茅台" << "600519" << "priceHigh" << 0 << "guizhou" << true;
    QTest::newRow("code") << "贵州茅台" << "600519" << "priceHigh" << 0 << "600" << true;
    // "price" is part of the key priceHigh but not of the label 价格上涨到. A hit would mean that the
    // user can match text the list does not display.
    QTest::newRow("label, not key") << "贵州茅台" << "600519" << "priceHigh" << 0 << "price" << false;
    QTest::newRow("label as shown") << "贵州茅台" << "600519" << "priceHigh" << 0 << "上涨到" << true;
    // The label is compared in its own case: kdj.j misses and KDJ.J in the next row hits. Folding
    // the case of the label would turn this row around.
    QTest::newRow("label not lower-cased") << "贵州茅台" << "600519" << "kdjUp" << 0 << "kdj.j" << false;
    QTest::newRow("label in its own case") << "贵州茅台" << "600519" << "kdjUp" << 0 << "KDJ.J" << true;
    QTest::newRow("no match") << "贵州茅台" << "600519" << "priceHigh" << 0 << "银行" << false;
    QTest::newRow("fund hidden under 股票") << "沪深300ETF" << "510300" << "incEvery" << 1 << "" << false;
    QTest::newRow("fund under ETF") << "沪深300ETF" << "510300" << "incEvery" << 2 << "" << true;
    QTest::newRow("stock not under ETF") << "贵州茅台" << "600519" << "priceHigh" << 2 << "" << false;
    // The 指数 tab goes by the rule type. An instrument named 上证指数 with a priceHigh rule stays out,
    // while sentimentSNI on 600519 counts as an index rule further down and is missing from the 股票
    // tab.
    QTest::newRow("stock not under 指数") << "上证指数" << "000001" << "priceHigh" << 3 << "" << false;
    QTest::newRow("SNI under 全部") << "贵州茅台" << "600519" << "sentimentSNI" << 0 << "" << true;
    QTest::newRow("SNI not under 股票") << "贵州茅台" << "600519" << "sentimentSNI" << 1 << "" << false;
    QTest::newRow("SNI not under ETF") << "沪深300ETF" << "510300" << "sentimentSNI" << 2 << "" << false;
    QTest::newRow("SNI under 指数") << "贵州茅台" << "600519" << "sentimentSNI" << 3 << "" << true;
}

void TstReminderTexts::ruleFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(int, tab);
    QFETCH(QString, keyword);
    QFETCH(bool, shown);
    // The tab number is cast straight to the enum, so the rows depend on the order of its
    // enumerators. Reordering them compiles and changes what each row tests.
    QCOMPARE(matchesRuleFilter(rule(type, QStringLiteral("101"), std::nullopt, code, name), ReminderRuleClass(tab), keyword), shown);
}

// Preparation, grouping and counting are run in sequence on one list. Five rules give four groups,
// and the counts refer to rules, not to groups.
void TstReminderTexts::groupsAndCounts()
{
    // The two rules on 600519 are not neighbours, so grouping must collect them across the 000001
    // rule between them. Code 000001 occurs as a stock and as an index and must not be merged into
    // one group.
    const QList<ReminderTask> rules{rule(QStringLiteral("priceHigh")),
                                    rule(QStringLiteral("priceLow"), QStringLiteral("101"), 10.5, QStringLiteral("000001"), QStringLiteral("平安银行")),
                                    rule(QStringLiteral("kdjUp"), QStringLiteral("102")),
                                    rule(QStringLiteral("sentimentSNI"), QStringLiteral("101"), 20, QStringLiteral("000001"), QStringLiteral("上证指数")),
                                    rule(QStringLiteral("incEvery"), QStringLiteral("101"), 3, QStringLiteral("510300"), QStringLiteral("沪深300ETF"))};
    const QList<ReminderRuleEntry> entries = prepareReminderRules(rules);
    QStringList keys;
    QList<int> sizes;
    // The key is read from the first entry, which requires that no group is empty.
    for (const QList<ReminderRuleEntry>& g : groupReminderRules(entries)) {
        keys << reminderRuleGroupKey(g.first().task);
        sizes << int(g.size());
    }
    // Groups keep the order in which their first rule appears, so kdjUp joins the leading group
    // and does not open a later one. The prefix separates index rules from the rest; a fund shares
    // STK_ with the stocks.
    QCOMPARE(keys, (QStringList{"STK_600519", "STK_000001", "IDX_000001", "STK_510300"}));
    QCOMPARE(sizes, (QList<int>{2, 1, 1, 1}));
    const ReminderRuleCounts c = countReminderRules(entries);
    QCOMPARE(c.all, 5);
    // priceHigh, priceLow and kdjUp make 3; with one fund rule and one index rule the classes add
    // up to the 5 of the total.
    QCOMPARE(c.stocks, 3);
    QCOMPARE(c.etfs, 1);
    QCOMPARE(c.indices, 1);
}

// The push type selects the way a title is cleaned. Radar and auction titles lose their signs and
// tags; a monitoring record shows the instrument's name instead and uses its title only if there
// is none.
void TstReminderTexts::logTitles_data()
{
    QTest::addColumn<QString>("pushType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("radar") << "strategy_radar" << "📡 [量化雷达] 突破买点" << "" << "突破买点";
    // Stripping the tags leaves nothing, so the name steps in. In the next row the name is empty
    // too, and the raw title returns as the last resort, so the line is not blank.
    QTest::newRow("radar, only the tags") << "strategy_radar" << "📡 [量化雷达]" << "贵州茅台" << "贵州茅台";
    QTest::newRow("radar, nothing left") << "strategy_radar" << "📡[量化雷达]" << "" << "📡[量化雷达]";
    // The lightning sign here is followed by the invisible selector U+FE0F; in the next row it is
    // not. Both look alike in an editor, so retyping a row can silently turn the two cases into
    // one.
    QTest::newRow("auction with the selector") << "auction_digest" << "⚡️竞价速报 [06-12]" << "" << "竞价速报";
    QTest::newRow("auction without it") << "auction_digest" << "⚡竞价速报 [06-12]" << "" << "竞价速报";
    QTest::newRow("auction, ideographic space")
        << "auction_digest" << QStringLiteral("⚡️竞价速报\u3000[06-12]\u3000") << "" << "竞价速报";
    // Full-width digits do not form a date tag. A pattern whose digit class accepts any Unicode
    // digit would cut the bracket and fail here.
    QTest::newRow("auction, full-width digits stay") << "auction_digest" << "⚡️竞价速报 [０６-１２]" << "" << "竞价速报 [０６-１２]";
    QTest::newRow("monitoring: the name") << "stock_alert" << "[日线] 价格上涨到: 1700" << "贵州茅台" << "贵州茅台";
    // A name of one space counts as missing. The title then loses the period tag in front and
    // everything from the colon on.
    QTest::newRow("monitoring without a name") << "stock_alert" << "[日线] 价格上涨到: 1700" << " " << "价格上涨到";
}

void TstReminderTexts::logTitles()
{
    QFETCH(QString, pushType);
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(reminderLogTitle(record(pushType, title, {}, name)), shown);
    // The same record is checked again with a title from the server. It wins for each row,
    // whatever the push type and however the local cleaning would end.
    ReminderLog given = record(pushType, title, {}, name);
    given.displayTitle = QStringLiteral("服务器标题");
    QCOMPARE(reminderLogTitle(given), QStringLiteral("服务器标题"));
}

// A bracket means opposite things by push type: in a position record it holds the label, in a
// monitoring record it holds the period and is dropped. The push type therefore has to be looked
// at before the title is cut.
void TstReminderTexts::logTypeLabels_data()
{
    QTest::addColumn<QString>("pushType");
    QTest::addColumn<QString>("subType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    // The words before the bracket and those inside it are joined by a space, and the rest is
    // dropped. With the bracket in front, as in the next row, only its content remains.
    QTest::newRow("position with a bracket") << "portfolio_alert" << "" << "模拟持仓 [止盈提醒]: 宁德时代" << "模拟持仓 止盈提醒";
    QTest::newRow("position, bracket first") << "portfolio_alert" << "" << "[止损] 宁德时代" << "止损";
    QTest::newRow("period tag and colon") << "stock_alert" << "kdjUp" << "[周线] KDJ J值上穿: 80" << "KDJ J值上穿";
    QTest::newRow("full-width colon") << "stock_alert" << "priceHigh" << "价格上涨到：1700" << "价格上涨到";
    QTest::newRow("index word dropped") << "stock_alert" << "sentimentSNI" << "[日线] 指数净情绪(SNI)临界值: 20" << "净情绪(SNI)临界值";
}

void TstReminderTexts::logTypeLabels()
{
    QFETCH(QString, pushType);
    QFETCH(QString, subType);
    QFETCH(QString, title);
    QFETCH(QString, label);
    ReminderLog l = record(pushType, title);
    l.subType = subType;
    QCOMPARE(reminderLogTypeLabel(l), label);
}

// The content is shortened first, losing the name, the code and the closing invitation to click.
// The label from the title is then put in front, unless the remaining text already says the same
// thing; most rows below probe where that line is drawn.
void TstReminderTexts::logContents_data()
{
    QTest::addColumn<QString>("pushType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name and code and tail dropped")
        << "stock_alert" << "[日线] 价格上涨到: 1700" << "贵州茅台 (600519) 价格上涨到 1700，点击直达详情。" << "贵州茅台" << "600519"
        << "价格上涨到 1700";
    QTest::newRow("comma tail") << "stock_alert" << "价格下跌到: 10" << "平安银行 价格下跌到 10, 点击直达K线页" << "平安银行" << "000001"
                                << "价格下跌到 10";
    // A radar text loses the strategy phrase in 「」 but keeps the stock's name, unlike the
    // monitoring rows.
    QTest::newRow("radar strategy name") << "strategy_radar" << "📡 [量化雷达] 突破买点"
                                         << "策略「B1 突破」贵州茅台 放量站上前高，出现突破买点，点击直达详情。" << "贵州茅台" << "600519"
                                         << "贵州茅台 放量站上前高，出现突破买点";
    QTest::newRow("auction text as it is") << "auction_digest" << "⚡️竞价速报 [06-12]" << "今日竞价高开 23 只。点击直达详情。" << "" << ""
                                           << "今日竞价高开 23 只";
    // Label and text have just the character 放 in common, which is too little to count as a
    // repetition. They are joined by a middle dot; the sign stays and ": 12" goes.
    QTest::newRow("label with a sign, words apart") << "stock_alert" << "🔥 放量突破: 12" << "某某 成交放大" << "某某" << "600001"
                                                    << "🔥 放量突破 · 成交放大";
    // The endings differ, but 短线情绪 is in both, so the label would add nothing and is left out.
    QTest::newRow("shared mood word") << "stock_alert" << "短线情绪转强: 1" << "短线情绪升温" << "某某" << "600001" << "短线情绪升温";
    QTest::newRow("累计下跌 as 跌幅") << "portfolio_alert" << "[累计下跌]" << "宁德时代 跌幅达 8%" << "宁德时代" << "300750"
                                  << "跌幅达 8%";
    QTest::newRow("price words") << "stock_alert" << "价格突破: 3" << "价格站上 3 元" << "某某" << "600001" << "价格站上 3 元";
    // The words repeat the label, but the sign in front of it does not occur in the text. Only the
    // sign is carried over, without the label and the dot.
    QTest::newRow("sign prefix kept") << "stock_alert" << "🚀 价格上涨到: 3" << "价格上涨到 3" << "某某" << "600001" << "🚀 价格上涨到 3";
    // The name holds a plus and brackets and the code holds a dot. Put unescaped into a regular
    // expression, A+B(1) would match AB1 and not this text, and the name would remain.
    QTest::newRow("name with pattern signs") << "stock_alert" << "价格上涨到: 3" << "A+B(1) (1.2) 价格上涨到 3" << "A+B(1)" << "1.2"
                                             << "价格上涨到 3";
    // With empty content the label stands alone, without a trailing separator.
    QTest::newRow("nothing but the label") << "stock_alert" << "封涨停: 1" << "" << "某某" << "600001" << "封涨停";
}

void TstReminderTexts::logContents()
{
    QFETCH(QString, pushType);
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(reminderLogContent(record(pushType, title, content, name, code)), shown);
    ReminderLog given = record(pushType, title, content, name, code);
    given.displaySubtitle = QStringLiteral("服务器的说明");
    QCOMPARE(reminderLogContent(given), QStringLiteral("服务器的说明"));
}

// Month and day are a cut out of the stored text: five characters from position 5 turn 2025-06-12
// 09:31:05 into 06-12. Text too short to hold a date passes unchanged.
void TstReminderTexts::logTimes_data()
{
    QTest::addColumn<QString>("createdAt");
    QTest::addColumn<QString>("displayTime");
    QTest::addColumn<QString>("shown");
    QTest::newRow("month and day") << "2025-06-12 09:31:05" << "" << "06-12";
    QTest::newRow("short text as it is") << "09:31" << "" << "09:31";
    // Trimming has to come before the cut. With the two leading spaces still there, position 5
    // would give 5-06- instead of 06-12.
    QTest::newRow("trimmed first") << "  2025-06-12 " << "" << "06-12";
    QTest::newRow("server's words") << "2025-06-12 09:31:05" << "昨天" << "昨天";
}

void TstReminderTexts::logTimes()
{
    QFETCH(QString, createdAt);
    QFETCH(QString, displayTime);
    QFETCH(QString, shown);
    ReminderLog l;
    l.createdAt = createdAt;
    // The field is set only when the row has words for it, so an empty column tests the absence of
    // a server time and not an empty one.
    if (!displayTime.isEmpty())
        l.displayTime = displayTime;
    QCOMPARE(reminderLogTimeText(l), shown);
}

// The last five columns are expectations, the others describe the record. canOpenKline has three
// states: invalid means the server said nothing and the defaults of the push type apply, while
// true or false overrides them.
void TstReminderTexts::logKindTests_data()
{
    QTest::addColumn<QString>("pushType");
    QTest::addColumn<QString>("subType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QVariant>("canOpenKline");
    QTest::addColumn<bool>("index");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("hidesChange");
    QTest::addColumn<QString>("kind");
    // The change is hidden because the text already states it, here as 上涨 2%. A percentage alone
    // is not enough: 升至 21% in the next row is a level, so nothing is hidden there.
    QTest::newRow("monitoring") << "stock_alert" << "priceHigh" << "价格上涨到: 3" << "贵州茅台" << "600519" << "上涨 2%" << QVariant() << false
                                << true << true << "盯盘";
    QTest::newRow("SNI is an index record") << "stock_alert" << "sentimentSNI" << "x" << "上证指数" << "000001" << "升至 21%" << QVariant()
                                            << true << false << false << "盯盘";
    // 指数 in the title is enough to make a monitoring record an index record, even on a stock code.
    // In the name it has to agree with the code: the next row has an index code and counts, the
    // fund row after it does not.
    QTest::newRow("指数 in the title") << "stock_alert" << "" << "指数异动" << "某某" << "600001" << "" << QVariant() << true << false
                                     << false << "盯盘";
    QTest::newRow("指数 name of an index") << "stock_alert" << "" << "x" << "沪深300指数" << "000300" << "" << QVariant() << true << false
                                        << false << "盯盘";
    QTest::newRow("指数 name of a fund") << "stock_alert" << "" << "x" << "指数ETF" << "510300" << "" << QVariant() << false << true << false
                                      << "盯盘";
    QTest::newRow("no code") << "stock_alert" << "" << "x" << "某某" << " " << "" << QVariant() << false << false << false << "盯盘";
    QTest::newRow("server says no") << "stock_alert" << "" << "x" << "某某" << "600001" << "" << QVariant(false) << false << false << false
                                    << "盯盘";
    // Radar records do not open the chart by default; the next row shows that an explicit yes from
    // the server is needed.
    QTest::newRow("radar") << "strategy_radar" << "" << "x" << "某某" << "600001" << "涨 3%" << QVariant() << false << false << true << "雷达";
    QTest::newRow("radar, server says yes") << "strategy_radar" << "" << "x" << "某某" << "600001" << "" << QVariant(true) << false << true
                                            << false << "雷达";
    // Sub type and title both point to an index, but those signs are ignored for positions.
    QTest::newRow("position, 指数 no matter") << "portfolio_alert" << "sentimentSNI" << "指数" << "某某" << "600001" << "" << QVariant()
                                             << false << false << false << "持仓";
    QTest::newRow("auction") << "auction_digest" << "" << "x" << "" << "" << "" << QVariant() << false << false << false << "速报";
    // An unfamiliar push type borrows the 盯盘 label only. It does not get the chart of a monitoring
    // record.
    QTest::newRow("other kinds are 盯盘") << "price_watch" << "" << "x" << "某某" << "600001" << "" << QVariant() << false << false << false
                                       << "盯盘";
}

void TstReminderTexts::logKindTests()
{
    QFETCH(QString, pushType);
    QFETCH(QString, subType);
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, content);
    QFETCH(QVariant, canOpenKline);
    QFETCH(bool, index);
    QFETCH(bool, opens);
    QFETCH(bool, hidesChange);
    QFETCH(QString, kind);
    ReminderLog l = record(pushType, title, content, name, code);
    l.subType = subType;
    if (canOpenKline.isValid())
        l.canOpenKline = canOpenKline.toBool();
    // An unset answer must reach these calls as unset: toBool() on an invalid QVariant gives
    // false, which would read as a refusal and close the chart in the monitoring row.
    QCOMPARE(isIndexReminderLog(l), index);
    QCOMPARE(canOpenReminderLogKline(l), opens);
    QCOMPARE(reminderLogHidesChange(l), hidesChange);
    QCOMPARE(reminderLogKindLabel(l), kind);
    l.triggerPrice = 3245.67;
    // A fund's price has three decimals.
    const QString price = isEtfCode(code) ? QStringLiteral("3245.670") : QStringLiteral("3245.67");
    // The index flag of the row also decides the words: 触发点位 without a currency sign, or 触发价 with
    // ¥.
    QCOMPARE(reminderLogTriggerText(l), index ? QStringLiteral("触发点位 ") + price : QStringLiteral("触发价 ¥") + price);
    l.triggerPrice = 0;
    QCOMPARE(reminderLogTriggerText(l), QString());
}

// The record is the same in each row apart from its push type, so the outcome depends on tab and
// search alone. The tabs run 0 全部, 1 盯盘, 2 雷达, 3 持仓.
void TstReminderTexts::logFilter_data()
{
    QTest::addColumn<QString>("pushType");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("shown");
    QTest::newRow("initials") << "stock_alert" << 0 << "gzmt" << true;
    QTest::newRow("upper-case initials") << "stock_alert" << 0 << "GZMT" << true;
    QTest::newRow("no full pinyin") << "stock_alert" << 0 << "guizhou" << false;
    QTest::newRow("code") << "stock_alert" << 0 << "600519" << true;
    // The search reads the stored title and, in the next row, the stored content. Both words are
    // cut from the displayed texts, so searching those instead would lose the record.
    QTest::newRow("raw title") << "stock_alert" << 0 << "[日线]" << true;
    QTest::newRow("raw content tail") << "stock_alert" << 0 << "点击直达" << true;
    QTest::newRow("under 盯盘") << "stock_alert" << 1 << "" << true;
    QTest::newRow("not under 雷达") << "stock_alert" << 2 << "" << false;
    QTest::newRow("radar under 雷达") << "strategy_radar" << 2 << "" << true;
    QTest::newRow("position under 持仓") << "portfolio_alert" << 3 << "" << true;
    // An auction record has no tab of its own: it appears under 全部 and, as the next three rows
    // show, nowhere else.
    QTest::newRow("auction under 全部") << "auction_digest" << 0 << "" << true;
    QTest::newRow("auction not under 盯盘") << "auction_digest" << 1 << "" << false;
    QTest::newRow("auction not under 雷达") << "auction_digest" << 2 << "" << false;
    QTest::newRow("auction not under 持仓") << "auction_digest" << 3 << "" << false;
}

void TstReminderTexts::logFilter()
{
    QFETCH(QString, pushType);
    QFETCH(int, tab);
    QFETCH(QString, search);
    QFETCH(bool, shown);
    const ReminderLog l = record(pushType, QStringLiteral("[日线] 价格上涨到: 1700"), QStringLiteral("贵州茅台 (600519) 价格上涨到 1700，点击直达详情。"),
                                 QStringLiteral("贵州茅台"), QStringLiteral("600519"));
    QCOMPARE(matchesLogFilter(l, ReminderLogClass(tab), search), shown);
}

// The walk list holds one record per code, from those that can open the chart, plus the position
// to start at. The codes 600519, 600519, 000001, 600519 shrink to 600519 and 000001; 601318 is
// left out because it cannot open.
void TstReminderTexts::walkList()
{
    // The flag is set explicitly for each record, so the defaults by push type play no part here.
    auto at = [](std::int64_t id, const QString& code, bool opens) {
        ReminderLog l = record(QStringLiteral("stock_alert"), QStringLiteral("x"), {}, QStringLiteral("某某"), code);
        l.id = id;
        l.canOpenKline = opens;
        return l;
    };
    const QList<ReminderLog> page{at(1, QStringLiteral("600519"), true), at(2, QStringLiteral("600519"), true),
                                  at(3, QStringLiteral("000001"), true), at(4, QStringLiteral("600519"), true),
                                  at(5, QStringLiteral("601318"), false)};
    // The record with id 3 is the only one on 000001, the second code of the list, so the walk
    // starts at 1.
    ReminderLogWalk walk = reminderLogWalk(page.at(2), page);
    QStringList codes;
    for (const ReminderLog& l : walk.stocks)
        codes << l.code;
    QCOMPARE(codes, (QStringList{"600519", "000001"}));
    QCOMPARE(walk.stocks.first().id, std::int64_t(1)); // the first record of the code
    QCOMPARE(walk.start, 1);
    // Id 4 is a later record on 600519 and is not in the list itself; id 1 stands for that code.
    // The start must be looked up by code, since a lookup by id would find nothing.
    walk = reminderLogWalk(page.at(3), page);
    QCOMPARE(walk.start, 0);
    // Nothing openable on the page: the record alone.
    const QList<ReminderLog> closed{at(6, QStringLiteral("300750"), false)};
    // The chosen record is not on this page either, yet it comes back as a list of one. The caller
    // thus gets a non-empty list and a valid start.
    walk = reminderLogWalk(page.at(0), closed);
    QCOMPARE(walk.stocks.size(), 1);
    QCOMPARE(walk.stocks.first().code, QStringLiteral("600519"));
    QCOMPARE(walk.start, 0);
}

// The class is declared in a source file, so its generated meta-object code has to be included
// below; without it the test does not link.
QTEST_MAIN(TstReminderTexts)
#include "tst_reminder_texts.moc"
