#pragma once
// The rows of the group dialogs. StockCheckList: watchlist entries with a checkbox each, the name
// with its code and the entry's group in small type; a tap checks or unchecks a row.
// GroupChoiceRow: a radio mark, a group's name and its count of stocks.
#include "base/refresh_hub.h"
#include "watchlist/watch_item.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace tavo {

class StockCheckRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;
    StockCheckRow(const WatchItem& item, QWidget* parent = nullptr);
    const WatchItem& item() const { return m_item; }
    // "name (code)", as shown.
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    WatchItem m_item;
    bool m_hovered = false;
};

class StockCheckList : public QWidget, public Refreshable {
    Q_OBJECT
public:
    StockCheckList(const QList<WatchItem>& items, QWidget* parent = nullptr);
    QList<StockCheckRow*> rows() const { return m_rows; }
    StockCheckRow* row(const QString& code) const;
    // Checked codes in the rows' order.
    QStringList checkedCodes() const;
    int checkedCount() const;
    bool allChecked() const;
    // Checks exactly these codes (the others unchecked).
    void setCheckedCodes(const QStringList& codes);
    void refresh() override;

Q_SIGNALS:
    void checkedChanged();

private:
    QList<StockCheckRow*> m_rows;
};

class GroupChoiceRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    GroupChoiceRow(const QString& name, int count, QWidget* parent = nullptr);
    const QString& name() const { return m_name; }
    int count() const { return m_count; }
    // The radio mark is filled.
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    // The thin divider under the row.
    void setDividerBelow(bool divider);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_name;
    int m_count;
    bool m_chosen = false;
    bool m_divider = true;
    bool m_hovered = false;
};

// A group's name as shown: the two system names through the interface wording, a user's group
// names through their words and characters only (like stock names).
QString groupDisplayName(const QString& name);

// The checkbox the rows draw: a rounded square, filled with a tick when checked.
void drawCheckMark(QPainter& painter, const QRectF& box, bool checked, const QColor& accent, const QColor& border);

} // namespace tavo
