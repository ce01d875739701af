#pragma once
// The building blocks of the chart settings menus: a section header with the scheme's gradient
// bar, switch rows that act on a tap and keep the menu open, the opacity slider row, a gap, and a
// popup menu that hosts them as widget actions.
#include "charts/chart_settings_actions.h"

#include <QMenu>
#include <QWidget>
#include <functional>

class QSlider;
class QLabel;

namespace tavo {

class ChartMenuHeader : public QWidget {
    Q_OBJECT
public:
    explicit ChartMenuHeader(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(206, 32); }
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_title;
};

// A switch of a chart setting; reads its value at every build, flips it on a tap anywhere.
class ChartToggleRow : public QWidget {
    Q_OBJECT
public:
    explicit ChartToggleRow(ChartToggleOption option, QWidget* parent = nullptr);
    bool value() const { return m_value; }
    const ChartToggleOption& option() const { return m_option; }
    // Re-reads the value (after a change from elsewhere).
    void rebuild();
    QSize sizeHint() const override;

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    ChartToggleOption m_option;
    bool m_value = false;
    bool m_hover = false;
};

// The volume opacity slider: 0.1 to 1.0 in steps of 0.1; applies while dragging, stores at the end.
class ChartOpacitySliderRow : public QWidget {
    Q_OBJECT
public:
    explicit ChartOpacitySliderRow(QWidget* parent = nullptr);
    QSlider* slider() const { return m_slider; }
    double value() const;
    QSize sizeHint() const override { return QSize(206, 52); }

private:
    void showValue();
    QSlider* m_slider;
    QLabel* m_title;
    QLabel* m_valueLabel;
};

QWidget* chartMenuGap(QWidget* parent = nullptr);

// The 65 % switch that shows a value (it takes no input itself).
void paintChartSwitch(QPainter& p, const QRectF& r, bool on, const QColor& accent, bool dark);

// A popup whose entries act on their own and leave it open; closes on a click outside.
class ChartSettingsMenu : public QMenu {
    Q_OBJECT
public:
    explicit ChartSettingsMenu(QWidget* parent = nullptr);
    void addEntry(QWidget* entry);
    void setWidthRange(int minWidth, int maxWidth);
};

} // namespace tavo
