// The strategy guide's texts: the built-in descriptions chosen by their screening key, and a
// user's strategy described by its real buy rule, whatever state its stored tree is in.
#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_description.h"
#include "strategy/model/strategy_summary.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

// Lets a test table hold whole records as a column. It has to stand outside any namespace and
// before the first use of the type in a column.
Q_DECLARE_METATYPE(tavo::StrategyRecord)

namespace {

// The texts of one description, as the product's copy has them.
struct Expected {
    // Lower case, as expectedFor() compares it exactly.
    const char* key;
    // Empty for the user's strategy, as is the principle: both depend on the record and are
    // checked in customRuleText().
    QString title;
    QString tag;
    // Alpha comes first, so 0xFF in the top byte means an opaque colour.
    QRgb accent;
    QString summary;
    QString principle;
    // Compared as a whole list, so the order and the number of rules count as well as their words.
    QStringList rules;
    QString cycleText;
    QString bestEnvironment;
    QString failureBoundary;
};

const QList<Expected>& expected()
{
    // Built once, on the first call, and kept until the program ends. That is why expectedFor()
    // can hand out references into it.
    static const QList<Expected> all = {
        {"zxt", QStringLiteral("打胜仗 (砖型图绿转红转折)"), QStringLiteral("砖型图动能"), 0xFFFF6E40, QStringLiteral("基于副图“砖型图”动能指标与知行快慢趋势线，捕捉洗盘结束后“绿砖翻红砖”的多头转折标的。"), QStringLiteral("系统基于 4 周期高低价区间与双重平滑算法计算副图砖型图高度，并统计连续红砖或绿砖的持续周期数（即工具栏中的“砖势”参数，正数代表连续红砖，负数代表连续绿砖）。"), {QStringLiteral("【默认选股条件（未填砖势时）】：筛选当日砖型图由绿翻红的第 1 根红砖（砖势 = 1），且日线红砖高度 ≥ 2、高于前一日绿砖高度的 2/3，同时满足短期趋势线 > 长期趋势线且双线向上；"), QStringLiteral("【砖势参数过滤】：填写“砖势”条件（如 >= 1 或 = 2）时，按砖型图连续红砖（正值）或连续绿砖（负值）的周期数精准筛选；"), QStringLiteral("【量比参数过滤】：填写“量比”阈值时，要求“近 30 周期最大阳线成交量 ÷ 当日成交量”达到设定值，用于筛选相对前高阳量明显缩量沉淀的标的。")}, QStringLiteral("【日线】：捕捉日线级别多头趋势中洗盘结束、首根红砖转强的短线拐点；\n【周线/月线】：直接匹配周线或月线级别砖型图由绿翻红（或满足指定砖势）的中长期转折标的。"), QStringLiteral("适合上升趋势中途的良性回踩洗盘后再次启动；若大盘处于单边破位下行期，短线红砖转折容易冲高回落。"), QStringLiteral("入场后若砖型图次日迅速由红翻绿，或股价放量跌破长期趋势线（黄线），应及时执行止损离场。")},
        {"b1", QStringLiteral("B1 (多头趋势超卖回踩)"), QStringLiteral("趋势回踩低吸"), 0xFF009688, QStringLiteral("在知行短期趋势线位于长期趋势线上方的多头前提下，筛选 KDJ 的 J 值进入超卖区间的缩量回踩标的。"), QStringLiteral("服务端同时校验三项真实量化条件：① 当前周期 J 值小于等于设定阈值（默认 20）；② 短期趋势线（白线）保持在长期趋势线（黄线）上方（允许 1% 贴合容差）；③ 收盘价距长期趋势线偏离度高于 -5%。"), {QStringLiteral("【J 值上限（输入框）】：筛选当前周期 KDJ.J 小于等于输入值（如 20 或 11）的标的，数值越小代表短线回调越充分；"), QStringLiteral("【多头趋势保护】：强制要求知行短期趋势线位于长期趋势线上方（含 1% 容差），确保中期主趋势向上；"), QStringLiteral("【防破位底线】：要求收盘价未跌破长期趋势线超过 5%，自动剔除高位放量破位下跌的弱势标的。")}, QStringLiteral("【日线】：捕捉上升趋势个股短线急跌洗盘至趋势线附近的低吸观察点；\n【周线/月线】：直接基于周线/月线 J 值与周/月趋势线，筛选大级别多头回踩到位的波段标的。"), QStringLiteral("适合上升趋势中的缩量回调或结构性震荡行情；建议配合第二行【缩量】、【触及快趋势线/慢趋势线】、【下引线】等标签进一步提纯。"), QStringLiteral("B1 属于多头趋势中的回踩低吸思路，若入场后放量长阴有效跌破长期趋势线（黄线）超过 5%，代表多头结构破坏，须严格止损。")},
        {"bl", QStringLiteral("倍量 (主力建仓与缩量洗盘)"), QStringLiteral("量价结构"), 0xFFFF8F00, QStringLiteral("筛选指定周期跨度内多次出现“倍量阳线”活跃建仓、当前保持多头排列且成交量显著萎缩沉淀的标的。"), QStringLiteral("系统将“当日收阳线（涨幅 > 0）且成交量较上一周期放大 ≥ 90%”定义为一次倍量阳柱，并结合知行多头趋势与最大阳量缩量比进行综合筛选。"), {QStringLiteral("【天数/周数/月数（跨度 ≤ 30）】：统计最近 N 个周期内出现倍量阳柱的次数，须达到设定的“倍量”次数阈值（如 30 天内出现 ≥ 3 次倍量阳线）；"), QStringLiteral("【量比（最大阳量 ÷ 当前量）】：此处的量比定义为“近 30 周期最大阳线成交量 ÷ 当前周期成交量”，数值越大（如 ≥ 2.5）代表当前相对前期最大阳量缩量越明显，筹码沉淀越充分；"), QStringLiteral("【多头与非极端过滤】：强制要求短期趋势线 > 长期趋势线，且日线模式下自动剔除当日已封死涨跌停的标的。")}, QStringLiteral("【日线】：统计近 N 天内的倍量阳柱频次与当前缩量洗盘程度；\n【周线/月线】：统计跨度自动切换为“周数/月数”，直接筛选周线或月线级别多次放量建仓后缩量整理的标的。"), QStringLiteral("适合捕捉近期有明显放量阳线吸筹痕迹、随后缩量洗盘等待二次启动的个股。"), QStringLiteral("若缩量回踩过程中放量跌破前期关键倍量阳线的最低价或长期趋势线，说明资金护盘意愿不足，应及时防守离场。")},
        {"yd", QStringLiteral("形态异动 (红肥绿瘦与量价评分)"), QStringLiteral("多维技术扫描"), 0xFF536DFE, QStringLiteral("基于多头趋势与近 15 周期“阳多阴少（红肥绿瘦）”波段结构初筛，并按近 30 周期量价异动综合评分从高到低排列。"), QStringLiteral("服务端初筛同时要求：① 短期趋势线 > 长期趋势线；② 近 15 个周期内阳线总周期数 ÷ 阴线总周期数 > 1.2（红肥绿瘦）；并按近 30 周期量价异动综合评分降序排序。"), {QStringLiteral("【量价异动评分机制】：近 30 周期内，每当出现“放量阳线（成交量增幅 ≥ 30%）后次日缩量回调（成交量缩减 ≥ 23%）”或“阳线成交量超越前一波连续阴线最大量”时，异动评分累加；"), QStringLiteral("【11 项真实形态标签】：支持通过工具栏第二行标签（缩量、J小于11、触及快/慢趋势线、平行线蓄势、MACD零上金叉、银跃、平台整理、击穿对手盘、冲刺、下引线）进行毫秒级多选过滤；"), QStringLiteral("【行业共振透视】：自动统计当前初筛池的行业分布家数，辅助快速锁定资金集中活跃的主线板块。")}, QStringLiteral("【日线】：扫描近 15 日阳多阴少、量价配合良好的强势异动股；\n【周线/月线】：服务端独立检验周线或月线级别“短期趋势线 > 长期趋势线 且 阳阴周期比 > 1.2”，定位中长期强势标的。"), QStringLiteral("适合每日盘中与收盘后全景梳理全市场具备“涨时放量、跌时缩量、阳多阴少”健康量价结构的个股。"), QStringLiteral("初筛池涵盖范围较广，实战中建议结合【缩量】、【触及快趋势线】等标签组合缩小范围，并以趋势线作为客观止损参考。")},
        {"custom", QString(), QStringLiteral("自定义量化"), 0xFF448AFF, QStringLiteral("基于您自建的量化条件组合，在全市场股票或 ETF 标的中执行策略选股匹配。"), QString(), {QStringLiteral("【全市场策略选股】：根据您设定的多维条件组合，对全市场股票或 ETF 行情数据逐一校验匹配；"), QStringLiteral("【多周期独立计算】：切换周线/月线选股时，策略中的均线、KDJ、趋势线等条件自动按周K线/月K线真实指标独立计算；"), QStringLiteral("【形态与行业切片】：选出初始股票池后，可继续使用第二行形态标签与行业下拉框做本地交集过滤。")}, QStringLiteral("【日线选股】：按日K线技术指标进行策略匹配；\n【周线/月线选股】：按服务端周K线/月K线技术指标独立匹配全市场标的；\n【单股看盘解耦】：右侧K线图内切换日K/周K/月K仅改变单股看盘视图，不会重置左侧选股列表。"), QStringLiteral("策略表现完全取决于您配置的量化因子组合：趋势类条件适合主升行情，超跌低吸类条件适合箱体震荡与洗盘回踩。"), QStringLiteral("任何单一量化条件在极端行情下均可能失效，建议点击工具栏【去回测】检验历史表现与最大回撤，并严格执行止损纪律。")},
    };
    return all;
}

// Searches the list in order. An unknown key is a mistake in the test table, so it aborts the run
// with the key's name; qFatal() does not return, and no reference to a missing entry can come out.
const Expected& expectedFor(const char* key)
{
    for (const Expected& e : expected())
        if (qstrcmp(e.key, key) == 0)
            return e;
    qFatal("no expected texts for %s", key);
}

// Expected in place of a rule when neither the tree nor the expression yields one.
const QString kHint = QStringLiteral("该策略尚未配置具体买入条件，请点击工具栏【改条件】添加量化规则。");
// Ends with a line break; the rule follows on the next line.
const QString kPrefix = QStringLiteral("当前策略真实生效的选股规则：\n");

// One AND group with the single condition MA5 > MA10, the same rule as the expression used in the
// table. Each call returns a new tree, so a row can damage its copy without touching the others.
Json buyTree()
{
    // Without an id: the root is named after the prefix it is read with.
    return Json{{"type", "logical"}, {"logicType", "AND"},
                {"children", Json::array({Json{{"id", "c1"}, {"type", "condition"},
                                               {"tokens", Json::array({Json{{"type", "indicator"}, {"label", "MA5"}, {"value", "MA5"}},
                                                                       Json{{"type", "operator"}, {"label", ">"}, {"value", ">"}},
                                                                       Json{{"type", "indicator"}, {"label", "MA10"}, {"value", "MA10"}}})}}})}};
}

StrategyRecord strategy(const QString& name, const QString& buyExpr)
{
    StrategyRecord s(7, QString(), name);
    s.buyExpr = buyExpr;
    return s;
}

// Builds on the overload above and adds the stored editor data, so records with and without it
// differ in nothing else.
StrategyRecord strategy(const QString& name, const QString& buyExpr, const Json& meta)
{
    return strategy(name, buyExpr).withUiMeta(meta);
}

// What the test renderer makes of a tree: the prefix its root was read with and its row count.
QString testRendering(const ConditionNode& root)
{
    // The text is made to show where it came from. A root whose id begins with buy_logic_ is cut
    // to buy_logic, the first two parts between underscores, and a group adds its number of
    // children. A root that is no group counts as one row.
    const auto* group = dynamic_cast<const LogicGroup*>(&root);
    return QStringLiteral("tree %1 with %2 rows").arg(root.id.section(QLatin1Char('_'), 0, 1)).arg(group ? group->children.size() : 1);
}

} // namespace

