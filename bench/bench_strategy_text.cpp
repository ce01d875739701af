// The one-line summaries of a strategy list (the sidebar's pinned strategies, the my-strategies
// panel, the screening pages): 200 records, half with a stored buy tree read as sentences, half
// read from their buy expression with the catalogue's codes in words; then each half alone. The
// floors write the same texts (the run checks every one): an expression in one pass over its
// identifier runs, each looked up whole in a hash; a tree read straight from its JSON into the
// same sentences.
#include "floor_ratio.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/model/condition_node.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/semantic_condition.h"
#include "strategy/model/strategy_summary.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// All four helpers pass the same text for both string arguments, so an operand built here is
// labelled with its code. The Chinese names of the catalogue come in only through the expressions.
ConditionToken ind(const char* code) { return ConditionToken::make(TokenType::Indicator, QString::fromUtf8(code), QString::fromUtf8(code)); }
ConditionToken op(const char* v) { return ConditionToken::make(TokenType::Operator, QString::fromUtf8(v), QString::fromUtf8(v)); }
ConditionToken num(const char* v) { return ConditionToken::make(TokenType::Constant, QString::fromUtf8(v), QString::fromUtf8(v)); }
ConditionToken sign(const char* v) { return ConditionToken::make(TokenType::MathOp, QString::fromUtf8(v), QString::fromUtf8(v)); }

// A buy tree of the kinds users build: crosses, comparisons, scaled volume, tags, a nested group.
LogicGroupPtr buyTree(int i)
{
    // The index picks the variant of each row. For i = 4 the first row is EMA10 crossing over
    // EMA20, Close is shifted by 4 % 3 = 1 day, and the tag bit is 1 << 4 = 16.
    QList<ConditionNodePtr> rows;
    const char* fast[] = {"MA5", "MA10", "DIFF", "K", "EMA10"};
    const char* slow[] = {"MA20", "MA60", "DEA", "D", "EMA20"};
    rows << ConditionLeaf::create(QStringLiteral("c%1_1").arg(i), {ind(fast[i % 5]), op("OverUp"), ind(slow[i % 5])});
    ConditionToken close = ind("Close");
    // Shifts 0, 1 and 2 cover an operand with no day word, one with 昨日 and one with 前日.
    close.shift = i % 3;
    rows << ConditionLeaf::create(QStringLiteral("c%1_2").arg(i), {close, op(">="), ind("MA20")});
    QList<ConditionNodePtr> inner;
    // The five-token shape: operand, operator, operand, sign, factor. The floor's leaf() tells it
    // from a plain comparison by the token count alone.
    inner << ConditionLeaf::create(QStringLiteral("c%1_3").arg(i), {ind("Volume"), op(">"), ind("VolMA5"), sign("*"), num("2.0")});
    ConditionToken tags = ind("YdTags");
    // Exactly one bit is set, because the floor's tag table has entries for single bits only; a
    // combined mask would find no name there.
    tags.tagMask = 1 << (i % 6);
    // A tag condition is a single token without an operator, so leaf() has to handle it before it
    // reads tokens 1 and 2.
    inner << ConditionLeaf::create(QStringLiteral("c%1_4").arg(i), {tags});
    rows << LogicGroup::init(QStringLiteral("g%1").arg(i), i % 2 ? QStringLiteral("OR") : QStringLiteral("AND"), inner);
    // The root holds two leaves and one group, so the text shows both cases of node(): a root
    // without brackets and a nested group of two in brackets.
    return LogicGroup::init(QStringLiteral("buy_root"), QStringLiteral("AND"), rows);
}

// Returns one of six fixed forms with a tail of its own. For i = 7 that is form 7 % 6 = 1 followed
// by " && Close > 7".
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
    // The index in the tail makes every expression a different text, even where two records share
    // a form.
    return forms[i % forms.size()] + QStringLiteral(" && Close > %1").arg(i);
}

// Even indices get a tree, and the expression made from that same tree; odd ones get an expression
// and no tree. The choice between the two readings later rests on the "buyTree" key alone.
QList<StrategyRecord> records()
{
    QList<StrategyRecord> out;
    for (int i = 0; i < 200; ++i) {
        StrategyRecord s(i + 1, QString(), QStringLiteral("策略%1").arg(i));
        if (i % 2 == 0) {
            const LogicGroupPtr tree = buyTree(i);
            s.buyExpr = tree->toFormulaText();
            // withUiMeta hands back a record, so its result must be assigned; the expression is
            // set before that and has to come along with it.
            s = s.withUiMeta(Json{{"buyTree", tree->toJson()}});
        } else {
            s.buyExpr = fallbackExpression(i);
        }
        out << s;
    }
    return out;
}

