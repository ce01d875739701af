// The apply-strategy sheet's rows from a list of records: the name or 未命名策略, the 官方 badge,
// the radar badge with its interval, the buy rule in words or the raw expression, no second line
// without either; the header; and the close button.
#include "strategy/editor/condition_text.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/model/condition_node.h"
#include "strategy/ui/apply_strategy_sheet.h"
#include "test_env.h"
#include "ui_test_helpers.h"

#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

// Checks how strategy records turn into the rows of a sheet, and which signal the sheet sends when
// a row or its close button is clicked. record() and crossTree() build the input, rows_data()
// pairs each record with the four texts expected from it, and rows() shows a sheet with that one
// record, compares the texts and clicks the row. headerAndClose() covers the header and the close
// button with two records. The metatype declaration lets a whole StrategyRecord pass through a
// QtTest data column and come back with QFETCH.
Q_DECLARE_METATYPE(tavo::StrategyRecord)

namespace {

// A buy tree of one condition, as the editor stores it.
Json crossTree()
{
    const auto token = [](const char* type, const char* label, const char* value) {
        return Json{{"type", type}, {"label", label}, {"value", value}};
    };
    // The children go through Json::array so that a single condition still makes a list of one,
    // not an object.
    return Json{{"type", "logical"},
                {"id", "buy_root"},
                {"logicType", "AND"},
                {"children", Json::array({Json{{"type", "condition"},
                                               {"id", "cond_1"},
                                               {"tokens", Json::array({token("indicator", "MA5", "MA5"), token("operator", "金叉", "OverUp"),
                                                                       token("indicator", "MA20", "MA20")})}}})}};
}

// Radar state and interval are separate arguments because they are stored apart, radarOn on the
// record and radarInterval in uiMeta, so a case can set one without the other.
StrategyRecord record(const QString& name, std::int64_t userId, bool radar, std::optional<int> interval, const QString& buyExpr,
                      std::optional<Json> buyTree)
{
    StrategyRecord r(7, QString(), name);
    r.userId = userId;
    r.radarOn = radar;
    r.buyExpr = buyExpr;
    Json meta = Json::object();
    if (interval)
        meta["radarInterval"] = *interval;
    if (buyTree)
        meta["buyTree"] = *buyTree;
    // With neither interval nor tree uiMeta keeps its default, so those cases also cover a record
    // that carries no metadata object.
    if (!meta.empty())
        r.uiMeta = std::make_shared<const Json>(meta);
    return r;
}

} // namespace

class TstApplyStrategySheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rows_data();
    void rows();
    void headerAndClose();

private:
    // Filled in initTestCase() and held by the test object, so it lasts through all the data rows.
    std::unique_ptr<test::TestEnv> m_env;
};

void TstApplyStrategySheet::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    test::setTestTheme(false);
    installStrategyEditorSeams();
}

