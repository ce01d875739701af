#pragma once
// The review of the simulated tracking pool: a poster of its results (the statistics and the four
// best positions on a dark blue card, gains always red and losses always green) that the user
// saves as a PNG, and a summary text to copy. It reads the summary it is given and changes nothing.
#include "base/refresh_hub.h"
#include "watchlist/portfolio_summary.h"
#include "widgets/ui/barrier_dialog.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QScrollArea;

namespace tavo {

class IconButton;
class ProgressSpinner;

// The poster's own colours, whatever the price-colour setting.
inline constexpr QRgb kPosterGain = 0xFFEF4444;
inline constexpr QRgb kPosterLoss = 0xFF10B981;
inline constexpr QRgb kPosterOpen = 0xFF60A5FA;

// The poster: a card 360 wide, as high as what it holds. Everything on it is painted here.
class TrackingPoster : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr qreal kExportRatio = 3.0;

    explicit TrackingPoster(PortfolioSummary summary, QWidget* parent = nullptr);

    const QList<TrackedPosition>& representatives() const { return m_best; }
    // Where the figure of a statistics cell is drawn (0 win rate, 1 average, 2 open, 3 closed).
    QRectF valueRect(int cell) const;
    // The figure's colour of a cell.
    QColor valueColor(int cell) const;

    void refresh() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int posterHeight() const;
    double footerTextHeight() const;

    PortfolioSummary m_summary;
    QList<TrackedPosition> m_best;
};

// The poster as drawn at kExportRatio (1080 pixels wide), from the widget itself, not from the
// screen: a poster partly outside the window still comes whole.
QImage renderTrackingPoster(QWidget* poster);

class TrackingReviewDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 220;

    TrackingReviewDialog(QWidget* context, PortfolioSummary summary);

    TrackingPoster* poster() const { return m_poster; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* saveButton() const { return m_save; }
    IconButton* closeButton() const { return m_close; }
    bool isExporting() const { return m_exporting; }

    // "复制摘要": the summary text to the clipboard.
    void copySummary();
    // "保存海报": renders, asks where, writes. Ignored while a save runs (its panel included).
    void savePoster();

    void refresh() override;

private:
    void setExporting(bool exporting);
    void exportPoster();

    PortfolioSummary m_summary;
    QPointer<TrackingPoster> m_poster;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    IconButton* m_close = nullptr;
    bool m_exporting = false;
};

// Opens the review over a 65 % black barrier ("PortfolioPosterDismiss"): it fades in and grows
// from 94 % over 220 ms; a tap beside it closes it with a light haptic tap.
TrackingReviewDialog* showTrackingReviewDialog(QWidget* context, const PortfolioSummary& summary);

} // namespace tavo