// The floor's table: every code of the catalogue with its name, in one hash, built once.
QHash<QString, QString> plainCodes()
{
    // Maps a code to the name shown for it. Codes missing here are not an error: plainSummary
    // writes them unchanged.
    QHash<QString, QString> names;
    for (const StrategyComponent& c : StrategySchema::components())
        if (c.type == ComponentType::Indicator && !c.value.isEmpty())
            names.insert(c.value, c.label);
    // Inserted after the catalogue, and insert replaces an existing entry, so these names win
    // where a code is in both.
    for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"MA_Vol5", "5日均量"}, {"MA_Vol10", "10日均量"}, {"VolInc", "量增幅"}, {"Vol", "成交量"}, {"Inc", "涨跌幅"},
             {"ZxShort", "白线"}, {"ZxLong", "黄线"}})
        names.insert(QString::fromUtf8(code), QString::fromUtf8(name));
    return names;
}

// ASCII only, and the dot is not included. "2.0" is therefore read as run "2", the character "."
// and run "0", which come out joined again because no blank is owed between them.
bool plainCodeChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The floor of the expression half: one pass over the text. Blanks collapse to one, "&&" and "||"
// become words, and each run of identifier characters is looked up whole in the hash, after a
// day prefix ("prev1_" .. "prev4_" in words, a longer one kept).
QString plainSummary(const QString& expression, const QHash<QString, QString>& codes)
{
    // The index is the number of days back, so slot 0 just keeps the others in place; the lookup
    // below asks for 1 to 4.
    static const QString days[] = {QString(), QStringLiteral("昨日"), QStringLiteral("前日"), QStringLiteral("大前日"),
                                   QStringLiteral("前4日")};
    const qsizetype n = expression.size();
    QString out;
    // A hint to save reallocations, as names can be longer than their codes; the string still
    // grows past it if needed.
    out.reserve(n * 2);
    bool blank = false; // a blank is owed before the next text
    // A spaced text gets a blank on both sides: one written now, one left owed to whatever
    // follows. The owed blank is written only ahead of more text and never at the start, so the
    // result has no blank at either end. "a&&b" and "a  &&  b" both give "a 且 b".
    const auto put = [&](QStringView text, bool spaced) {
        if ((blank || spaced) && !out.isEmpty())
            out += u' ';
        out += text;
        blank = spaced;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = expression[i];
        // A run of blanks sets the same flag again and again, which is how it collapses to one.
        if (c.isSpace()) {
            blank = true;
            ++i;
        } else if ((c == u'&' || c == u'|') && i + 1 < n && expression[i + 1] == c) {
            put(c == u'&' ? u"且" : u"或", true);
            i += 2;
        } else if (!plainCodeChar(c)) {
            // Brackets, comparison signs, dots and a lone "&" or "|" are copied one character at a
            // time, with a blank only if the source had one or a joining word came before.
            put(QStringView(&expression.constData()[i], 1), false);
            ++i;
        } else {
            // After the loop, end is one past the last character of the run; the first one is
            // already known to belong to it.
            qsizetype end = i + 1;
            while (end < n && plainCodeChar(expression[end]))
                ++end;
            QStringView run = QStringView(expression).mid(i, end - i);
            QString text;
            if (run.startsWith(u"prev")) {
                // Starts after the four letters of "prev" and moves over the digits, so d ends on
                // the character that should be the underscore.
                qsizetype d = 4;
                while (d < run.size() && run[d].isDigit())
                    ++d;
                // Needs at least one digit, then an underscore, then at least one more character.
                // "prev1_MA5" passes with d = 5; "prev1_" does not, and is looked up whole like
                // any other run.
                if (d > 4 && d < run.size() - 1 && run[d] == u'_') {
                    // Only a single digit can name a day from the table. "prev12_MA5" has d = 6,
                    // so back is 0 and the prefix "prev12_" is kept as text before the name of
                    // MA5.
                    const int back = d == 5 ? run[4].digitValue() : 0;
                    text = back >= 1 && back <= 4 ? days[back] : run.left(d + 1).toString();
                    // Cut off only after the prefix was copied into text, since run is a view that
                    // the line above still reads.
                    run = run.mid(d + 1);
                }
            }
            // Looking up the whole run keeps a short code from matching inside a longer one:
            // "VolInc" never becomes the name of "Vol" plus "Inc". Numbers and unknown codes fall
            // through unchanged.
            const auto it = codes.constFind(run.toString());
            text += it != codes.cend() ? *it : run.toString();
            put(text, false);
            i = end;
        }
    }
    // Reached with an empty out when the expression is empty or holds nothing but blanks.
    return out.isEmpty() ? QStringLiteral("暂未配置触发条件") : out;
}

// The floor of the tree half: the stored tree read straight from its JSON and written as the
// same sentences, with the few words they use in tables made once.
struct PlainTreeText {
    QHash<QString, QString> operators; // code → its words
    QHash<int, QString> tags;          // mask → its tag names