// Each test asks describeStrategy() for a description and compares its fields. Without a record
// the key chooses among the built-in texts; with a record the key no longer matters and the rule
// comes from the tree or the expression.
class TstStrategyDescription : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The renderer is set for the whole program, so it is removed after every table row. The rows
    // marked "none" depend on this, because they set nothing themselves.
    void cleanup() { setStrategyTreeText({}); }
    void keys_data();
    void keys();
    void builtInTexts_data();
    void builtInTexts();
    void customRuleText_data();
    void customRuleText();
};

// Upper and lower case do not matter for a key, but blanks do: nothing is trimmed, and whatever
// does not match exactly falls back to the yd texts.
void TstStrategyDescription::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("ZXT") << "ZXT" << "zxt";
    QTest::newRow("Zxt") << "Zxt" << "zxt";
    QTest::newRow("zxt") << "zxt" << "zxt";
    QTest::newRow("B1") << "B1" << "b1";
    QTest::newRow("bL") << "bL" << "bl";
    // With its trailing blank this is not the zxt key, so it gets the fallback.
    QTest::newRow("trailing blank") << "zxt " << "yd";
    QTest::newRow("leading blank") << " b1" << "yd";
    QTest::newRow("yd") << "yd" << "yd";
    QTest::newRow("custom page without a strategy") << QStringLiteral("自定义") << "yd";
    QTest::newRow("empty") << "" << "yd";
}

