#pragma once
// The rows of a board table, painted by one view: one column of rows, or pairs of rows side by
// side, each row a frame around the board's cells (hover and selection with a left bar, a hairline
// below), an open row followed by its detail block, and optionally a footer as the last item.
// Rows are made when they first come into view; a hover change repaints the two rows concerned.
// The board describes its cells as values; the view lays them out and paints them.
#include "base/refresh_hub.h"
#include "market/boards/board_table_column.h"
#include "market/boards/board_table_layout.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStaticText>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

namespace tavo {

class BoardViewState;

// One text of a cell.
struct BoardCellText {
    QString text;
    QFont font;
    QColor color;
    int maxLines = 1;     // cut with an ellipsis at the end of the last line
    bool privacy = false; // blurred while compliance masking is on
    QColor chip;          // a box (radius 4) behind the text; none when invalid
};

inline BoardCellText boardText(const QString& text, const QFont& font, const QColor& color, int maxLines = 1,
                               bool privacy = false, const QColor& chip = {})
{
    BoardCellText t;
    t.text = text;
    t.font = font;
    t.color = color;
    t.maxLines = maxLines;
    t.privacy = privacy;
    t.chip = chip;
    return t;
}

// One cell of a row: an optional lead (the rank), then lines stacked and centred vertically.
struct BoardCell {
    std::optional<BoardCellText> lead; // 8 px before the lines
    QList<BoardCellText> lines;
    BoardColumnAlign align = BoardColumnAlign::Left;
    QString tooltip;                    // while the pointer rests on the lines
    std::function<void()> onTextTap;    // a tap on the lines runs this in place of the row's tap
    std::optional<bool> toggleOpen;     // an arrow after the lines, pointing up while open
    QColor toggleColor;
};

// What the view shows, in display order.
struct BoardRows {
    QList<BoardTableColumn> columns;
    int count = 0;
    std::function<QString(int index)> codeAt;
    // The cells of entry index; leftHalf: it stands in the left half of a pair.
    std::function<QList<BoardCell>(int index, bool leftHalf)> cellsAt;
    // The block under the row while its code is open (owned by the view from then on); none: no block.
    std::function<QWidget*(int index)> detailAt;
    std::function<void(int index)> onTap;
    std::function<void(int index, const QPoint& globalPos)> onMenu;
    std::function<void(int index)> onToggle;
};

// The column cells of a row: each column's flex share of the row less its padding.
QList<QRectF> boardColumnRects(const QRectF& row, const QList<BoardTableColumn>& columns);

class BoardRowsView : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kFadeMs = 140;
    static constexpr int kToggleSize = 18;
    static constexpr int kTipWaitMs = 400;

    explicit BoardRowsView(BoardViewState* state, QWidget* parent = nullptr);
    ~BoardRowsView() override;

    void setRows(BoardRows rows);
    const BoardRows& rows() const { return m_rows; }
    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    // The last item of the list (taken over by the view); none by default.
    void setFooter(QWidget* footer);
    QWidget* footer() const { return m_footer; }

    // The layout as it stands.
    const QList<BoardTableItem>& items() const { return m_items; }
    QRect itemRect(int item) const;
    // The row frame of an entry, without its block; empty for an unknown entry.
    QRect rowRect(int entry) const;
    QRect detailRect(int entry) const;
    QRect footerRect() const;
    // The empty right half of an odd last pair; empty when there is none.
    QRect emptyCellRect() const;
    int entryAt(const QPoint& pos) const; // -1 when no row is there
    int rank(int entry) const { return entry + 1; }
    QWidget* detailWidget(int entry) const { return m_details.value(entry); }
    // Where a cell's lines and toggle are painted in its row.
    QRectF cellTextRect(int entry, int cell) const;
    QRectF toggleRect(int entry, int cell) const;
    // The cells of an entry as the view paints them now (made when asked for).
    QList<BoardCell> cells(int entry) const;
    // How many rows have been made since the last change of the rows.
    int builtRowCount() const { return int(m_cache.size()); }
    // The frame's background and bar as painted now (the fades included).
    QColor rowBackground(int entry) const;
    double barOpacity(int entry) const;

    void refresh() override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The card around the view clips its rounded corners; in this view's coordinates.
    void setClipPath(std::function<QPainterPath()> clip) { m_clip = std::move(clip); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PreparedText {
        QRectF rect;
        QStringList lines; // as shown, each line one rect height apart
        QList<QStaticText> glyphs; // the lines laid out once, drawn as they are on every paint
        QList<qreal> offsets;      // each line's start in the rect as the cell aligns it
        qreal lineHeight = 0;
        int style = 0;     // index into the cell's texts: -1 the lead, else the line
    };
    struct CellGeometry {
        QRectF textRect;
        QRectF toggle;
        QList<PreparedText> texts;
        QList<QRectF> chips; // per line; empty rects for none
    };
    struct RowCache {
        QList<BoardCell> cells;
        int width = -1; // the geometry is for rows this wide
        QList<CellGeometry> geometry;
    };
    struct Layout {
        QList<int> tops; // per item
        QList<int> heights;
        int footerTop = 0;
        int footerHeight = 0;
        int total = 0;
    };

    Layout computeLayout(int width, bool wide) const;
    void relayout();
    int rowHeight() const;
    int halfWidth(int width) const;
    bool isLeftHalf(int entry) const { return m_wide && entry % 2 == 0; }
    int itemOf(int entry) const { return m_wide ? entry / 2 : entry; }
    int detailHeight(int entry, int width) const;
    void syncDetails();
    RowCache& cacheFor(int entry) const;
    void prepare(RowCache& cache, const QRectF& row) const;
    void invalidate(const QString& code);
    void repaintCode(const QString& code);
    QList<int> entriesOf(const QString& code) const { return m_byCode.value(code); }
    QString codeOf(int entry) const;
    void paintRow(QPainter& p, int entry, const QRect& rect);
    void setPointerEntry(int entry);
    void fadeStep();
    double level(const QHash<QString, double>& levels, const QString& code) const { return levels.value(code, 0.0); }
    void setFadeTarget(QHash<QString, double>& targets, const QString& before, const QString& now);

    QPointer<BoardViewState> m_state;
    BoardRows m_rows;
    bool m_wide = false;
    QList<BoardTableItem> m_items;
    Layout m_layout;
    QHash<QString, QList<int>> m_byCode;
    mutable QHash<int, RowCache> m_cache;
    QHash<int, QWidget*> m_details;
    QWidget* m_footer = nullptr;
    int m_pressed = -1;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    std::function<QPainterPath()> m_clip;
    // Fades of the hover and the selection: the level as drawn and where it goes, by code.
    QHash<QString, double> m_hoverLevel, m_hoverTarget, m_selectLevel, m_selectTarget;
    QTimer* m_fade = nullptr;
    qint64 m_lastFadeMs = 0;
};

} // namespace tavo
