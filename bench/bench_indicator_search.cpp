// One search keystroke in the indicator picker, in traditional characters, beside its floor. Ours:
// the key reaches the search field, the catalogue is filtered (localised labels and descriptions
// by code, label and description) and the list takes the new rows; the rows are laid out and
// painted afterwards, a screenful at most, and are not counted. The floor: a plain scan of the
// catalogue's texts in traditional characters (made once, as the picker keeps its own), each tested
// case-insensitively; it must find the same entries.
// Keystrokes alternate between adding the query's last character and taking it away again, so
// each one is a search.
#include "alternate_keystroke.h"
#include "floor_ratio.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "strategy/conditions/ui/indicator_list_view.h"
#include "strategy/conditions/ui/indicator_picker.h"
#include "strategy/model/strategy_schema.h"
#include "text/language_controller.h"
#include "text/localization.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QString>
#include <vector>

using namespace tavo;

namespace {

struct Fixture {
    QMainWindow window;
    IndicatorPicker* picker = nullptr;

    Fixture()
    {
        window.resize(900, 800);
        picker = new IndicatorPicker(PickerContext{&window, QColor::fromRgb(0xFF448AFF), false}, QStringLiteral("MA5"), 0, false);
        window.setCentralWidget(picker);
        window.show();
        QCoreApplication::processEvents();
    }
};

// The indicators' texts as shown in traditional characters.
struct PlainEntry {
    QString value, label, desc;
};

const std::vector<PlainEntry>& plainEntries()
{
    static const std::vector<PlainEntry> entries = [] {
        std::vector<PlainEntry> out;
        for (const StrategyComponent& c : StrategySchema::components())
            if (c.type == ComponentType::Indicator)
                out.push_back({c.value, localizeText(c.label), c.desc ? localizeText(*c.desc) : QString()});
        return out;
    }();
    return entries;
}

const std::vector<QString>& plainScan(const QString& query)
{
    static std::vector<QString> hits;
    hits.clear();
    for (const PlainEntry& e : plainEntries())
        if (e.label.contains(query, Qt::CaseInsensitive) || e.value.contains(query, Qt::CaseInsensitive)
            || e.desc.contains(query, Qt::CaseInsensitive))
            hits.push_back(e.value);
    return hits;
}

bool sameEntries(const QList<IndicatorEntry>& offered, const std::vector<QString>& codes)
{
    if (std::size_t(offered.size()) != codes.size())
        return false;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (offered.at(qsizetype(i)).value != codes[i])
            return false;
    return true;
}

void BM_IndicatorSearchKeystroke(benchmark::State& state, const char* query, const char* path)
{
    // Left to the end of the process: the window must not outlive the application object.
    static Fixture& fixture = *new Fixture;
    const QString full = QString::fromUtf8(query);
    const QString shorter = full.left(full.size() - 1);
    bench::AlternateKeystroke key(fixture.picker->searchField(), full);
    auto ours = [&] {
        key.press();
        benchmark::DoNotOptimize(fixture.picker->offered().size());
    };
    bool floorLongNext = true;
    auto floor = [&] {
        benchmark::DoNotOptimize(plainScan(floorLongNext ? full : shorter));
        floorLongNext = !floorLongNext;
    };
    ours();
    ours();
    if (fixture.picker->searchText() != shorter) {
        state.SkipWithError("the keystrokes did not reach the search");
        return;
    }
    if (!sameEntries(fixture.picker->offered(), plainScan(shorter))) {
        state.SkipWithError("the floor finds other entries than the picker");
        return;
    }
    bench::compareWithFloor(state, {.path = path, .floorName = "plain scan of the catalogue's traditional texts (the same entries)", .goal = 3.0, .extra = {}},
                            40, ours, floor);
    fixture.picker->searchField()->setText(full);
    state.counters["results"] = double(fixture.picker->offered().size());
}
BENCHMARK_CAPTURE(BM_IndicatorSearchKeystroke, code_ma, "ma", "indicator search keystroke, \"ma\"")
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_IndicatorSearchKeystroke, label_turnover, "週轉", "indicator search keystroke, \"週轉\"")
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_IndicatorSearchKeystroke, code_kdj, "kdj", "indicator search keystroke, \"kdj\"")
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(dir.path()));
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    Facilities::clear();
    return rc;
}
