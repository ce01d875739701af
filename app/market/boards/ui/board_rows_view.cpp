/*
 * Shows board rows as a table painted by one widget; only the opened detail blocks and the footer
 * are child widgets. New rows, a resize or an opened row lead to relayout, which syncs the blocks,
 * computes the tops and heights and places the children; painting and hit tests read that layout.
 * Cells and their geometry are made on first need and kept per entry, so a change in what a cell
 * shows has to drop its cache entry. Hover goes from the mouse events to BoardViewState, whose
 * signals come back here and start the fades.
 */
#include "market/boards/ui/board_rows_view.h"

#include "market/boards/board_view_state.h"
#include "store/user_data.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/privacy_text.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tavo {

namespace {

constexpr qreal kRowPadLeft = 13;
constexpr qreal kRowPadRight = 10;
constexpr qreal kCellGap = 7;
constexpr qreal kLeadGap = 8;
constexpr qreal kLineGap = 2;
constexpr qreal kChipPadX = 6;
constexpr qreal kChipPadY = 2;
constexpr qreal kToggleGap = 4;
constexpr qreal kBarWidth = 3;

// Started on first use and shared by the views; fadeStep takes only the difference of two
// readings, so the starting moment does not matter.
QElapsedTimer& rowsFadeClock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

// The text cut to at most maxLines lines of the width, the last one ending in an ellipsis when
// some is left over.
QStringList wrapRowText(const QString& text, const QFont& font, qreal width, int maxLines)
{
    const QFontMetricsF fm(font);
    // A maxLines of 0 or less is treated as one line. Text that fits passes through elidedText
    // unchanged.
    if (maxLines <= 1 || fm.horizontalAdvance(text) <= width)
        return {fm.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    while (out.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width is what breaks the line, so it has to come before textLength is read.
        line.setLineWidth(width);
        // The last allowed line takes all the text from its start, not just the part that fits, so
        // the ellipsis shows when something is left over. simplified() turns line breaks in that
        // rest into spaces.
        if (out.size() == maxLines - 1) {
            out << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

// The lines of a prepared text laid out once, each with its start in the text's rect.
void layOutLines(QList<QStaticText>& glyphs, QList<qreal>& offsets, const QStringList& lines, const QFont& font,
                 qreal width, BoardColumnAlign align)
{
    for (const QString& line : lines) {
        QStaticText st(line);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        // Prepared with the font that paintRow later sets on the painter; another font at that
        // point would make Qt lay the text out again.
        st.prepare(QTransform(), font);
        const qreal w = st.size().width();
        qreal x = 0;
        if (align == BoardColumnAlign::Right)
            x = width - w;
        else if (align == BoardColumnAlign::Centre)
            x = (width - w) / 2;
        glyphs << st;
        offsets << x;
    }
}

Qt::Alignment horizontalFlag(BoardColumnAlign a)
{
    switch (a) {
    case BoardColumnAlign::Left: return Qt::AlignLeft;
    case BoardColumnAlign::Centre: return Qt::AlignHCenter;
    case BoardColumnAlign::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

QColor rowHoverColor(bool dark)
{
    // The alphas come to 10 of 255 in dark mode and 6 of 255 in light mode.
    return dark ? QColor(255, 255, 255, qRound(255 * 0.04)) : QColor(0, 0, 0, qRound(255 * 0.025));
}

QColor rowSelectColor(bool dark)
{
    return withOpacity(themeAccentColor(dark), dark ? 0.12 : 0.08);
}

QColor mixRowColor(const QColor& a, const QColor& b, double t)
{
    // Each channel and the alpha move in a straight line from a (t = 0) to b (t = 1). Starting
    // from transparent black, the half-way step towards a faint white is a grey with half of its
    // alpha.
    const auto m = [t](double x, double y) { return x + (y - x) * t; };
    QColor c;
    c.setRgbF(float(m(a.redF(), b.redF())), float(m(a.greenF(), b.greenF())), float(m(a.blueF(), b.blueF())),
              float(m(a.alphaF(), b.alphaF())));
    return c;
}

} // namespace

QList<QRectF> boardColumnRects(const QRectF& row, const QList<BoardTableColumn>& columns)
{
    QList<QRectF> out;
    // A negative flex counts as 0. With a total of 0 there is nothing to share out, and the early
    // return also keeps the division below from a zero divisor.
    int total = 0;
    for (const BoardTableColumn& c : columns)
        total += std::max(0, c.flex);
    if (columns.isEmpty() || total <= 0)
        return out;
    const qreal left = row.left() + kRowPadLeft;
    const qreal width = std::max<qreal>(0, row.width() - kRowPadLeft - kRowPadRight);
    qreal x = left;
    for (int i = 0; i < columns.size(); ++i) {
        const qreal w = width * std::max(0, columns[i].flex) / total;
        // Neighbours give up half the gap each, while the outer edges stay whole. A row 423 wide
        // leaves 400 inside the padding; flex 1 and 3 take 100 and 300 of it, which gives boxes
        // from 13 to 109.5 and from 116.5 to 413.
        const qreal l = x + (i > 0 ? kCellGap / 2 : 0);
        const qreal r = x + w - (i + 1 < columns.size() ? kCellGap / 2 : 0);
        out << QRectF(l, row.top(), std::max<qreal>(0, r - l), row.height());
        x += w;
    }
    return out;
}

BoardRowsView::BoardRowsView(BoardViewState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on the width, because detail blocks and the footer may wrap; this makes
    // layouts ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_fade = new QTimer(this);
    m_fade->setInterval(16);
    connect(m_fade, &QTimer::timeout, this, &BoardRowsView::fadeStep);
    if (m_state) {
        // Hover leaves the cached cells as they are; only the fade level of the row changes.
        connect(m_state, &BoardViewState::hoverChanged, this, [this](const QString& before, const QString& now) {
            setFadeTarget(m_hoverTarget, before, now);
        });
        connect(m_state, &BoardViewState::selectionChanged, this, [this](const QString& before, const QString& now) {
            // The name of a selected row is drawn bolder and in the accent.
            invalidate(before);
            invalidate(now);
            setFadeTarget(m_selectTarget, before, now);
        });
        connect(m_state, &BoardViewState::expandedChanged, this, [this](const QString& code) {
            // A code without a row here changes nothing in this table, so no relayout is needed.
            if (!m_byCode.contains(code))
                return;
            // The direction of the arrow is part of the cached cell, so the cell has to be made
            // again.
            invalidate(code);
            relayout();
        });
        // A row already hovered or selected when the view is made starts at full strength: level
        // and target are both 1, so no fade runs for it.
        if (m_state->hoveredCode())
            m_hoverLevel[*m_state->hoveredCode()] = m_hoverTarget[*m_state->hoveredCode()] = 1;
        if (m_state->selectedCode())
            m_selectLevel[*m_state->selectedCode()] = m_selectTarget[*m_state->selectedCode()] = 1;
    }
    // The tip belongs to the text of a cell, not to the whole cell: the pointer has to be inside
    // the text's rect, widened to whole pixels.
    DelayedToolTip::installForAreas(this, [this](const QPoint& pos) -> std::optional<DelayedToolTip::Area> {
        const int entry = entryAt(pos);
        if (entry < 0)
            return std::nullopt;
        const QList<BoardCell> shown = cells(entry);
        for (int c = 0; c < shown.size(); ++c) {
            if (shown[c].tooltip.isEmpty())
                continue;
            const QRect r = cellTextRect(entry, c).toAlignedRect();
            if (r.contains(pos))
                return DelayedToolTip::Area{r, shown[c].tooltip, kTipWaitMs};
        }
        return std::nullopt;
    });
    RefreshHub::instance().add(this, this);
}

BoardRowsView::~BoardRowsView() = default;

// The blocks are taken out of m_details before they are deleted, so anything that runs during
// their destruction finds the map empty. The cache and the code index are keyed to the old rows
// and are emptied before the new rows come in.
void BoardRowsView::setRows(BoardRows rows)
{
    // The old rows' blocks go first: their going may still ask about the old rows.
    qDeleteAll(std::exchange(m_details, {}));
    m_cache.clear();
    m_byCode.clear();
    m_rows = std::move(rows);
    // One code may stand in several rows, so each code keeps a list of entries.
    for (int i = 0; i < m_rows.count; ++i)
        m_byCode[codeOf(i)].append(i);
    // A press that began on the old rows must not end as a tap on the new row with the same index.
    m_pressed = -1;
    relayout();
}

void BoardRowsView::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    m_cache.clear(); // the cells know which half they stand in
    relayout();
}

void BoardRowsView::setFooter(QWidget* footer)
{
    if (m_footer == footer)
        return;
    // The view owns its footer: a new one replaces and deletes the old one, and null just removes
    // it.
    delete m_footer;
    m_footer = footer;
    if (m_footer) {
        m_footer->setParent(this);
        // The filter lets the view hear when the pointer enters the footer and when the footer's
        // layout changes.
        m_footer->installEventFilter(this);
        m_footer->show();
    }
    relayout();
}

QString BoardRowsView::codeOf(int entry) const
{
    // Outside the rows, or without codeAt, the answer is the empty string, which the cache and
    // fade functions skip.
    return m_rows.codeAt && entry >= 0 && entry < m_rows.count ? m_rows.codeAt(entry) : QString();
}

int BoardRowsView::rowHeight() const
{
    // Rows grow with the text scale but shrink no further than 0.9 of the base height, so a scale
    // of 0.8 gives the same height as 0.9.
    return qRound(kRowHeight * std::max(0.9, ThemeTokens::current().textScale));
}

int BoardRowsView::halfWidth(int width) const
{
    // With an odd width the right half gets the spare pixel, since callers take it as the width
    // minus this one: 641 splits into 320 and 321.
    return width / 2;
}

int BoardRowsView::detailHeight(int entry, int width) const
{
    QWidget* d = m_details.value(entry);
    if (!d)
        return 0;
    // In a wide table a block is only as wide as the half its row stands in. The width is a
    // parameter because heightForWidth asks about widths the view does not have yet.
    const int w = !m_wide ? width : (isLeftHalf(entry) ? halfWidth(width) : width - halfWidth(width));
    return d->hasHeightForWidth() ? d->heightForWidth(w) : d->sizeHint().height();
}

BoardRowsView::Layout BoardRowsView::computeLayout(int width, bool wide) const
{
    // Works on a local result and leaves m_layout alone, so the size queries can try a width
    // without moving anything on screen.
    Layout l;
    const QList<BoardTableItem> items = boardTableItems(m_rows.count, wide);
    const int rh = rowHeight();
    int y = 0;
    l.tops.reserve(items.size());
    l.heights.reserve(items.size());
    for (const BoardTableItem& item : items) {
        // Both halves of a pair get the height of the taller one: rows of 40 with blocks of 0 and
        // 120 under them make an item of 160.
        int h = rh + detailHeight(item.left, width);
        if (item.right >= 0)
            h = std::max(h, rh + detailHeight(item.right, width));
        l.tops << y;
        l.heights << h;
        y += h;
    }
    l.footerTop = y;
    if (m_footer)
        l.footerHeight = m_footer->hasHeightForWidth() ? m_footer->heightForWidth(width) : m_footer->sizeHint().height();
    l.total = y + l.footerHeight;
    return l;
}

void BoardRowsView::syncDetails()
{
    // Blocks of rows that are no longer open go; open rows get theirs.
    for (auto it = m_details.begin(); it != m_details.end();) {
        // Without a state nothing counts as open, so the remaining blocks go.
        if (!m_state || !m_state->isExpanded(codeOf(it.key()))) {
            delete it.value();
            it = m_details.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_state || !m_rows.detailAt)
        return;
    for (const QString& code : m_state->expandedCodes()) {
        for (int entry : entriesOf(code)) {
            // A block that is already there is kept, so a relayout does not reset what the user
            // did inside it.
            if (m_details.contains(entry))
                continue;
            QWidget* d = m_rows.detailAt(entry);
            // A row may have no block to show; as nothing is stored for it, detailAt is asked
            // again at the next sync.
            if (!d)
                continue;
            // The view becomes the block's parent. setParent hides a widget, so show() has to
            // follow.
            d->setParent(this);
            d->installEventFilter(this);
            d->show();
            m_details.insert(entry, d);
        }
    }
}

void BoardRowsView::relayout()
{
    // The order matters: the heights depend on which blocks exist, and detailRect and footerRect
    // read the layout stored just below. updateGeometry then tells the surrounding layout that the
    // height may have changed.
    syncDetails();
    m_items = boardTableItems(m_rows.count, m_wide);
    m_layout = computeLayout(width(), m_wide);
    for (auto it = m_details.cbegin(); it != m_details.cend(); ++it)
        it.value()->setGeometry(detailRect(it.key()));
    if (m_footer)
        m_footer->setGeometry(footerRect());
    updateGeometry();
    update();
}

QRect BoardRowsView::itemRect(int item) const
{
    if (item < 0 || item >= m_layout.tops.size())
        return {};
    return QRect(0, m_layout.tops[item], width(), m_layout.heights[item]);
}

QRect BoardRowsView::rowRect(int entry) const
{
    if (entry < 0 || entry >= m_rows.count)
        return {};
    const QRect item = itemRect(itemOf(entry));
    if (item.isEmpty())
        return {};
    const int half = halfWidth(width());
    if (!m_wide)
        return QRect(0, item.top(), width(), rowHeight());
    // This is the line of the row alone, without its block; both rows of a pair share the same
    // top.
    return isLeftHalf(entry) ? QRect(0, item.top(), half, rowHeight()) : QRect(half, item.top(), width() - half, rowHeight());
}

QRect BoardRowsView::detailRect(int entry) const
{
    const QRect row = rowRect(entry);
    if (row.isEmpty() || !m_details.contains(entry))
        return {};
    // QRect::bottom() is the last pixel row inside the rect, so the block starts one below it.
    return QRect(row.left(), row.bottom() + 1, row.width(), detailHeight(entry, width()));
}

QRect BoardRowsView::footerRect() const
{
    return m_footer ? QRect(0, m_layout.footerTop, width(), m_layout.footerHeight) : QRect();
}

QRect BoardRowsView::emptyCellRect() const
{
    // Only a wide table whose last item has no right entry has a free half.
    if (!m_wide || m_items.isEmpty() || m_items.last().right >= 0)
        return {};
    const QRect item = itemRect(int(m_items.size()) - 1);
    const int half = halfWidth(width());
    return QRect(half, item.top(), width() - half, item.height());
}

int BoardRowsView::entryAt(const QPoint& pos) const
{
    // Finds the first item that starts below the point and steps back one: with tops 0, 40 and
    // 200, y = 50 gives item 1. The rowRect test afterwards turns away points in a detail block or
    // the footer, which give -1.
    const auto it = std::upper_bound(m_layout.tops.cbegin(), m_layout.tops.cend(), pos.y());
    const int item = int(it - m_layout.tops.cbegin()) - 1;
    if (item < 0 || item >= m_items.size())
        return -1;
    const BoardTableItem& slot = m_items[item];
    for (int entry : {slot.left, slot.right})
        if (entry >= 0 && rowRect(entry).contains(pos))
            return entry;
    return -1;
}

BoardRowsView::RowCache& BoardRowsView::cacheFor(int entry) const
{
    // Fills only the cells; prepare adds the geometry once a row width is known. The reference
    // points into m_cache, so it must not be used after that entry is removed.
    auto it = m_cache.find(entry);
    if (it == m_cache.end()) {
        RowCache c;
        if (m_rows.cellsAt)
            c.cells = m_rows.cellsAt(entry, isLeftHalf(entry));
        it = m_cache.insert(entry, std::move(c));
    }
    return *it;
}

QList<BoardCell> BoardRowsView::cells(int entry) const
{
    if (entry < 0 || entry >= m_rows.count)
        return {};
    // Returns the list by value, so a caller can go on reading it while a callback replaces the
    // rows.
    return cacheFor(entry).cells;
}

void BoardRowsView::prepare(RowCache& cache, const QRectF& row) const
{
    // Only the width is compared. A change of font or text scale therefore has to drop the cache,
    // as refresh() does.
    if (cache.width == int(row.width()))
        return;
    cache.width = int(row.width());
    cache.geometry.clear();
    // Geometry in the row's own coordinates; painting translates it.
    const QRectF local(0, 0, row.width(), row.height());
    const QList<QRectF> columns = boardColumnRects(local, m_rows.columns);
    for (int c = 0; c < cache.cells.size(); ++c) {
        CellGeometry g;
        const BoardCell& cell = cache.cells[c];
        // A cell beyond the last column still gets an empty geometry, so cells and geometries keep
        // the same index.
        if (c >= columns.size()) {
            cache.geometry << g;
            continue;
        }
        const QRectF box = columns[c];
        qreal x = box.left();
        if (cell.lead) {
            // Leads (the ranks) take the width of the longest in the list, so the names line up.
            const QFontMetricsF fm(cell.lead->font);
            // With 120 rows the measure is "000", so rank 7 takes the room of three digits.
            const QString widest(QString::number(std::max(1, m_rows.count)).size(), QLatin1Char('0'));
            const qreal w = std::max(fm.horizontalAdvance(cell.lead->text), fm.horizontalAdvance(widest));
            PreparedText t;
            // Style -1 marks the lead; the other texts carry the index of their line, by which
            // paintRow finds font and colour.
            t.style = -1;
            t.lineHeight = fm.height();
            t.rect = QRectF(x, box.center().y() - fm.height() / 2, w + 1, fm.height());
            t.lines = {cell.lead->text};
            layOutLines(t.glyphs, t.offsets, t.lines, cell.lead->font, t.rect.width(), BoardColumnAlign::Left);
            g.texts << t;
            x += w + kLeadGap;
        }
        // toggleOpen is an optional: holding a value means that the cell has an arrow, and the
        // value tells which way it points. Its room is set aside first, so long text is cut before
        // it reaches the arrow.
        const qreal reserve = cell.toggleOpen ? kToggleSize + kToggleGap : 0;
        const qreal avail = std::max<qreal>(0, box.right() - x - reserve);
        // Each line's shown text and its width.
        QList<QStringList> shown;
        QList<qreal> widths;
        qreal blockWidth = 0;
        qreal blockHeight = 0;
        // This pass measures the lines and the next one places them, because the position of a
        // line depends on the width and height of the whole block.
        for (int i = 0; i < cell.lines.size(); ++i) {
            const BoardCellText& line = cell.lines[i];
            const QFontMetricsF fm(line.font);
            const qreal pad = line.chip.isValid() ? 2 * kChipPadX : 0;
            const QStringList parts = wrapRowText(line.text, line.font, std::max<qreal>(0, avail - pad), line.maxLines);
            qreal w = 0;
            for (const QString& part : parts)
                w = std::max(w, fm.horizontalAdvance(part));
            // The chip's padding is part of the line: with 100 available, the text of a chip is
            // cut at 88 and the chip is at most 100 wide.
            w = std::min(w + pad, avail);
            shown << parts;
            widths << w;
            blockWidth = std::max(blockWidth, w);
            blockHeight += fm.height() * parts.size() + (line.chip.isValid() ? 2 * kChipPadY : 0);
            if (i > 0)
                blockHeight += kLineGap;
        }
        qreal top = box.center().y() - blockHeight / 2;
        qreal left = x;
        if (cell.align == BoardColumnAlign::Right)
            left = box.right() - reserve - blockWidth;
        else if (cell.align == BoardColumnAlign::Centre)
            left = x + (box.right() - x - reserve - blockWidth) / 2;
        QRectF textRect;
        for (int i = 0; i < cell.lines.size(); ++i) {
            const BoardCellText& line = cell.lines[i];
            const QFontMetricsF fm(line.font);
            const qreal chipPad = line.chip.isValid() ? kChipPadY : 0;
            const qreal h = fm.height() * shown[i].size() + 2 * chipPad;
            // A line stands in the block as the cell aligns it.
            qreal lx = left;
            if (cell.align == BoardColumnAlign::Right)
                lx = left + blockWidth - widths[i];
            else if (cell.align == BoardColumnAlign::Centre)
                lx = left + (blockWidth - widths[i]) / 2;
            const QRectF lineBox(lx, top, widths[i], h);
            PreparedText t;
            t.style = i;
            t.lineHeight = fm.height();
            t.lines = shown[i];
            // The chip fills the whole line box, and its text stands 6 in from the sides and 2
            // from top and bottom.
            t.rect = line.chip.isValid() ? lineBox.adjusted(kChipPadX, chipPad, -kChipPadX, -chipPad) : lineBox;
            layOutLines(t.glyphs, t.offsets, t.lines, line.font, t.rect.width(), cell.align);
            g.texts << t;
            // One entry for each line, null when it has no chip, so the index in chips is also the
            // index in cell.lines.
            g.chips << (line.chip.isValid() ? lineBox : QRectF());
            textRect = textRect.isNull() ? lineBox : textRect.united(lineBox);
            top += h + kLineGap;
        }
        g.textRect = textRect;
        if (cell.toggleOpen) {
            // The arrow closes the cell (the text takes the rest), so arrows line up down the table.
            const qreal tx = cell.align == BoardColumnAlign::Left ? box.right() - kToggleSize
                                                                  : (textRect.isNull() ? left : textRect.right()) + kToggleGap;
            g.toggle = QRectF(tx, box.center().y() - kToggleSize / 2.0, kToggleSize, kToggleSize);
        }
        cache.geometry << g;
    }
}

QRectF BoardRowsView::cellTextRect(int entry, int cell) const
{
    const QRect row = rowRect(entry);
    if (row.isEmpty())
        return {};
    RowCache& c = cacheFor(entry);
    // The row may not have been painted yet, so the geometry is made here if need be and then
    // moved from the row's own coordinates to the widget's.
    prepare(c, row);
    if (cell < 0 || cell >= c.geometry.size())
        return {};
    return c.geometry[cell].textRect.translated(row.topLeft());
}

QRectF BoardRowsView::toggleRect(int entry, int cell) const
{
    const QRect row = rowRect(entry);
    if (row.isEmpty())
        return {};
    RowCache& c = cacheFor(entry);
    prepare(c, row);
    if (cell < 0 || cell >= c.geometry.size())
        return {};
    // A cell without an arrow gives a rect of no size, which contains no point, so a hit test on
    // it fails.
    return c.geometry[cell].toggle.translated(row.topLeft());
}

QColor BoardRowsView::rowBackground(int entry) const
{
    const bool dark = ThemeTokens::current().dark;
    const QString code = codeOf(entry);
    const double h = level(m_hoverLevel, code);
    const double s = level(m_selectLevel, code);
    const QColor none(0, 0, 0, 0);
    const QColor hovered = mixRowColor(none, rowHoverColor(dark), h);
    // Selection is mixed over the hover: at level 1 it replaces the hover colour entirely, and in
    // between both show.
    return mixRowColor(hovered, rowSelectColor(dark), s);
}

double BoardRowsView::barOpacity(int entry) const
{
    return level(m_selectLevel, codeOf(entry));
}

void BoardRowsView::paintRow(QPainter& p, int entry, const QRect& rect)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor bg = rowBackground(entry);
    if (bg.alpha() > 0)
        p.fillRect(rect, bg);
    const double bar = barOpacity(entry);
    if (bar > 0)
        p.fillRect(QRectF(rect.left(), rect.top(), kBarWidth, rect.height()), withOpacity(themeAccentColor(t.dark), bar));
    // The line begins 0.2 into the last pixel row and is 0.8 high, so it ends exactly at the lower
    // edge of the row.
    p.fillRect(QRectF(rect.left(), rect.bottom() + 0.2, rect.width(), 0.8), borderColor(t.dark));

    RowCache& cache = cacheFor(entry);
    prepare(cache, rect);
    p.save();
    // The cached geometry starts at the row's corner, which lets it stay valid when the row moves
    // up or down.
    p.translate(rect.topLeft());
    for (int c = 0; c < cache.cells.size() && c < cache.geometry.size(); ++c) {
        const BoardCell& cell = cache.cells[c];
        const CellGeometry& g = cache.geometry[c];
        for (int i = 0; i < g.chips.size(); ++i) {
            if (g.chips[i].isNull())
                continue;
            p.setPen(Qt::NoPen);
            p.setBrush(cell.lines[i].chip);
            p.drawRoundedRect(g.chips[i], 4, 4);
        }
        for (const PreparedText& text : g.texts) {
            // Style -1 is given only to cells that have a lead, so the dereference has a value.
            const BoardCellText& style = text.style < 0 ? *cell.lead : cell.lines[text.style];
            p.setFont(style.font);
            p.setPen(style.color);
            const int flags = int(horizontalFlag(text.style < 0 ? BoardColumnAlign::Left : cell.align)) | Qt::AlignTop;
            // The mode is read at each paint, and the lines are kept as strings beside the glyphs,
            // so the cached geometry serves both ways of drawing.
            const bool masked = style.privacy && UserData::complianceMode;
            qreal y = text.rect.top();
            for (int l = 0; l < text.lines.size(); ++l) {
                if (masked)
                    drawPrivacyText(p, QRectF(text.rect.left(), y, text.rect.width(), text.lineHeight), flags, text.lines[l]);
                else
                    p.drawStaticText(QPointF(text.rect.left() + text.offsets[l], y), text.glyphs[l]);
                y += text.lineHeight;
            }
        }
        if (cell.toggleOpen && !g.toggle.isNull()) {
            const QColor ink = cell.toggleColor.isValid() ? cell.toggleColor : t.textMuted;
            paintMaterialIcon(p, g.toggle, *cell.toggleOpen ? MaterialIconName("keyboard_arrow_up") : MaterialIconName("keyboard_arrow_down"),
                              ink);
        }
    }
    p.restore();
}

void BoardRowsView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    if (m_clip) {
        const QPainterPath clip = m_clip();
        // The path clip is set only when the dirty area reaches beyond it, which spares repaints
        // that lie wholly inside.
        if (!clip.contains(QRectF(dirty)))
            p.setClipPath(clip);
    }
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens& t = ThemeTokens::current();
    const QColor hairline = borderColor(t.dark);
    // Starts at the item that holds the top of the dirty area, found as in entryAt; the loop ends
    // at the first item below that area.
    const auto first = std::upper_bound(m_layout.tops.cbegin(), m_layout.tops.cend(), dirty.top());
    int item = std::max(0, int(first - m_layout.tops.cbegin()) - 1);
    const int half = halfWidth(width());
    for (; item < m_items.size() && m_layout.tops[item] <= dirty.bottom(); ++item) {
        const BoardTableItem& slot = m_items[item];
        const QRect box = itemRect(item);
        for (int entry : {slot.left, slot.right}) {
            if (entry < 0)
                continue;
            const QRect row = rowRect(entry);
            if (row.intersects(dirty))
                paintRow(p, entry, row);
            // A half shorter than its pair closes at the pair's foot.
            const QRect block = detailRect(entry);
            const int end = block.isEmpty() ? row.bottom() : block.bottom();
            if (end < box.bottom())
                p.fillRect(QRectF(row.left(), box.bottom() + 0.2, row.width(), 0.8), hairline);
        }
        if (m_wide) {
            // The free half has no row to draw a closing line, so it gets one here.
            if (slot.right < 0)
                p.fillRect(QRectF(half, box.bottom() + 0.2, width() - half, 0.8), hairline);
            // The divider runs the full height of the item, detail blocks included, and ends where
            // the right half begins.
            p.fillRect(QRectF(half - 0.8, box.top(), 0.8, box.height()), hairline);
        }
    }
}

void BoardRowsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Blocks and the footer may wrap differently at the new width, so the tops have to be computed
    // again.
    relayout();
}

void BoardRowsView::setPointerEntry(int entry)
{
    // Without a state only the cursor shape follows the pointer. A negative entry clears the
    // hover.
    setCursor(entry >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_state)
        return;
    if (entry < 0)
        m_state->setHoveredCode(std::nullopt);
    else
        m_state->setHoveredCode(codeOf(entry));
}

void BoardRowsView::mouseMoveEvent(QMouseEvent* event)
{
    setPointerEntry(entryAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void BoardRowsView::leaveEvent(QEvent* event)
{
    setPointerEntry(-1);
    QWidget::leaveEvent(event);
}

void BoardRowsView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press is remembered; another button sets -1, so its release cannot count as a
    // tap.
    m_pressed = event->button() == Qt::LeftButton ? entryAt(event->position().toPoint()) : -1;
    if (event->button() == Qt::RightButton) {
        const int entry = entryAt(event->position().toPoint());
        if (entry >= 0 && m_rows.onMenu)
            m_rows.onMenu(entry, event->globalPosition().toPoint());
        // Accepting the event keeps the right press from going on to the parent widget.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void BoardRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is cleared before anything else, so one press gives at most one tap, and only when
    // the release comes over the same row.
    const int pressed = std::exchange(m_pressed, -1);
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || pressed < 0 || entryAt(pos) != pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QList<BoardCell> shown = cells(pressed);
    for (int c = 0; c < shown.size(); ++c) {
        // The arrow and tappable text go before the row itself. A hit on the arrow ends the
        // handling even when no onToggle is set, so it does not fall through to onTap.
        if (shown[c].toggleOpen && toggleRect(pressed, c).contains(pos)) {
            if (m_rows.onToggle)
                m_rows.onToggle(pressed);
            return;
        }
        if (shown[c].onTextTap && cellTextRect(pressed, c).contains(pos)) {
            // Copied: the tap may change the rows it came from.
            const auto tap = shown[c].onTextTap;
            tap();
            return;
        }
    }
    if (m_rows.onTap)
        m_rows.onTap(pressed);
}

bool BoardRowsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && watched->parent() == this) {
        // Moving from the view onto one of its children brings the view no leave event, so the
        // hover is cleared here.
        if (event->type() == QEvent::Enter)
            setPointerEntry(-1);
        else if (event->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, [this] { relayout(); });
    }
    return QWidget::eventFilter(watched, event);
}

void BoardRowsView::invalidate(const QString& code)
{
    if (code.isEmpty())
        return;
    // The dropped cells are made again at the next paint or hit test; a repaint is not requested
    // here.
    for (int entry : entriesOf(code))
        m_cache.remove(entry);
}

void BoardRowsView::repaintCode(const QString& code)
{
    if (code.isEmpty())
        return;
    // Covers the row lines only, since the fades do not show in the detail blocks.
    for (int entry : entriesOf(code))
        update(rowRect(entry));
}

void BoardRowsView::setFadeTarget(QHash<QString, double>& targets, const QString& before, const QString& now)
{
    // The old code fades out while the new one fades in; either may be empty when there was or is
    // no such row.
    if (!before.isEmpty())
        targets[before] = 0;
    if (!now.isEmpty())
        targets[now] = 1;
    if (!isVisible()) {
        // Nothing to watch: the fade ends at once.
        QHash<QString, double>& levels = &targets == &m_hoverTarget ? m_hoverLevel : m_selectLevel;
        for (auto it = targets.cbegin(); it != targets.cend(); ++it)
            levels[it.key()] = it.value();
        repaintCode(before);
        repaintCode(now);
        return;
    }
    // The start time is taken only when no fade is running. A running one keeps its own, so the
    // levels under way do not lose the time since the last step.
    if (!m_fade->isActive()) {
        m_lastFadeMs = rowsFadeClock().elapsed();
        m_fade->start();
    }
    // The first frame of the fade comes with the change.
    fadeStep();
    repaintCode(before);
    repaintCode(now);
}

void BoardRowsView::fadeStep()
{
    const qint64 now = rowsFadeClock().elapsed();
    // The step follows the time passed, not the number of ticks, so a late timer does not stretch
    // the fade. A quarter of kFadeMs moves a level by 0.25.
    const double step = std::max<qint64>(now - m_lastFadeMs, 0) / double(kFadeMs);
    m_lastFadeMs = now;
    bool running = false;
    for (auto pair : {std::pair{&m_hoverLevel, &m_hoverTarget}, std::pair{&m_selectLevel, &m_selectTarget}}) {
        QHash<QString, double>& levels = *pair.first;
        QHash<QString, double>& targets = *pair.second;
        for (auto it = targets.begin(); it != targets.end();) {
            double& lv = levels[it.key()];
            const double target = it.value();
            const double before = lv;
            // Moves towards the target and stops at it: a level of 0.9 with a step of 0.25 ends at
            // 1, not 1.15.
            lv = target > lv ? std::min(target, lv + step) : std::max(target, lv - step);
            if (lv != before)
                repaintCode(it.key());
            // A code that has faded out leaves both maps, so they do not grow with each row the
            // pointer passes. lv refers to the removed entry, and the continue keeps it from being
            // read again.
            if (lv == target && target == 0) {
                levels.remove(it.key());
                it = targets.erase(it);
                continue;
            }
            running = running || lv != target;
            ++it;
        }
    }
    // Levels that rest at 1 stay in the maps but do not keep the timer going.
    if (!running)
        m_fade->stop();
}

void BoardRowsView::refresh()
{
    // Cells carry their fonts and colours, so they are asked for again; open detail blocks stay as
    // they are.
    m_cache.clear();
    relayout();
}

QSize BoardRowsView::sizeHint() const
{
    // The height is the one for the present width; a layout that honours height-for-width asks
    // heightForWidth instead.
    return QSize(640, computeLayout(width(), m_wide).total);
}

int BoardRowsView::heightForWidth(int width) const
{
    return computeLayout(width, m_wide).total;
}

} // namespace tavo