void TstStrategyDescription::keys()
{
    QFETCH(QString, key);
    QFETCH(QString, chosen);
    // The second argument is a spare title. A built-in description must show its own title, so the
    // spare one turning up would fail the comparison.
    const StrategyDescription d = describeStrategy(key, QStringLiteral("备用标题"), std::nullopt);
    QCOMPARE(d.title, expectedFor(chosen.toLatin1().constData()).title);
    // Title and summary are enough to tell which description was chosen; builtInTexts() compares
    // the remaining fields.
    QCOMPARE(d.summary, expectedFor(chosen.toLatin1().constData()).summary);
}

void TstStrategyDescription::builtInTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("icon");
    QTest::newRow("zxt") << "zxt" << int(MaterialIconName("military_tech").codepoint());
    QTest::newRow("b1") << "b1" << int(MaterialIconName("trending_up").codepoint());
    QTest::newRow("bl") << "bl" << int(MaterialIconName("bar_chart").codepoint());
    QTest::newRow("yd") << "yd" << int(MaterialIconName("bolt").codepoint());
    // The fixed texts of a user's strategy, whatever the key.
    QTest::newRow("custom") << "custom" << int(MaterialIconName("auto_awesome").codepoint());
}

void TstStrategyDescription::builtInTexts()
{
    QFETCH(QString, key);
    QFETCH(int, icon);
    const Expected& e = expectedFor(key.toLatin1().constData());
    const bool custom = key == QLatin1String("custom");
    // The user's strategy is asked for with the key zxt on purpose: the record must win, and no
    // zxt text may show through.
    const StrategyDescription d = custom ? describeStrategy(QStringLiteral("zxt"), QString(), strategy(QStringLiteral("甲"), QStringLiteral("Vol > 1")))
                                         : describeStrategy(key, QStringLiteral("备用标题"), std::nullopt);
    // For a user's strategy these two come from the record's name and rule, so the fixed list has
    // nothing to compare them with.
    if (!custom) {
        QCOMPARE(d.title, e.title);
        QCOMPARE(d.principle, e.principle);
    }
    QCOMPARE(d.tag, e.tag);
    QCOMPARE(int(d.icon.codepoint()), icon);
    // Compared as a number including alpha, so a translucent accent would fail too.
    QCOMPARE(d.accentColor.rgba(), e.accent);
    QCOMPARE(d.summary, e.summary);
    QCOMPARE(d.rules, e.rules);
    QCOMPARE(d.cycleText, e.cycleText);
    QCOMPARE(d.bestEnvironment, e.bestEnvironment);
    QCOMPARE(d.failureBoundary, e.failureBoundary);
}

