// The two hot paths of the board dialogs, each beside a bare floor.
// Hover: the pointer steps from row to row of the constituents table (500 members, a screenful in
// view) and each step is painted: the table's move handling, the highlight handed over, and the
// repaint of the row left and the row reached (with the window's flush). The floor paints the same
// two rows' texts with plain QPainter calls into an image.
// Keystroke: one key in the sector directory's search field over a 3000-board catalogue: the query
// stored, the boards filtered by the one match rule (name, code, initials, full pinyin) and sorted,
// the count chip and the list taking the new rows (their layout and paint follow and are not
// counted). The floor: a plain scan of the same boards with the same four tests.
#include "alternate_keystroke.h"
#include "floor_ratio.h"
#include "widget_bench_main.h"
#include "sample_universe.h"

#include "base/stock_code_helpers.h"
#include "market/boards/theme_directory_state.h"
#include "market/overview/sector_catalog_service.h"
#include "market/ui/constituent_table.h"
#include "market/ui/theme_directory_dialog.h"
#include "text/formatters.h"
#include "text/search_text_normalizer.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

constexpr int kMembers = 500;
constexpr int kBoards = 3000;

QList<SectorConstituent> sampleMembers()
{
    const QList<StockCode> universe = bench::sampleUniverse(kMembers);
    QList<SectorConstituent> rows;
    for (int i = 0; i < kMembers; ++i) {
        SectorConstituent c;
        c.symbol = universe[i].code + (universe[i].code.startsWith(QLatin1Char('6')) ? QStringLiteral(".SH") : QStringLiteral(".SZ"));
        c.name = universe[i].name;
        c.close = 5 + (i * 37 % 900) / 10.0;
        c.pctChg = ((i * 53) % 2000) / 100.0 - 10;
        c.turnover = (i * 29 % 250) / 10.0;
        c.mainNetAmount = ((i * 7919) % 20000 - 10000) * 1e4;
        c.mainBuyAmount = std::abs(c.mainNetAmount) * 1.4 + 3e7;
        c.mainSellAmount = c.mainBuyAmount - c.mainNetAmount;
        if (i % 9 == 0)
            c.limitTag = i % 18 == 0 ? QStringLiteral("炸板") : QStringLiteral("2连板");
        if (i % 5 == 0)
            c.quantBadges = {QStringLiteral("B2"), QStringLiteral("知短")};
        rows.append(c);
    }
    return rows;
}

struct HoverFixture {
    QMainWindow window;
    ValueNotifier<QString> highlighted;
    ConstituentTable* table = nullptr;
    HoverFixture()
    {
        window.resize(1000, 560);
        table = new ConstituentTable(highlighted);
        window.setCentralWidget(table);
        table->setRows(sampleMembers());
        window.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// The bare floor's row: the cells' texts and the two fills, drawn with plain QPainter calls.
void paintPlainRow(QPainter& p, const QRectF& r, const SectorConstituent& c, int rank, bool highlighted)
{
    p.fillRect(r, highlighted ? QColor(0, 0, 0, 10) : QColor(Qt::white));
    p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), QColor(0xCB, 0xD5, 0xE0, 128));
    const auto spans = constituentColumnSpans(r.width());
    const auto cell = [&](int column) {
        return QRectF(r.left() + spans[std::size_t(column)].x, r.top(), spans[std::size_t(column)].width, r.height());
    };
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    p.setPen(Qt::black);
    p.drawText(cell(RankColumn), left, QString::number(rank));
    p.drawText(cell(CodeColumn), left, stripExchangeSuffix(c.symbol));
    p.drawText(cell(NameColumn), left, c.name);
    p.drawText(cell(CloseColumn), right, constituentCloseText(c.close));
    p.drawText(cell(ChangeColumn), right, constituentChangeText(c.pctChg));
    p.drawText(cell(TurnoverColumn), right, constituentTurnoverText(c.turnover));
    p.drawText(cell(MainNetColumn), right, formatAmount(c.mainNetAmount, true));
    p.drawText(cell(MainBuyColumn), right, formatAmount(c.mainBuyAmount, false));
    p.drawText(cell(MainSellColumn), right, formatAmount(c.mainSellAmount, false));
    p.drawText(cell(ActionColumn), Qt::AlignCenter, QStringLiteral("看盘"));
}

