#pragma once
// The header band of a board table: one title per column at the column's share, a help mark after
// a title with a formula (the formula shows as written while the pointer rests on them); two
// halves with a short rule between in the wide layout.
#include "base/refresh_hub.h"
#include "market/boards/board_table_column.h"

#include <QList>
#include <QWidget>

namespace tavo {

class BoardTableHeader : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    static constexpr int kHelpSize = 10;
    static constexpr int kTipWaitMs = 300;

    explicit BoardTableHeader(QWidget* parent = nullptr);

    void setColumns(const QList<BoardTableColumn>& columns);
    const QList<BoardTableColumn>& columns() const { return m_columns; }
    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    // The band's top corners follow a card of this radius; 0: square.
    void setCornerRadius(qreal radius);

    // Where a column's title and its help mark stand (the left half in the wide layout).
    QRectF titleRect(int column, bool rightHalf = false) const;
    // The title and help mark together: where the formula shows.
    QRectF tooltipRect(int column, bool rightHalf = false) const;

    void refresh() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF halfRect(bool right) const;

    QList<BoardTableColumn> m_columns;
    bool m_wide = false;
    qreal m_radius = 0;
};

} // namespace tavo
