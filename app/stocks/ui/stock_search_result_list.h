#pragma once
// The result rows of the stock search dialog: 48 px rows painted by one widget (only the rows in
// view), the code, the name, then the ETF badge or the industry; the highlighted row on the
// accent colour at 15 %, thin dividers between rows.
#include "base/refresh_hub.h"
#include "base/stock_code.h"

#include <QList>
#include <QWidget>

namespace tavo {

class StockSearchResultList : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;

    explicit StockSearchResultList(QWidget* parent = nullptr);

    void setResults(const QList<StockCode>& results);
    const QList<StockCode>& results() const { return m_results; }
    void setHighlight(int index);
    int highlight() const { return m_highlight; }
    int rowAt(const QPoint& pos) const;
    QRect rowRect(int index) const;
    // Paints since the last setResults (tests and the benchmark wait for it).
    int paintCount() const { return m_paints; }

    void refresh() override { update(); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void rowClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<StockCode> m_results;
    int m_highlight = -1;
    int m_hover = -1;
    int m_pressed = -1;
    int m_paints = 0;
};

} // namespace tavo