void BM_HoverStep(benchmark::State& state)
{
    static HoverFixture& f = *new HoverFixture; // left to the end of the process, like the window
    ConstituentTable* table = f.table;
    QWidget* viewport = table->viewport();
    int inView = 0;
    while (inView < table->rows().size() && table->rowRect(inView).bottom() < viewport->height())
        ++inView;
    if (inView < 3) {
        state.SkipWithError("the table shows fewer than three rows");
        return;
    }
    int at = 0, step = 1;
    auto nextRow = [&] {
        if (at + step < 0 || at + step >= inView)
            step = -step;
        at += step;
        return at;
    };
    auto ours = [&] {
        const int row = nextRow();
        const QPointF pos = table->rowRect(row).center();
        QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QCoreApplication::processEvents(); // the two rows' repaint, and the window's flush
    };
    QImage image(viewport->width(), 2 * ConstituentTable::kRowHeight, QImage::Format_ARGB32_Premultiplied);
    int floorAt = 0;
    auto floor = [&] {
        const int row = floorAt;
        floorAt = (floorAt + 1) % (inView - 1);
        QPainter p(&image);
        const QList<SectorConstituent>& rows = table->rows();
        paintPlainRow(p, QRectF(0, 0, image.width(), ConstituentTable::kRowHeight), rows[row], row + 1, false);
        paintPlainRow(p, QRectF(0, ConstituentTable::kRowHeight, image.width(), ConstituentTable::kRowHeight), rows[row + 1], row + 2, true);
    };
    ours();
    if (table->highlightedRow() != at) {
        state.SkipWithError("the pointer did not move the highlight");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = "constituents hover step (500 members)", .floorName = "two rows painted with plain QPainter calls",
                             .goal = 3.0, .extra = std::to_string(inView) + " rows in view"},
                            20, ours, floor);
}
BENCHMARK(BM_HoverStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

// A catalogue of 3000 boards: the listing's names, industries and concepts alike.
nlohmann::ordered_json sampleCatalogue()
{
    const QList<StockCode> universe = bench::sampleUniverse(kBoards);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < kBoards; ++i) {
        list.push_back({{"theme_symbol", QStringLiteral("BK%1").arg(10000 + i).toStdString()},
                        {"theme_name", universe[i].name.toStdString()},
                        {"level", i % 3 == 0 ? "parent" : "child"},
                        {"stock_count", 10 + i % 300},
                        {"main_net_amount", double((i * 7919) % 20000 - 10000) * 1e5}});
    }
    return list;
}

struct DirectoryFixture {
    QMainWindow window;
    SectorCatalogService catalogue;
    ThemeDirectoryDialog* dialog = nullptr;
    DirectoryFixture()
        : catalogue([](const ApiGetRequest&, QObject*, ApiGetSuccess ok, ApiGetFailure) {
              static const nlohmann::ordered_json answer = sampleCatalogue();
              ok(answer);
          })
    {
        window.resize(1200, 800);
        window.show();
        catalogue.getSectors(false);
        dialog = new ThemeDirectoryDialog(&window, QStringLiteral("all"), &catalogue);
        dialog->present();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // The pinyin as the catalogue holds it after the first keystroke.
        for (const SectorEntry& e : catalogue.sectors())
            e.nameInitials();
    }
};

int plainBoardScan(const QList<SectorEntry>& boards, const QString& query)
{
    const QString text = normalizeSearchText(query);
    const QString key = normalizeSearchQuery(query);
    int hits = 0;
    for (const SectorEntry& e : boards)
        hits += e.themeName.contains(text, Qt::CaseInsensitive) || e.themeSymbol.contains(text, Qt::CaseInsensitive)
                || e.nameInitials().contains(key) || e.namePinyin().contains(key);
    return hits;
}

void BM_DirectoryKeystroke(benchmark::State& state, const char* query, const char* path)
{
    static DirectoryFixture& f = *new DirectoryFixture;
    const QString full = QString::fromUtf8(query);
    const QString shorter = full.left(full.size() - 1);
    bench::AlternateKeystroke key(f.dialog->searchField(), full);
    auto ours = [&] {
        key.press();
        benchmark::DoNotOptimize(f.dialog->state().visibleCount());
    };
    bool floorLongNext = true;
    auto floor = [&] {
        benchmark::DoNotOptimize(plainBoardScan(f.catalogue.sectors(), floorLongNext ? full : shorter));
        floorLongNext = !floorLongNext;
    };
    ours();
    ours();
    if (f.dialog->state().query() != shorter.trimmed()) {
        state.SkipWithError("the keystrokes did not reach the directory");
        return;
    }
    bench::compareWithFloor(state, {.path = path, .floorName = "plain scan with the same four tests", .goal = 3.0, .extra = {}},
                            20, ours, floor);
    f.dialog->searchField()->setText(full);
    state.counters["shown"] = f.dialog->state().visibleCount();
}
BENCHMARK_CAPTURE(BM_DirectoryKeystroke, initials, "zg", "directory keystroke \"zg\" (3000 boards)")
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_DirectoryKeystroke, name, "银行", "directory keystroke \"银行\" (3000 boards)")
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_DirectoryKeystroke, code, "bk11", "directory keystroke \"bk11\" (3000 boards)")
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
