// The one-line summaries of a strategy list (the sidebar's pinned strategies, the my-strategies
// panel, the screening pages): 200 records, half with a stored buy tree read as sentences, half
// read from their buy expression with the catalogue's codes in words. The floor writes the same
// expressions with plain QString::replace over the same codes, sorted once.
#include "floor_ratio.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_summary.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

ConditionToken ind(const char* code) { return ConditionToken::make(TokenType::Indicator, QString::fromUtf8(code), QString::fromUtf8(code)); }
ConditionToken op(const char* v) { return ConditionToken::make(TokenType::Operator, QString::fromUtf8(v), QString::fromUtf8(v)); }
ConditionToken num(const char* v) { return ConditionToken::make(TokenType::Constant, QString::fromUtf8(v), QString::fromUtf8(v)); }
ConditionToken sign(const char* v) { return ConditionToken::make(TokenType::MathOp, QString::fromUtf8(v), QString::fromUtf8(v)); }

// A buy tree of the kinds users build: crosses, comparisons, scaled volume, tags, a nested group.
LogicGroupPtr buyTree(int i)
{
    QList<ConditionNodePtr> rows;
    const char* fast[] = {"MA5", "MA10", "DIFF", "K", "EMA10"};
    const char* slow[] = {"MA20", "MA60", "DEA", "D", "EMA20"};
    rows << ConditionLeaf::create(QStringLiteral("c%1_1").arg(i), {ind(fast[i % 5]), op("OverUp"), ind(slow[i % 5])});
    ConditionToken close = ind("Close");
    close.shift = i % 3;
    rows << ConditionLeaf::create(QStringLiteral("c%1_2").arg(i), {close, op(">="), ind("MA20")});
    QList<ConditionNodePtr> inner;
    inner << ConditionLeaf::create(QStringLiteral("c%1_3").arg(i), {ind("Volume"), op(">"), ind("VolMA5"), sign("*"), num("2.0")});
    ConditionToken tags = ind("YdTags");
    tags.tagMask = 1 << (i % 6);
    inner << ConditionLeaf::create(QStringLiteral("c%1_4").arg(i), {tags});
    rows << LogicGroup::init(QStringLiteral("g%1").arg(i), i % 2 ? QStringLiteral("OR") : QStringLiteral("AND"), inner);
    return LogicGroup::init(QStringLiteral("buy_root"), QStringLiteral("AND"), rows);
}

QString fallbackExpression(int i)
{
    static const QStringList forms = {
        QStringLiteral("(prev1_MA5 < prev1_MA20 && MA5 > MA20 && MA5 > prev1_MA5)"),
        QStringLiteral("Volume > VolMA5 * 2.0 && Tun > 3 && Close > Open"),
        QStringLiteral("prev1_Vol > MA_Vol5 && Inc >= 3 || ZxShort > ZxLong"),
        QStringLiteral("(prev1_DIFF < prev1_DEA && DIFF > DEA) && RSI1 < 30 && J < 0"),
        QStringLiteral("Close > MA60 && prev2_Close < prev2_MA60 && VolInc > 50"),
        QStringLiteral("K > D && prev3_K < prev3_D && Ampl < 5 && RuntimeProfitRatio >= 10"),
    };
    return forms[i % forms.size()] + QStringLiteral(" && Close > %1").arg(i);
}

QList<StrategyRecord> records()
{
    QList<StrategyRecord> out;
    for (int i = 0; i < 200; ++i) {
        StrategyRecord s(i + 1, QString(), QStringLiteral("策略%1").arg(i));
        if (i % 2 == 0) {
            const LogicGroupPtr tree = buyTree(i);
            s.buyExpr = tree->toFormulaText();
            s = s.withUiMeta(Json{{"buyTree", tree->toJson()}});
        } else {
            s.buyExpr = fallbackExpression(i);
        }
        out << s;
    }
    return out;
}

// The floor's table: every code with its name, longest first, built once.
QList<std::pair<QString, QString>> plainCodes()
{
    QHash<QString, QString> names;
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Indicator && !c.value.isEmpty())
            names.insert(c.value, c.label);
    for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"MA_Vol5", "5日均量"}, {"MA_Vol10", "10日均量"}, {"VolInc", "量增幅"}, {"Vol", "成交量"}, {"Inc", "涨跌幅"},
             {"ZxShort", "白线"}, {"ZxLong", "黄线"}})
        names.insert(QString::fromUtf8(code), QString::fromUtf8(name));
    QList<std::pair<QString, QString>> out;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.append({it.key(), it.value()});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return out;
}

QString plainSummary(const QString& expression, const QList<std::pair<QString, QString>>& codes)
{
    QString text = expression.trimmed();
    if (text.isEmpty())
        return QStringLiteral("暂未配置触发条件");
    text.replace(QStringLiteral("&&"), QStringLiteral(" 且 "));
    text.replace(QStringLiteral("||"), QStringLiteral(" 或 "));
    text.replace(QStringLiteral("prev1_"), QStringLiteral("昨日"));
    text.replace(QStringLiteral("prev2_"), QStringLiteral("前日"));
    text.replace(QStringLiteral("prev3_"), QStringLiteral("大前日"));
    text.replace(QStringLiteral("prev4_"), QStringLiteral("前4日"));
    for (const auto& [code, name] : codes)
        text.replace(code, name);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

void BM_SummaryOf200(benchmark::State& state)
{
    const QList<StrategyRecord> list = records();
    const QList<std::pair<QString, QString>> codes = plainCodes();
    qsizetype sink = 0;
    // Tables built outside the timing, as after the first paint of a list.
    for (const StrategyRecord& s : list)
        sink += strategySummaryText(s).size();
    auto ours = [&] {
        for (const StrategyRecord& s : list)
            sink += strategySummaryText(s).size();
    };
    auto floor = [&] {
        for (const StrategyRecord& s : list)
            sink += plainSummary(s.buyExpr, codes).size();
    };
    bench::compareWithFloor(state,
                            {.path = "strategySummaryText, 200 records (half by fallback)",
                             .floorName = "plain QString::replace of the same codes, sorted once",
                             .goal = 2.0,
                             .extra = std::to_string(codes.size()) + " codes"},
                            5, ours, floor);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SummaryOf200)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

// The fallback alone, on the 100 expressions, against the same floor.
void BM_ExpressionTextOf100(benchmark::State& state)
{
    QStringList expressions;
    for (int i = 1; i < 200; i += 2)
        expressions << fallbackExpression(i);
    const QList<std::pair<QString, QString>> codes = plainCodes();
    qsizetype sink = 0;
    for (const QString& e : expressions)
        sink += strategyExpressionText(e).size();
    auto ours = [&] {
        for (const QString& e : expressions)
            sink += strategyExpressionText(e).size();
    };
    auto floor = [&] {
        for (const QString& e : expressions)
            sink += plainSummary(e, codes).size();
    };
    bench::compareWithFloor(state,
                            {.path = "strategyExpressionText, 100 expressions",
                             .floorName = "plain QString::replace of the same codes, sorted once",
                             .goal = 2.0,
                             .extra = {}},
                            5, ours, floor);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ExpressionTextOf100)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // What start-up installs: trees are read as sentences.
    installStrategyEditorSeams();
    return bench::runBenchmarksWithFloors(argc, argv);
}
