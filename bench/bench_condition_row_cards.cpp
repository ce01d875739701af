// The strategy editor's build after an edit, for a rule tree of 50 rows, beside its floor. Ours:
// the 50 condition row cards already on screen take their new configurations in place (every row
// renumbered, as when a row is inserted above them; every callback new), and the pass that lays
// out and paints what changed. The floor: the same 50 rows shown by 50 cards made anew (the old
// ones deleted), with the pass that lays out and paints them. Rows are the eleven presets and the
// tag and count rows, in turn.
#include "floor_ratio.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "strategy/conditions/ui/condition_row_card.h"
#include "strategy/model/condition_templates.h"

#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <vector>

using namespace tavo;

namespace {

constexpr int kRows = 50;

QList<ConditionLeafPtr> sampleLeaves()
{
    QList<ConditionLeafPtr> kinds;
    for (const Json& preset : builtInPresetCombinations()) {
        const ConditionNodePtr node = ConditionNode::fromJson(preset["node"], QStringLiteral("bench"));
        if (auto leaf = std::dynamic_pointer_cast<ConditionLeaf>(node))
            kinds << leaf;
    }
    kinds << buildShrinkVolumeTagCondition() << buildVolumeMultipleCountCondition();
    QList<ConditionLeafPtr> out;
    for (int i = 0; i < kRows; ++i) {
        const ConditionLeafPtr& k = kinds.at(i % kinds.size());
        out << ConditionLeaf::create(QStringLiteral("cond_%1").arg(i), k->tokens);
    }
    return out;
}

struct Fixture {
    QMainWindow window;
    QWidget* column = nullptr;
    QVBoxLayout* layout = nullptr;
    QList<ConditionLeafPtr> leaves = sampleLeaves();
    QList<ConditionRowCard*> cards;
    int edits = 0;
    int shift = 0;

    Fixture()
    {
        window.resize(900, 1000);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        column = new QWidget;
        layout = new QVBoxLayout(column);
        layout->setSpacing(10);
        scroll->setWidget(column);
        window.setCentralWidget(scroll);
        for (int i = 0; i < kRows; ++i) {
            cards << new ConditionRowCard(config(i), column);
            layout->addWidget(cards.last());
        }
        layout->addStretch(1);
        window.show();
        QCoreApplication::processEvents();
    }

    ConditionRowCardConfig config(int i)
    {
        ConditionRowCardConfig c;
        c.leaf = leaves.at(i);
        c.accentColor = QColor::fromRgb(0xFF448AFF);
        c.index = i + 1 + shift;
        c.onEdited = [this] { ++edits; };
        c.onChanged = [this] { ++edits; };
        c.onDelete = [this] { ++edits; };
        c.onSaveAsCombination = [this] { ++edits; };
        c.onDuplicate = [this] { ++edits; };
        return c;
    }
};

void BM_RowCardsReconfigured(benchmark::State& state)
{
    // Left to the end of the process: the window must not outlive the application object.
    static Fixture& fx = *new Fixture;
    auto ours = [&] {
        fx.shift = 1 - fx.shift;
        for (int i = 0; i < kRows; ++i)
            fx.cards.at(i)->setConfig(fx.config(i));
        QCoreApplication::processEvents();
    };
    auto floor = [&] {
        fx.shift = 1 - fx.shift;
        for (int i = 0; i < kRows; ++i) {
            auto* fresh = new ConditionRowCard(fx.config(i), fx.column);
            delete fx.layout->replaceWidget(fx.cards.at(i), fresh);
            delete fx.cards.at(i);
            fx.cards[i] = fresh;
        }
        QCoreApplication::processEvents();
    };
    ours();
    floor();
    if (fx.cards.first()->config().index != 1 + fx.shift) {
        state.SkipWithError("the cards did not take their configurations");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = "50 row cards reconfigured in place", .floorName = "the same 50 cards made anew", .goal = 0.2, .extra = {}},
                            5, ours, floor);
}
BENCHMARK(BM_RowCardsReconfigured)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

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
