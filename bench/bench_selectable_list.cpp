// The selectable list with 6000 stock rows, painted offscreen: one frame, a scroll through every
// row (one wheel step of one row at a time, each step painted) and a filter keystroke (filtering
// all rows again, then the frame after it).
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/selectable_list.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tavo;

namespace {

// Sets the model's row count as well as the length of its code and name lists, so the three change
// together.
constexpr int kRows = 6000;

class StockRows : public QAbstractListModel {
public:
    StockRows()
    {
        static const char* names[] = {"贵州茅台", "宁德时代", "招商银行", "中国平安", "比亚迪", "隆基绿能",
                                      "五粮液", "东方财富", "中信证券", "迈瑞医疗", "海天味业", "长江电力"};
        for (int i = 0; i < kRows; ++i) {
            // The base rotates by row and the row number is added, so no code repeats: row 0 gives
            // 600000, row 1 gives 000001 after zero padding, row 2 gives 300002.
            const int code = (i % 3 == 0 ? 600000 : i % 3 == 1 ? 0 : 300000) + i;
            m_codes << QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
            // The suffix rises each time the twelve names are used up, which keeps names distinct:
            // row 1 ends in 0, row 13 has the same name ending in 1.
            m_names << QString::fromUtf8(names[i % 12]) + QString::number(i / 12);
        }
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kRows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_names.at(index.row());
        if (role == SelectableList::SubtitleRole)
            return m_codes.at(index.row());
        return {};
    }
    const QString& code(int row) const { return m_codes.at(row); }
    const QString& name(int row) const { return m_names.at(row); }

private:
    QStringList m_codes;
    QStringList m_names;
};

struct Fixture {
    Fixture()
    {
        SelectableList::Options o;
        // Matches a substring of either code or name, case-sensitively; an empty query accepts
        // every row. The lambda holds this fixture's address, so the fixture must stay where it
        // was built.
        o.filter = [this](const QModelIndex& s, const QString& q) {
            return rows.code(s.row()).contains(q) || rows.name(s.row()).contains(q);
        };
        list = std::make_unique<SelectableList>(&rows, &controller, o);
        list->resize(240, 900);
        list->show();
        // Lets the show and layout events run before the viewport is measured, because the image
        // keeps that size for every later frame.
        QApplication::processEvents();
        viewport = list->rowsView()->viewport();
        frame = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint()
    {
        // Renders straight into the image within the call, so a frame's cost falls inside the
        // timed loop instead of waiting for a paint event.
        viewport->render(&frame);
    }
    // The model and controller are declared before the list that points to them, so they are
    // destroyed after it.
    StockRows rows;
    SelectableListController controller;
    std::unique_ptr<SelectableList> list;
    QWidget* viewport = nullptr;
    QImage frame;
};

// Made on first use, released in main while the application object still exists (its widgets
// must not outlive it).
std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture()
{
    auto& f = fixtureSlot();
    if (!f)
        f = std::make_unique<Fixture>();
    return *f;
}

void BM_PaintOneFrame(benchmark::State& state)
{
    Fixture& f = fixture();
    // The fixture is shared between benchmarks, so a filter left in the field would shrink the
    // list being measured.
    f.list->filterField()->clear();
    for (auto _ : state)
        f.paint();
}
BENCHMARK(BM_PaintOneFrame)->Unit(benchmark::kMicrosecond);

void BM_ScrollThroughAllRows(benchmark::State& state)
{
    Fixture& f = fixture();
    f.list->filterField()->clear();
    QScrollBar* bar = f.list->rowsView()->verticalScrollBar();
    // Whole pixels per row; it must be at least 1 or the scroll loop would not advance.
    const int step = int(f.list->rowExtent());
    int frames = 0;
    for (auto _ : state) {
        for (int v = 0; v <= bar->maximum(); v += step) {
            bar->setValue(v);
            f.paint();
            ++frames;
        }
        bar->setValue(0);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    // The inverted rate is measured time divided by frames painted, whereas the counter above is
    // frames per full scroll.
    state.counters["per_frame_us"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollThroughAllRows)->Unit(benchmark::kMillisecond);

void BM_FilterKeystroke(benchmark::State& state)
{
    Fixture& f = fixture();
    QLineEdit* field = f.list->filterField();
    // Leaves the cursor at the end, so the loop alternates between "601" and "60" and the text
    // never grows further.
    field->setText(QStringLiteral("60"));
    bool longer = false;
    for (auto _ : state) {
        // One key typed or erased: every row filtered again, then the next frame.
        if (longer)
            field->backspace();
        else
            field->insert(QStringLiteral("1"));
        longer = !longer;
        f.paint();
    }
    // Depends on the parity of the iteration count: after an odd number the query is "601", after
    // an even number "60".
    state.counters["rows_shown"] = f.list->rowCount();
    field->clear();
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform when constructed; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtureSlot().reset();
    return 0;
}