// The rows walk down the order in which a rule is found: the rendered tree, then the expression,
// then the hint. The title is the record's name, or the spare title when the name is empty.
void TstStrategyDescription::customRuleText_data()
{
    QTest::addColumn<StrategyRecord>("record");
    QTest::addColumn<QString>("renderer"); // "test", "none" or "no condition"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("rule");
    const QString expr = QStringLiteral("MA5 > MA10");
    QTest::newRow("named, no uiMeta") << strategy(QStringLiteral("回踩20日线"), expr) << "test" << QStringLiteral("回踩20日线") << expr;
    // Editor data is present but holds no tree, so the expression is the rule. The empty name also
    // brings in the spare title.
    QTest::newRow("no name, uiMeta without buyTree") << strategy(QString(), expr, Json{{"pinnedToHome", true}}) << "test"
                                                     << QStringLiteral("备用标题") << expr;
    // Tree and expression are both there and the tree wins. The words buy_logic show the prefix
    // given to a root without an id, and the count of 1 shows that its child was read.
    QTest::newRow("tree rendered") << strategy(QStringLiteral("甲"), expr, Json{{"buyTree", buyTree()}}) << "test" << QStringLiteral("甲")
                                   << QStringLiteral("tree buy_logic with 1 rows");
    // The same record as above; only the missing renderer makes it fall back to the expression.
    QTest::newRow("tree without a renderer") << strategy(QStringLiteral("甲"), expr, Json{{"buyTree", buyTree()}}) << "none"
                                             << QStringLiteral("甲") << expr;
    // dump() turns the tree into a text. Its content is sound, but only a JSON object counts as a
    // tree, so the expression is used.
    QTest::newRow("buyTree a text") << strategy(QStringLiteral("甲"), expr, Json{{"buyTree", buyTree().dump()}}) << "test"
                                    << QStringLiteral("甲") << expr;
    // The children become a text where a list belongs. The whole tree is then given up for the
    // expression, not shown in part.
    Json damaged = buyTree();
    damaged["children"] = "not a list";
    QTest::newRow("damaged tree") << strategy(QStringLiteral("甲"), expr, Json{{"buyTree", damaged}}) << "test" << QStringLiteral("甲") << expr;
    QTest::newRow("nothing at all") << strategy(QStringLiteral("甲"), QString()) << "test" << QStringLiteral("甲") << kHint;
    // Two blanks count as no expression, so with the tree unreadable as well only the hint
    // remains.
    QTest::newRow("blank expression, damaged tree") << strategy(QStringLiteral("甲"), QStringLiteral("  "), Json{{"buyTree", damaged}})
                                                    << "test" << QStringLiteral("甲") << kHint;
    // The renderer's word for a tree without a condition is no rule: the expression, else the hint.
    QTest::newRow("tree without a condition") << strategy(QStringLiteral("甲"), expr, Json{{"buyTree", buyTree()}}) << "no condition"
                                              << QStringLiteral("甲") << expr;
    // The renderer's answer is dropped and there is no expression behind it, so this ends at the
    // hint.
    QTest::newRow("tree without a condition, no expression") << strategy(QStringLiteral("甲"), QString(), Json{{"buyTree", buyTree()}})
                                                             << "no condition" << QStringLiteral("甲") << kHint;
}

void TstStrategyDescription::customRuleText()
{
    QFETCH(StrategyRecord, record);
    QFETCH(QString, renderer);
    QFETCH(QString, title);
    QFETCH(QString, rule);
    // "none" matches neither branch, which leaves the renderer unset as cleanup() left it.
    if (renderer == QLatin1String("test"))
        setStrategyTreeText(testRendering);
    else if (renderer == QLatin1String("no condition"))
        setStrategyTreeText([](const ConditionNode&) { return QStringLiteral("（无条件）"); });
    // The key b1 names a built-in strategy, yet the title and the rule must come from the record.
    const StrategyDescription d = describeStrategy(QStringLiteral("b1"), QStringLiteral("备用标题"), record);
    QCOMPARE(d.title, title);
    // The prefix stands before every outcome, the hint included.
    QCOMPARE(d.principle, kPrefix + rule);
}

// Runs with a core application only, so describing a strategy must work without any window system.
QTEST_GUILESS_MAIN(TstStrategyDescription)
#include "tst_strategy_description.moc"
