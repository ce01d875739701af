#pragma once
// A wheel date picker: year, month and day columns that turn with the mouse wheel, a drag or a
// click on a row above or below the centre, bounded by the earliest and latest dates. The
// date under the centre band is the picked one; each change is reported at once.
#include <QDate>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace tavo {

class WheelColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    explicit WheelColumn(QWidget* parent = nullptr);
    void setItems(const QStringList& items, int current);
    int current() const { return m_current; }
    const QStringList& items() const { return m_items; }
    // Turns by whole rows, held within the items.
    void step(int rows);

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setCurrent(int index);
    QStringList m_items;
    int m_current = 0;
    int m_wheelRest = 0;
    std::optional<qreal> m_pressY;
    qreal m_dragRows = 0;
    bool m_dragged = false;
};

class WheelDatePicker : public QWidget {
    Q_OBJECT
public:
    WheelDatePicker(QDate date, QDate first, QDate last, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // Held within the bounds.
    void setDate(QDate date);
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    WheelColumn* yearColumn() const { return m_year; }
    WheelColumn* monthColumn() const { return m_month; }
    WheelColumn* dayColumn() const { return m_day; }
    void refresh();

Q_SIGNALS:
    void dateChanged(QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void columnsChanged();

    QDate m_date;
    QDate m_first;
    QDate m_last;
    WheelColumn* m_year = nullptr;
    WheelColumn* m_month = nullptr;
    WheelColumn* m_day = nullptr;
    bool m_rebuilding = false;
};

} // namespace tavo