    static QString dayText(int days)
    {
        // No shift gives no word. From 4 on the number is written out, so 4 gives 前4日, the same as
        // the last entry of the table in plainSummary.
        switch (days) {
        case 0: return {};
        case 1: return QStringLiteral("昨日");
        case 2: return QStringLiteral("前日");
        case 3: return QStringLiteral("大前日");
        default: return QStringLiteral("前") + QString::number(days) + QStringLiteral("日");
        }
    }
    static QString text(const Json& token, const char* key)
    {
        // A missing key and a value of another type both give an empty string, so callers can
        // compare the result without checking first.
        const auto it = token.find(key);
        return it != token.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    }
    static int number(const Json& token, const char* key)
    {
        // Missing or non-integer values count as 0, which dayText reads as no shift.
        const auto it = token.find(key);
        return it != token.end() && it->is_number_integer() ? it->get<int>() : 0;
    }
    // The day word stands directly before the label without a blank: Close with shift 1 gives
    // 昨日Close.
    static QString operand(const Json& token) { return dayText(number(token, "shift")) + text(token, "label"); }

    QString leaf(const Json& tokens) const
    {
        const std::size_t n = tokens.size();
        // A missing or zero mask is raised to 1 and so reads as the first tag. A mask with no
        // entry in the table gives an empty name.
        if (n == 1 && text(tokens[0], "value") == QLatin1String("YdTags"))
            return dayText(number(tokens[0], "shift")) + QStringLiteral("异动标签 包含 ") + tags.value(std::max(1, number(tokens[0], "tagMask")));
        // From here on the leaf must have at least three tokens; indexing a constant JSON array
        // past its end is undefined, and nothing checks for it.
        const QString op = text(tokens[1], "value");
        QString out = operand(tokens[0]) + u' ' + operators.value(op) + u' ' + operand(tokens[2]);
        // The sign in token 3 is not read: five tokens are taken to mean a multiple. "VolMA5 *
        // 2.0" on the right side becomes "VolMA5 的 2.0 倍".
        if (n == 5)
            out += QStringLiteral(" 的 ") + text(tokens[4], "value") + QStringLiteral(" 倍");
        return out;
    }
    // Calls itself for each child and joins the results in stored order. The key "tokens" or
    // "children" must be there, because at() throws when it is missing.
    QString node(const Json& j, int depth) const
    {
        if (text(j, "type") == QLatin1String("condition"))
            return leaf(j.at("tokens"));
        // Any logicType other than "AND" is read as "or", a missing one included.
        const QString separator = text(j, "logicType") == QLatin1String("AND") ? QStringLiteral(" 且 ") : QStringLiteral(" 或 ");
        QString out;
        int parts = 0;
        for (const Json& child : j.at("children")) {
            if (parts++ > 0)
                out += separator;
            out += node(child, depth + 1);
        }
        // Brackets go round a nested group with more than one child. The root at depth 0 never
        // gets them, and a group of one child needs none, as nothing is joined inside it.
        return depth >= 1 && parts > 1 ? u'(' + out + u')' : out;
    }
};

// The words come from the application's own label functions and are fetched once here, so the
// timed floor does only hash lookups for them.
PlainTreeText plainTreeText()
{
    PlainTreeText t;
    for (const char* op : {"OverUp", "OverDown", ">", ">=", "<", "<=", "==", "!="})
        t.operators.insert(QString::fromLatin1(op), operatorDisplayLabel(QString::fromLatin1(op)));
    // Steps through the single bits 1, 2, 4 up to 4096, which makes 13 entries.
    for (int mask = 1; mask <= 1 << 12; mask <<= 1)
        t.tags.insert(mask, signalTagMaskLabel(mask));
    return t;
}

// The first place where the floor's texts are not ours, empty when they are all the same.
QString firstDifference(const QStringList& ours, const QStringList& floor)
{
    // Walks our list. If the floor's list is shorter, value() gives an empty string instead of
    // reading past the end, so a missing text shows up as a difference unless ours is empty too.
    for (qsizetype i = 0; i < ours.size(); ++i)
        if (ours[i] != floor.value(i))
            return QStringLiteral("%1: \"%2\" against \"%3\"").arg(i).arg(ours[i], floor.value(i));
    return {};
}

// Returns a reference into the record, valid only while that record lives unchanged. Callers check
// first that uiMeta is set and has the key; without that, the access is undefined or throws.
const Json& buyTreeOf(const StrategyRecord& s)
{
    return s.uiMeta->at("buyTree");
}

