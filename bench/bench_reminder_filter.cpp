// One keystroke in the reminder management page's search field: the rule list's filter over 2000
// rules (name, code, label, the name's initials and full pinyin, prepared once per load; then the
// cards' groups) and the trigger-record list's filter over 5000 records (code, name, raw title
// and text, the name's initials, prepared once per load), each beside a plain case-insensitive
// substring filter of the same items' code and name.
#include "floor_ratio.h"
#include "sample_universe.h"

#include "alerts/reminder_log_text.h"
#include "alerts/reminder_rule_text.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tavo;

namespace {

constexpr int kRules = 2000;
// Also the number of stocks asked of sampleUniverse, from which both the rules and the records are
// drawn.
constexpr int kRecords = 5000;

// Holds the same items twice: the raw lists, which the floors scan, and the entries prepared from
// them, which the real filters read. Both sides of a ratio therefore work on equal data, and the
// preparation stays out of the keystroke timings.
struct Fixture {
    Fixture()
    {
        const QList<StockCode> universe = bench::sampleUniverse(kRecords);
        const QStringList types{QStringLiteral("priceHigh"), QStringLiteral("incEvery"), QStringLiteral("kdjUp"),
                                QStringLiteral("sentimentSNI"), QStringLiteral("limitUp")};
        for (int i = 0; i < kRules; ++i) {
            ReminderTask t;
            t.id = i + 1;
            // Two neighbouring rules share a stock, so rules 6 and 7 both take universe[3] and the
            // 2000 rules cover the first 1000 stocks. This index does not wrap, so the universe
            // needs at least kRules / 2 entries.
            t.code = universe[i / 2].code;
            t.name = universe[i / 2].name;
            // Five types in turn give the two rules of one stock different types.
            t.type = types[i % types.size()];
            t.klt = i % 3 == 0 ? QStringLiteral("102") : QStringLiteral("101");
            t.value = 10 + i % 40;
            rules.append(t);
        }
        for (int i = 0; i < kRecords; ++i) {
            // Wraps, so a universe shorter than kRecords still fills all the records, with stocks
            // repeating.
            const StockCode& s = universe[i % universe.size()];
            ReminderLog l;
            l.id = i + 1;
            l.pushType = i % 4 == 0 ? QStringLiteral("strategy_radar") : QStringLiteral("stock_alert");
            l.code = s.code;
            l.name = s.name;
            // The figures run from 10 to 99, so short queries occur in titles too: record i = 6
            // reads "价格上涨到: 16", which contains "6". The floor looks at code and name only.
            l.title = i % 4 == 0 ? QStringLiteral("📡 [量化雷达] 突破买点") : QStringLiteral("[日线] 价格上涨到: %1").arg(10 + i % 90);
            l.content = s.name + QStringLiteral(" (") + s.code + QStringLiteral(") 价格上涨到 %1，点击直达详情。").arg(10 + i % 90);
            l.createdAt = QStringLiteral("2025-06-12 09:31:05");
            records.append(l);
        }
        // What a load prepares once.
        ruleEntries = prepareReminderRules(rules);
        // Has to follow the loops above, since the entries are made from the filled lists.
        logEntries = prepareReminderLogs(records);
    }
    QList<ReminderTask> rules;
    QList<ReminderLog> records;
    QList<ReminderRuleEntry> ruleEntries;
    QList<ReminderLogEntry> logEntries;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Gives the field's content after each key: "payh" becomes "p", "pa", "pay", "payh". An empty word
// gives an empty list.
QStringList prefixesOf(const char* word)
{
    const QString typed = QString::fromUtf8(word);
    QStringList prefixes;
    for (int i = 1; i <= typed.size(); ++i)
        prefixes << typed.left(i);
    return prefixes;
}

// Every keystroke of a word, the page of 全部 filtered and grouped as the rule list builds it.
void BM_RuleKeystroke(benchmark::State& state, const char* word, const char* path)
{
    Fixture& f = fixture();
    const QStringList prefixes = prefixesOf(word);
    int groups = 0;
    // One run covers the typing of the whole word. Lowering the query, copying the matching
    // entries and grouping them all count as its cost, whereas the floor only counts matches.
    auto ours = [&] {
        for (const QString& q : prefixes) {
            const QString keyword = q.toLower();
            QList<ReminderRuleEntry> shown;
            for (const ReminderRuleEntry& e : f.ruleEntries)
                if (matchesRuleFilter(e, ReminderRuleClass::All, keyword))
                    shown.append(e);
            // Overwritten by each prefix, so the counter reported at the end is the number of
            // groups for the complete word.
            groups = int(groupReminderRules(shown).size());
        }
    };
    // The floor has no initials to search, so for a query like "payh" it stands for the cost of a
    // scan. Its count is not compared with the filter's result.
    auto floor = [&] {
        for (const QString& q : prefixes) {
            int n = 0;
            for (const ReminderTask& t : f.rules)
                n += (t.code.contains(q, Qt::CaseInsensitive) || t.name.contains(q, Qt::CaseInsensitive)) ? 1 : 0;
            benchmark::DoNotOptimize(n);
        }
    };
    bench::compareWithFloor(state,
                            {.path = path, .floorName = "plain substring filter of code and name", .goal = 3.0,
                             .extra = std::to_string(prefixes.size()) + " keystrokes"},
                            5, ours, floor);
    state.counters["groups"] = groups;
}

// Every keystroke of a word over the records of 全部.
void BM_RecordKeystroke(benchmark::State& state, const char* word, const char* path)
{
    Fixture& f = fixture();
    const QStringList prefixes = prefixesOf(word);
    int shown = 0;
    auto ours = [&] {
        for (const QString& q : prefixes) {
            const QString search = q.toLower();
            // Starts again for each prefix, so the reported counter holds the matches of the
            // complete word and not a sum over the prefixes.
            shown = 0;
            for (const ReminderLogEntry& e : f.logEntries)
                shown += matchesLogFilter(e, ReminderLogClass::All, search) ? 1 : 0;
        }
    };
    auto floor = [&] {
        for (const QString& q : prefixes) {
            int n = 0;
            for (const ReminderLog& l : f.records)
                n += (l.code.contains(q, Qt::CaseInsensitive) || l.name.contains(q, Qt::CaseInsensitive)) ? 1 : 0;
            benchmark::DoNotOptimize(n);
        }
    };
    bench::compareWithFloor(state,
                            {.path = path, .floorName = "plain substring filter of code and name", .goal = 3.0,
                             .extra = std::to_string(prefixes.size()) + " keystrokes"},
                            5, ours, floor);
    state.counters["shown"] = shown;
}

// The two strings are the word typed and the label of the result. The benchmark functions have no
// loop over the state themselves, so the fifteen iterations and their manual times are left to
// compareWithFloor.
BENCHMARK_CAPTURE(BM_RuleKeystroke, code_600, "600", "rule filter \"600\" (2000 rules)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_RuleKeystroke, initials_payh, "payh", "rule filter \"payh\" (2000 rules)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_RecordKeystroke, code_600, "600", "record filter \"600\" (5000 records)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_RecordKeystroke, initials_gzmt, "gzmt", "record filter \"gzmt\" (5000 records)")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Builds the sample data and its prepared entries up front, before the first benchmark asks
    // for them.
    fixture();
    return bench::runBenchmarksWithFloors(argc, argv);
}
