// Hover steps over the market boards' tables, beside their floor. Ours: the pointer moves onto the
// next row of a 200-row dragon-tiger table in its wide layout (the board's hover state changes, the
// row left and the row entered are repainted), until the window is painted. The floor: the texts of
// those two rows drawn with a bare QPainter at the same fonts and places.
#include "floor_ratio.h"
#include "market/boards/board_view_state.h"
#include "market/boards/ui/board_rows_view.h"
#include "market/boards/ui/board_table_card.h"
#include "market/boards/ui/dragon_tiger_panel.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tavo;

namespace {

DragonTigerBoard largeBoard(int n)
{
    DragonTigerBoard b;
    b.date = QStringLiteral("2026-12-09");
    b.stats = {n, 8.7e10, 6.6e10, 2.1e10};
    for (int i = 0; i < n; ++i) {
        DragonTigerEntry e;
        e.code = QStringLiteral("%1").arg(600000 + i, 6, 10, QLatin1Char('0'));
        e.name = QStringLiteral("样本股份%1").arg(i % 10);
        e.close = 10 + i * 0.37;
        e.pctChg = (i % 7) - 3 + 0.25;
        e.totalAmount = 3e8 + i * 1e6;
        e.lhbBuy = 9e7 + i * 1e5;
        e.lhbSell = 5e7 + i * 7e4;
        e.lhbAmount = e.lhbBuy + e.lhbSell;
        e.netAmount = e.lhbBuy - e.lhbSell;
        e.amountRate = 20 + i % 10;
        e.reasons = {QStringLiteral("日涨幅偏离值达7%")};
        if (i % 3 == 0)
            e.reasons << QStringLiteral("连续三个交易日内涨幅偏离值累计达20%");
        b.netInflowStocks << e;
    }
    b.totalGameStocks = b.netInflowStocks;
    return b;
}

// What the floor draws of a row: each text of its cells with its font in its place.
struct FloorText {
    QFont font;
    QColor color;
    QRectF rect;
    QString text;
};

QList<FloorText> floorTextsOf(const BoardRowsView& view, int entry)
{
    QList<FloorText> out;
    const QList<BoardCell> cells = view.cells(entry);
    for (int c = 0; c < cells.size(); ++c) {
        const QRectF box = view.cellTextRect(entry, c);
        qreal y = box.top();
        if (cells[c].lead)
            out.append({cells[c].lead->font, cells[c].lead->color, QRectF(view.rowRect(entry).left() + 13, box.top(), 20, box.height()),
                        cells[c].lead->text});
        for (const BoardCellText& t : cells[c].lines) {
            const qreal h = QFontMetricsF(t.font).height() * t.maxLines;
            out.append({t.font, t.color, QRectF(box.left(), y, box.width(), h), t.text});
            y += h;
        }
    }
    return out;
}

void BM_DragonTigerHover(benchmark::State& state)
{
    static QMainWindow& window = *new QMainWindow;
    window.resize(1440, 900);
    auto* panel = new DragonTigerPanel;
    window.setCentralWidget(panel);
    panel->setData(largeBoard(200), false);
    window.show();
    QCoreApplication::processEvents();
    BoardRowsView* view = panel->table()->view();
    if (!panel->table()->isWide() || view->rows().count != 200) {
        state.SkipWithError("the table is not in its wide layout");
        return;
    }
    // The rows on screen, in the order the pointer sweeps them.
    QList<int> sweep;
    const int visible = panel->table()->scrollArea()->viewport()->height();
    for (int e = 0; e < view->rows().count && view->rowRect(e).bottom() < visible; ++e)
        sweep << e;
    if (sweep.size() < 4) {
        state.SkipWithError("too few rows on screen");
        return;
    }
    int step = 0;
    auto ours = [&] {
        const QPoint at = view->rowRect(sweep[step++ % sweep.size()]).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QCoreApplication::processEvents();
    };
    QList<QList<FloorText>> texts;
    for (int e : sweep)
        texts << floorTextsOf(*view, e);
    QImage canvas(window.size() * window.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(window.devicePixelRatio());
    int floorStep = 0;
    auto floor = [&] {
        const int i = floorStep++ % int(sweep.size());
        QPainter p(&canvas);
        for (int k : {(i + int(sweep.size()) - 1) % int(sweep.size()), i})
            for (const FloorText& t : texts[k]) {
                p.setFont(t.font);
                p.setPen(t.color);
                p.drawText(t.rect, Qt::AlignLeft | Qt::AlignTop, t.text);
            }
    };
    ours();
    if (!panel->state().hoveredCode()) {
        state.SkipWithError("the pointer hovers no row");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = "a hover step over a 200-row wide table",
                             .floorName = "the two rows' texts drawn with a bare QPainter", .goal = 3.0, .extra = {}},
                            40, ours, floor);
    window.hide();
}
BENCHMARK(BM_DragonTigerHover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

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