void BM_SummaryOf200(benchmark::State& state)
{
    const QList<StrategyRecord> list = records();
    const QHash<QString, QString> codes = plainCodes();
    const PlainTreeText trees = plainTreeText();
    // Chooses the reading for each record: the tree when one is stored, the expression otherwise.
    // This test is part of the floor's timed work.
    const auto floorText = [&](const StrategyRecord& s) {
        return s.uiMeta && s.uiMeta->contains("buyTree") ? trees.node(buyTreeOf(s), 0) : plainSummary(s.buyExpr, codes);
    };
    // Tables built outside the timing, as after the first paint of a list.
    QStringList ours, floor;
    // This untimed pass calls both sides once on every record, so it checks the texts and also
    // lets our side build whatever it keeps between calls.
    for (const StrategyRecord& s : list) {
        ours << strategySummaryText(s);
        floor << floorText(s);
    }
    // A floor that writes other texts would be doing different work, so the run is marked as
    // skipped and returns before anything is timed.
    if (const QString d = firstDifference(ours, floor); !d.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("the floor writes other texts: ") + d));
        return;
    }
    // Adding up the lengths uses every text that is built. Together with DoNotOptimize at the end,
    // it keeps the compiler from dropping the calls.
    qsizetype sink = 0;
    bench::compareWithFloor(state,
                            {.path = "strategySummaryText, 200 records (half by fallback)",
                             .floorName = "trees read plainly, expressions in one pass with a hash; same texts",
                             .goal = 2.0,
                             .extra = std::to_string(codes.size()) + " codes"},
                            5,
                            [&] {
                                for (const StrategyRecord& s : list)
                                    sink += strategySummaryText(s).size();
                            },
                            [&] {
                                for (const StrategyRecord& s : list)
                                    sink += floorText(s).size();
                            });
    benchmark::DoNotOptimize(sink);
}
// With manual time the library reports what is set for each iteration, not the wall clock of the
// whole loop, which also holds the floor's runs.
BENCHMARK(BM_SummaryOf200)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

// The expression half alone, on the 100 expressions.
void BM_ExpressionTextOf100(benchmark::State& state)
{
    QStringList expressions;
    // Odd indices from 1 to 199 give the same 100 expressions that records() puts into its odd
    // entries.
    for (int i = 1; i < 200; i += 2)
        expressions << fallbackExpression(i);
    const QHash<QString, QString> codes = plainCodes();
    QStringList ours, floor;
    for (const QString& e : expressions) {
        // Calls the expression reader directly, so choosing between tree and expression is not
        // part of this time, unlike in the mixed run.
        ours << strategyExpressionText(e);
        floor << plainSummary(e, codes);
    }
    if (const QString d = firstDifference(ours, floor); !d.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("the floor writes other texts: ") + d));
        return;
    }
    qsizetype sink = 0;
    bench::compareWithFloor(state,
                            {.path = "strategyExpressionText, 100 expressions",
                             .floorName = "one pass, identifier runs looked up in a hash; same texts",
                             .goal = 2.0,
                             .extra = {}},
                            5,
                            [&] {
                                for (const QString& e : expressions)
                                    sink += strategyExpressionText(e).size();
                            },
                            [&] {
                                for (const QString& e : expressions)
                                    sink += plainSummary(e, codes).size();
                            });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ExpressionTextOf100)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

// The tree half alone, on the 100 stored trees.
void BM_TreeTextOf100(benchmark::State& state)
{
    // Keeps copies of the records, since the list from records() is gone after the loop. The
    // filter also ensures that buyTreeOf can be called on each without another check.
    QList<StrategyRecord> withTrees;
    for (const StrategyRecord& s : records())
        if (s.uiMeta && s.uiMeta->contains("buyTree"))
            withTrees << s;
    const PlainTreeText trees = plainTreeText();
    QStringList ours, floor;
    for (const StrategyRecord& s : withTrees) {
        ours << strategySummaryText(s);
        // Starts at depth 0 as in the mixed run; any other depth would put brackets round the
        // whole text and fail the comparison.
        floor << trees.node(buyTreeOf(s), 0);
    }
    if (const QString d = firstDifference(ours, floor); !d.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("the floor writes other texts: ") + d));
        return;
    }
    qsizetype sink = 0;
    bench::compareWithFloor(state,
                            {.path = "strategySummaryText, 100 stored trees",
                             .floorName = "the tree's JSON read plainly into the same sentences",
                             .goal = 2.0,
                             .extra = {}},
                            5,
                            [&] {
                                for (const StrategyRecord& s : withTrees)
                                    sink += strategySummaryText(s).size();
                            },
                            [&] {
                                for (const StrategyRecord& s : withTrees)
                                    sink += trees.node(buyTreeOf(s), 0).size();
                            });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TreeTextOf100)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    // Created before the seams are installed and the benchmarks run, and it outlives both.
    QCoreApplication app(argc, argv);
    // What start-up installs: trees are read as sentences.
    installStrategyEditorSeams();
    return bench::runBenchmarksWithFloors(argc, argv);
}
