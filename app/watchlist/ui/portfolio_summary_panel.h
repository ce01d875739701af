#pragma once
// The statistics strip at the top of the simulated tracking page: four cells (positions, average
// return, win rate, open positions), each a title, a large figure and a caption, parted by thin
// lines, and the poster button at the right end, enabled only while the pool has positions.
#include "base/refresh_hub.h"
#include "watchlist/portfolio_summary.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace tavo {

struct PortfolioSummaryCell {
    QString title;   // simplified Chinese, shown through localizeText
    QString value;   // figures with their unit word, the word shown through localizeText
    QString caption; // as value
    QColor color;
    bool tinted = false; // the cell's background takes 8 % of the colour
};

// The cells for a summary; none reads as zeros ("--" for the win rate).
QList<PortfolioSummaryCell> portfolioSummaryCells(const std::optional<PortfolioSummary>& summary);

class PortfolioSummaryPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit PortfolioSummaryPanel(std::function<void()> openPoster, QWidget* parent = nullptr);

    void setSummary(const std::optional<PortfolioSummary>& summary);
    const QList<PortfolioSummaryCell>& cells() const { return m_cells; }
    QPushButton* posterButton() const { return m_poster; }
    // Where each cell is painted.
    QRectF cellRect(int index) const;

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();
    double cellsWidth() const;

    std::optional<PortfolioSummary> m_summary;
    QList<PortfolioSummaryCell> m_cells;
    QPushButton* m_poster = nullptr;
};

} // namespace tavo
