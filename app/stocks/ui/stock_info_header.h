#pragma once
// The quote strip above a stock's chart: the stock's name and code, then the values of the bar
// the chart points at as small coloured chips (market cap, change, close, volume, the trend
// lines, J, 异动, 倍量 and the bar's signal tags). Without a bar the value chips read "--".
// One row when the strip is wider than the window is high, else two.
#include "base/refresh_hub.h"
#include "stocks/kline_bar.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

namespace tavo {

class StockInfoHeader : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Chip {
        QString label;
        QString value;
        QColor color;
        double opacity = 1; // of the chip's colour
        int row = 0;        // 0: first row, 1: second row
    };

    explicit StockInfoHeader(QWidget* parent = nullptr);
    void setStock(const QString& name, const QString& code, const std::optional<KlineBar>& bar,
                  std::optional<double> marketCap);
    void setTwoRows(bool twoRows);

    // The chips after the title chip, in order (for tests and painting).
    QList<Chip> chips() const;
    const QString& name() const { return m_name; }
    const QString& code() const { return m_code; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_code;
    std::optional<KlineBar> m_bar;
    std::optional<double> m_marketCap;
    bool m_twoRows = false;
};

} // namespace tavo
