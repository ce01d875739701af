#pragma once
// The table of a board's member stocks: ten columns (the name column takes what the fixed ones
// leave), rows painted from a model so that only the rows in view are drawn, and the highlighted
// stock (under the pointer or shown in the K-line dialog) fading in over 140 ms. Moving the
// pointer repaints the row it left and the row it reached, nothing else.
#include "market/boards/sector_constituents.h"
#include "market/ui/keyed_row_list.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <array>

class QTimer;

namespace tavo {

// Where a column lies in a row, in the row's coordinates.
struct ConstituentColumnSpan {
    qreal x = 0;
    qreal width = 0;
};
enum ConstituentColumn { RankColumn, CodeColumn, NameColumn, CloseColumn, ChangeColumn, TurnoverColumn, MainNetColumn,
                         MainBuyColumn, MainSellColumn, ActionColumn, ConstituentColumnCount };
// Room at either end of a row.
inline constexpr qreal kConstituentRowPadding = 10;
std::array<ConstituentColumnSpan, ConstituentColumnCount> constituentColumnSpans(qreal rowWidth);
// The column under a point of a row; -1 outside every column.
int constituentColumnAt(qreal x, qreal rowWidth);

// What a row shows besides its stock.
struct ConstituentRowLook {
    int rank = 1;          // position in the visible list, from 1
    qreal highlight = 0;   // 0 (none) .. 1 (the highlighted row)
    bool striped = false;  // the 2nd, 4th, ... row
};
void paintConstituentRow(QPainter& painter, const QRectF& row, const SectorConstituent& stock, const ConstituentRowLook& look);
// The column labels, on the rows' columns.
void paintConstituentHeader(QPainter& painter, const QRectF& box);
// The cell texts that are worked out from the numbers.
QString constituentCloseText(double close);
QString constituentChangeText(double pctChg);
QString constituentTurnoverText(double turnover);

class ConstituentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<SectorConstituent> rows);
    const QList<SectorConstituent>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the name (the bare code when it has none); user role: the bare code.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SectorConstituent> m_rows;
};

class ConstituentTable : public KeyedRowList {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kFadeMs = 140;

    // highlighted: the bare code of the highlighted stock ("" for none); the table sets it on
    // hover and follows its changes.
    ConstituentTable(ValueNotifier<QString>& highlighted, QWidget* parent = nullptr);

    void setRows(const QList<SectorConstituent>& rows);
    const QList<SectorConstituent>& rows() const { return m_model->rows(); }
    // The row of the highlighted code; -1 for none.
    int highlightedRow() const { return markedRow(); }
    qreal highlightOf(int row) const;

Q_SIGNALS:
    // A tap on the code cell (one elsewhere on a row is rowTapped).
    void codeTapped(int row);
    void rowWidthChanged(int width);

protected:
    QString keyOf(int row) const override;
    void paintRow(QPainter& painter, const QRectF& box, int row) const override;
    void markMoved(int from, int to) override;
    void tapped(int row, const QPoint& pressedAt, const QPoint& releasedAt) override;
    bool viewportEvent(QEvent* event) override;

private:
    // A row whose highlight is on its way from one level to another over kFadeMs.
    struct RowFade {
        int row = -1;
        qreal from = 0;
        qreal to = 0;
        qint64 startMs = 0;
    };
    static qreal levelAt(const RowFade& fade, qint64 nowMs);
    void fadeRow(int row, qreal to);
    void nextFrame();

    ConstituentListModel* m_model;
    QList<RowFade> m_fades;  // each fades on its own: a new move never cuts a fade short
    QElapsedTimer m_clock;
    qint64 m_nowMs = 0;      // the time the rows are drawn at
    QTimer* m_frames;        // runs while a fade does
    int m_laidOutWidth = -1;
};

} // namespace tavo
