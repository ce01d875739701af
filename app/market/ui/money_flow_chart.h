#pragma once
// The intraday money-flow chart of the money-flow tab: the theme lines on a cached layer that
// repaints only when its inputs change, and over it the hover line with a card of the strongest
// inflows and outflows at the pointed minute. A click near a line picks its theme.
#include "base/refresh_hub.h"
#include "charts/ui/series_line_painter.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tavo {

// The pointer's minute and where the pointer stands; both empty while nothing is hovered.
struct MoneyFlowHover {
    std::optional<int> index;
    std::optional<QPointF> position;
    bool operator==(const MoneyFlowHover&) const = default;
};

// One line of the hover card.
struct MoneyFlowCardRow {
    QString name;
    double value = 0;
};

class MoneyFlowChart : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Data {
        std::shared_ptr<const QStringList> times; // compared by identity
        FlowSeriesList inflow;
        FlowSeriesList outflow;
        std::optional<QString> selected;
    };

    static constexpr double kCardWidth = 170;
    static constexpr double kPickDistance = 30;

    explicit MoneyFlowChart(QWidget* parent = nullptr);

    // Called with the theme of the line nearest to a click, or with nothing.
    void setOnSelectTheme(std::function<void(const std::optional<QString>&)> onSelect) { m_onSelect = std::move(onSelect); }
    void setForceCompact(bool compact);
    // New inputs; the series layer is drawn again only when one of them is another object.
    void setData(Data data);
    const Data& data() const { return m_data; }

    bool compact() const { return m_forceCompact || width() < 600; }
    const MoneyFlowHover& hover() const { return m_hover; }
    // The minute under a pointer x over `slots` (240, or n when longer); nothing off the plot.
    static std::optional<int> hoverIndexAt(double x, int count, double width, bool compact);
    // What a click at this point does: nothing (no series or no times, off the plot), or the
    // theme of the nearest line within 30 px (nothing inside: no theme).
    struct Pick {
        bool picks = false;
        std::optional<QString> symbol;
    };
    Pick pickAt(const QPointF& at) const;
    // The hover card's box and rows for the current hover; an empty box while none shows.
    QRectF hoverCardRect() const;
    QList<MoneyFlowCardRow> cardInflowRows() const;
    QList<MoneyFlowCardRow> cardOutflowRows() const;
    // x of the hover line; nothing while none is drawn (also past the 240th minute).
    std::optional<double> hoverLineX() const;
    // How many times the series layer was drawn (the hover never draws it).
    int seriesPaintCount() const { return m_seriesPaints; }

    void refresh() override;

Q_SIGNALS:
    void hoverChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(MoneyFlowHover hover);
    QRect hoverRegion() const;
    SeriesLinePainter seriesPainter() const;
    void paintCard(QPainter& p) const;
    int count() const { return m_data.times ? int(m_data.times->size()) : 0; }

    Data m_data;
    bool m_forceCompact = false;
    bool m_dark = false;
    std::function<void(const std::optional<QString>&)> m_onSelect;
    MoneyFlowHover m_hover;
    QPixmap m_layer;
    bool m_layerValid = false;
    int m_seriesPaints = 0;
    std::optional<QPoint> m_pressedAt;
    bool m_dragging = false;
};

} // namespace tavo
