#pragma once
// What a chart host lays over its chart area to say what the K-line loader cannot show: a load of
// another stock that is taking long, a failed load, an answer without bars. A rounded strip at
// the top while a chart is shown under it, centred in the empty area otherwise; it passes the
// mouse through to the chart.
#include "base/refresh_hub.h"

#include <QWidget>

namespace tavo {

class KlineChartNotice : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class Placement { OverChart, InPlaceOfChart };

    explicit KlineChartNotice(QWidget* parent = nullptr);

    // An empty text hides the notice.
    void setNotice(const QString& text, Placement placement, bool failure);
    QString text() const { return m_text; }
    Placement placement() const { return m_placement; }
    bool isFailure() const { return m_failure; }
    // Where the strip is drawn, in the widget's coordinates.
    QRectF stripRect() const;

    void refresh() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Placement m_placement = Placement::OverChart;
    bool m_failure = false;
};

} // namespace tavo
