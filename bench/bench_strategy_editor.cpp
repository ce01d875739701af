// The canvas strategy editor after a tap on a connector and after a typed piece, beside their
// floor. Ours: the buy set's AND/OR switched from its connector with four rule sets of 15 rows
// each on screen (the editor re-reads its state, every view kept, the connectors and header
// relabelled), until the window is painted; and one typed piece and a blank appended to row 30
// of those 60 from its typing field (the row's blocks and reading made again, its set re-read),
// until painted. The floor: a repaint of the same window with nothing changed.
// And one keystroke in the component library's search field over a 900-entry catalogue, until
// painted, against the same filter written as a plain loop plus a repaint of the window.
#include "floor_ratio.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "strategy/editor/ui/component_library_panel.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_schema.h"
#include "text/localization.h"


#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

constexpr int kRowsPerSet = 15;

StrategyRecord sampleStrategy()
{
    const QList<Json> presets = builtInPresetCombinations();
    Json meta = Json::object();
    for (RuleSet set : kRuleSets) {
        Json children = Json::array();
        for (int i = 0; i < kRowsPerSet; ++i) {
            Json node = presets.at(std::size_t(i) % std::size_t(presets.size()))["node"];
            node["id"] = QStringLiteral("%1_row_%2").arg(ruleSetIdPrefix(set)).arg(i).toStdString();
            children.push_back(node);
        }
        meta[ruleSetMetaKey(set)] = Json{{"type", "logical"}, {"id", ruleSetRootId(set).toStdString()}, {"logicType", "AND"},
                                         {"children", std::move(children)}};
    }
    return StrategyRecord(1, QString(), QStringLiteral("基准策略")).withUiMeta(std::move(meta));
}

struct Fixture {
    QMainWindow window;
    StrategyEditorView* editor = nullptr;

    Fixture()
    {
        window.resize(1280, 900);
        StrategyEditorViewConfig c;
        c.strategy = sampleStrategy();
        editor = new StrategyEditorView(c);
        window.setCentralWidget(editor);
        window.show();
        QCoreApplication::processEvents();
    }
};

