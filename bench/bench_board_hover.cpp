// Hover steps over the market boards' tables, beside their floor. Ours: the pointer moves onto the
// next row of a 200-row dragon-tiger table in its wide layout, or of a limit-up ladder of 150 stocks
// in 8 tiers (the board's hover state changes, the row left and the row entered are repainted),
// until the window is painted. The floor: the texts of those two rows drawn with a bare QPainter at
// the same fonts and places.
#include "floor_ratio.h"
#include "market/boards/board_view_state.h"
#include "market/boards/ui/board_rows_view.h"
#include "market/boards/ui/board_table_card.h"
#include "market/boards/ui/dragon_tiger_panel.h"
#include "market/boards/ui/ladder_tier_card.h"
#include "market/boards/ui/limit_up_board.h"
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

// A row of a board on screen.
struct HoverRow {
    BoardRowsView* view;
    int entry;
};

// The pointer moves from row to row of the sweep (ours) beside the floor of drawing the texts of
// the row left and the row entered, in the window's coordinates.
void sweepHover(benchmark::State& state, QWidget& window, const QList<HoverRow>& sweep, const BoardViewState& board,
                const char* path)
{
    if (sweep.size() < 4) {
        state.SkipWithError("too few rows on screen");
        return;
    }
    int step = 0;
    auto ours = [&] {
        const HoverRow& row = sweep[step++ % sweep.size()];
        const QPoint at = row.view->rowRect(row.entry).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), row.view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(row.view, &move);
        QCoreApplication::processEvents();
    };
    QList<QList<FloorText>> texts;
    for (const HoverRow& row : sweep) {
        QList<FloorText> t = floorTextsOf(*row.view, row.entry);
        const QPoint offset = row.view->mapTo(&window, QPoint(0, 0));
        for (FloorText& f : t)
            f.rect.translate(offset);
        texts << t;
    }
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
    if (!board.hoveredCode()) {
        state.SkipWithError("the pointer hovers no row");
        return;
    }
    bench::compareWithFloor(state,
                            {.path = path, .floorName = "the two rows' texts drawn with a bare QPainter", .goal = 3.0, .extra = {}},
                            40, ours, floor);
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
    QList<HoverRow> sweep;
    const int visible = panel->table()->scrollArea()->viewport()->height();
    for (int e = 0; e < view->rows().count && view->rowRect(e).bottom() < visible; ++e)
        sweep.append({view, e});
    sweepHover(state, window, sweep, panel->state(), "a hover step over a 200-row wide table");
    window.hide();
}
BENCHMARK(BM_DragonTigerHover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

LimitPool largeLadder()
{
    LimitPool p;
    p.date = QStringLiteral("2026-12-09");
    const int sizes[] = {2, 3, 5, 8, 12, 20, 40, 60}; // heights 8 down to 1: 150 stocks
    int code = 0;
    for (int k = 0; k < 8; ++k) {
        LadderTier t;
        t.height = 8 - k;
        for (int i = 0; i < sizes[k]; ++i, ++code) {
            LimitUpStock s;
            s.code = QStringLiteral("%1.SH").arg(600000 + code, 6, 10, QLatin1Char('0'));
            s.name = QStringLiteral("样本股份%1").arg(code % 10);
            s.firstTime = QStringLiteral("09:3%1:00").arg(code % 10);
            s.lastTime = QStringLiteral("10:1%1:00").arg(code % 10);
            s.openTimes = code % 3;
            s.fdAmount = 5e7 + code * 3e6;
            s.price = 8 + code * 0.21;
            s.pctChg = 10.01;
            s.amount = 4e8 + code * 1e6;
            s.reason = code % 2 ? QStringLiteral("人工智能+算力；年报预增") : QStringLiteral("机器人+减速器+汽车零部件");
            t.stocks << s;
        }
        p.ladderGroups << t;
        p.stats.limitUpCount += sizes[k];
    }
    p.stats.maxHeight = 8;
    return p;
}

void BM_LadderHover(benchmark::State& state)
{
    static QMainWindow& window = *new QMainWindow;
    window.resize(1440, 900);
    auto* board = new LimitUpBoard;
    window.setCentralWidget(board);
    board->setData(largeLadder(), false);
    window.show();
    QCoreApplication::processEvents();
    if (board->tierCards().size() != 8 || !board->tierCards().last()->isWide()) {
        state.SkipWithError("the ladder is not in its wide layout");
        return;
    }
    // The rows on screen, tier after tier, in the order the pointer sweeps them.
    QList<HoverRow> sweep;
    QWidget* viewport = board->ladderScroll()->viewport();
    for (LadderTierCard* card : board->tierCards()) {
        BoardRowsView* view = card->view();
        for (int e = 0; e < view->rows().count; ++e)
            if (view->mapTo(viewport, view->rowRect(e).bottomLeft()).y() < viewport->height())
                sweep.append({view, e});
    }
    sweepHover(state, window, sweep, board->state(), "a hover step over a ladder of 150 stocks in 8 tiers");
    window.hide();
}
BENCHMARK(BM_LadderHover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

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