void TstApplyStrategySheet::rows_data()
{
    // The column order must match the order of the << values below, and the types must match the
    // QFETCH calls in rows().
    QTest::addColumn<StrategyRecord>("strategy");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("official");
    QTest::addColumn<QString>("radar");
    QTest::addColumn<QString>("rule");

    // The rule line is the editor's own sentence of the stored tree, not the expression.
    const QString crossText = conditionNodeText(ConditionNode::fromJson(crossTree(), QStringLiteral("buy")));
    // Guards the expected value itself: if the sentence lost the operator's label, comparing the
    // row with it would prove little.
    QVERIFY(crossText.contains(QStringLiteral("金叉")));
    QTest::newRow("named, own, tree read as words")
        << record("均线金叉", 12, false, 15, "MA5 > MA20", crossTree()) << "均线金叉" << "" << "" << crossText;
    QTest::newRow("empty name") << record("", 12, false, {}, "DIFF > DEA", {}) << "未命名策略" << "" << "" << "DIFF > DEA";
    QTest::newRow("userId 0 is official") << record("官方精选", 0, false, {}, "MA5 > MA10", {}) << "官方精选" << "官方" << ""
                                          << "MA5 > MA10";
    QTest::newRow("radar 60") << record("雷达六十", 12, true, 60, "Close > MA60", {}) << "雷达六十" << "" << "雷达·60m"
                              << "Close > MA60";
    // An interval of 7 is expected to show as 15m, while the 60 above shows as it is.
    QTest::newRow("radar 7 reads 15") << record("雷达七", 12, true, 7, "Close > MA60", {}) << "雷达七" << "" << "雷达·15m"
                                      << "Close > MA60";
    QTest::newRow("interval without radar") << record("无雷达", 12, false, 30, "Close > MA5", {}) << "无雷达" << "" << ""
                                            << "Close > MA5";
    // Still an object, but with a logicType other than the AND used above and a string where the
    // list of children belongs.
    const Json damaged{{"type", "logical"}, {"id", "buy_root"}, {"logicType", "XOR"}, {"children", "坏数据"}};
    QTest::newRow("damaged tree falls back to the expression")
        << record("条件树损坏", 12, false, {}, "Close > MA20", damaged) << "条件树损坏" << "" << "" << "Close > MA20";
    // Here buyTree is a bare JSON string, so reading it as an object has nothing to find and the
    // expression must be shown.
    QTest::newRow("tree that is no map") << record("坏树", 12, false, {}, "Close > MA5", Json("MA5")) << "坏树" << "" << ""
                                         << "Close > MA5";
    // An expression of three spaces counts as none: the rule is expected empty and its line
    // hidden.
    QTest::newRow("neither tree nor expression") << record("空", 12, false, {}, "   ", {}) << "空" << "" << "" << "";
}

void TstApplyStrategySheet::rows()
{
    QFETCH(StrategyRecord, strategy);
    QFETCH(QString, name);
    QFETCH(QString, official);
    QFETCH(QString, radar);
    QFETCH(QString, rule);
    ApplyStrategySheet sheet(QStringLiteral("600519"), QStringLiteral("贵州茅台"), {strategy}, false, QColor(0x2196F3));
    sheet.resize(480, 300);
    sheet.show();
    // The isVisible() checks below are true only when the parents are shown too, so the sheet must
    // be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QCOMPARE(sheet.rows().size(), 1);
    ApplyStrategyRow* row = sheet.rows().first();
    QCOMPARE(row->nameShown(), name);
    QCOMPARE(row->officialBadgeText(), official);
    QCOMPARE(row->findChild<QWidget*>(QStringLiteral("applyRowOfficial"))->isVisible(), !official.isEmpty());
    QCOMPARE(row->radarBadgeText(), radar);
    QCOMPARE(row->findChild<QWidget*>(QStringLiteral("applyRowRadar"))->isVisible(), !radar.isEmpty());
    // Trimmed because the row may keep the spaces of a blank expression; the next check still
    // wants its line hidden.
    QCOMPARE(row->ruleShown().trimmed(), rule);
    QCOMPARE(row->ruleLineShown(), !rule.isEmpty());
    // The row is one button: a click on its name line chooses it.
    QSignalSpy chosen(&sheet, &ApplyStrategySheet::chosen);
    // The spy has to exist before the click, as it records only later signals. The signal's
    // argument is the index of the chosen strategy, 0 for the only row.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, 14));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), 0);
}

void TstApplyStrategySheet::headerAndClose()
{
    ApplyStrategySheet sheet(QStringLiteral("600519"), QStringLiteral("贵州茅台"),
                             {record("甲", 1, false, {}, "A", {}), record("乙", 1, false, {}, "B", {})}, true, QColor(0x2196F3));
    // The constructor takes code then name, while the header line prints the name first and the
    // code in brackets.
    QCOMPARE(sheet.titleText(), QStringLiteral("选择套用策略"));
    QCOMPARE(sheet.stockLineText(), QStringLiteral("回测标的: 贵州茅台 (600519)"));
    QCOMPARE(sheet.rows().size(), 2);
    // Both signals are watched, so closing must ask for dismissal once and must not also count as
    // a choice.
    QSignalSpy dismissed(&sheet, &ApplyStrategySheet::dismissRequested);
    QSignalSpy chosen(&sheet, &ApplyStrategySheet::chosen);
    QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
    QCOMPARE(dismissed.count(), 1);
    QCOMPARE(chosen.count(), 0);
}

QTEST_MAIN(TstApplyStrategySheet)
#include "tst_apply_strategy_sheet.moc"