void BM_ConnectorToggle(benchmark::State& state)
{
    static Fixture& fx = *new Fixture;
    CanvasGroupView* buy = fx.editor->groupViewFor(fx.editor->state()->trees.buy.get());
    if (!buy || buy->connectors().size() != kRowsPerSet - 1 || fx.editor->state()->exitRowCount() != 3 * kRowsPerSet) {
        state.SkipWithError("the editor does not show the sample");
        return;
    }
    EditorChip* chip = buy->connectors().at(3)->chip();
    auto ours = [&] {
        chip->click();
        QCoreApplication::processEvents();
        fx.window.repaint();
    };
    auto floor = [&] {
        fx.window.repaint();
    };
    const QString before = fx.editor->state()->trees.buy->logicType;
    ours();
    if (fx.editor->state()->trees.buy->logicType == before) {
        state.SkipWithError("the connector did not switch the group");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = "a connector toggle in 4 x 15 canvas rows, until painted",
                             .floorName = "a repaint of the unchanged editor", .goal = 3.0, .extra = {}},
                            5, ours, floor);
}
BENCHMARK(BM_ConnectorToggle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// 900 components over 12 categories, a third with a description.
QList<StrategyComponent> largeCatalogue()
{
    QList<StrategyComponent> out;
    for (int i = 0; i < 900; ++i) {
        StrategyComponent c;
        c.id = QStringLiteral("c%1").arg(i);
        c.type = i % 5 == 0 ? ComponentType::Operator : ComponentType::Indicator;
        c.label = QStringLiteral("指标 %1 号").arg(i);
        c.value = QStringLiteral("Ind%1").arg(i);
        c.category = QStringLiteral("分类%1").arg(i % 12);
        if (i % 3 == 0)
            c.desc = QStringLiteral("第 %1 个指标的说明，含均线与量能").arg(i);
        out << c;
    }
    return out;
}

void BM_LibrarySearchKeystroke(benchmark::State& state)
{
    const QList<StrategyComponent> previous = StrategySchema::components();
    StrategySchema::setComponents(largeCatalogue());
    // The other cases read the usual catalogue.
    struct Restore {
        QList<StrategyComponent> components;
        QMainWindow* window;
        ~Restore()
        {
            window->hide();
            StrategySchema::setComponents(components);
        }
    };
    static QMainWindow& window = *new QMainWindow;
    window.resize(1280, 900);
    StrategyEditorViewConfig c;
    c.strategy = sampleStrategy();
    auto* editor = new StrategyEditorView(c);
    window.setCentralWidget(editor);
    window.show();
    QCoreApplication::processEvents();
    Restore restore{previous, &window};
    QLineEdit* field = editor->libraryPanel()->searchField();
    const QList<StrategyComponent>& catalogue = StrategySchema::components();
    // Typing on: "ind1" and the next key "ind12", then back, so each turn is one key's change.
    int turn = 0;
    auto ours = [&] {
        field->setText(turn++ % 2 ? QStringLiteral("ind1") : QStringLiteral("ind12"));
        QCoreApplication::processEvents();
        window.repaint();
    };
    int found = 0;
    auto floor = [&] {
        const QString q = (turn++ % 2 ? QStringLiteral("ind1") : QStringLiteral("ind12")).toLower();
        QList<int> hits;
        for (int i = 0; i < catalogue.size(); ++i) {
            const StrategyComponent& e = catalogue.at(i);
            if (localizeText(e.label).toLower().contains(q) || e.value.toLower().contains(q)
                || localizeText(e.category).toLower().contains(q) || (e.desc && localizeText(*e.desc).toLower().contains(q)))
                hits << i;
        }
        found = int(hits.size());
        window.repaint();
    };
    ours();
    if (editor->libraryPanel()->grid()->entries().isEmpty()) {
        state.SkipWithError("the search found nothing");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = "a search keystroke over 900 library components, until painted",
                             .floorName = "the same filter as a plain loop, plus a repaint", .goal = 3.0, .extra = {}},
                            5, ours, floor);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_LibrarySearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
void BM_TypedPiece(benchmark::State& state)
{
    static Fixture& fx = *new Fixture;
    StrategyEditorState* st = fx.editor->state();
    if (st->exitRowCount() != 3 * kRowsPerSet) {
        state.SkipWithError("the editor does not show the sample");
        return;
    }
    // Row 30 of 60: the sell set's last row.
    const ConditionNodePtr node = st->trees.sell->children.at(kRowsPerSet - 1);
    auto row = std::static_pointer_cast<ConditionLeaf>(node);
    ExpressionRowEditor* editor = fx.editor->rowEditorFor(node.get());
    if (!editor) {
        state.SkipWithError("row 30 has no editor");
        return;
    }
    QLineEdit* field = editor->typingField();
    const qsizetype before = row->tokens.size();
    bool second = false;
    auto ours = [&] {
        // Two pieces in turn, the last one taken out again unseen: the row keeps its length and
        // every piece still reads as a change.
        second = !second;
        field->setText(second ? QStringLiteral("MA10 ") : QStringLiteral("MA5 "));
        QCoreApplication::processEvents();
        fx.window.repaint();
        row->tokens.removeLast();
    };
    auto floor = [&] {
        fx.window.repaint();
    };
    ours();
    if (row->tokens.size() != before || !field->text().isEmpty() || editor->blocks().size() != before + 1) {
        state.SkipWithError("the typed piece did not become a block");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = "a typed piece in row 30 of 60 canvas rows, until painted",
                             .floorName = "a repaint of the unchanged editor", .goal = 3.0, .extra = {}},
                            5, ours, floor);
}
BENCHMARK(BM_TypedPiece)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(dir.path()));
    const int rc = bench::runBenchmarksWithFloors(argc, argv);
    Facilities::clear();
    return rc;
}
