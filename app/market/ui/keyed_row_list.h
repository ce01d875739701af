#pragma once
// A list of painted rows, each named by a key (a stock's code, a board's symbol), with one key
// marked through a notifier that other views share: the list marks the row under the pointer and
// follows the mark when others move it, repainting only the row the mark left and the row it
// reached. The rows are as wide as the list and all of one height. A tap is a left press and release on the same row.
#include "base/value_notifier.h"

#include <QListView>

namespace tavo {

class KeyedRowList : public QListView {
    Q_OBJECT
public:
    // marked: the key of the marked row ("" for none).
    KeyedRowList(ValueNotifier<QString>& marked, int rowHeight, QWidget* parent = nullptr);

    // The row of the marked key; -1 for none.
    int markedRow() const { return m_markedRow; }
    // Where a row is drawn (viewport coordinates).
    QRect rowRect(int row) const;
    // The width the rows are laid out at.
    int rowWidth() const;
    // Whether a row under the pointer shows the pointing hand (it does unless turned off).
    void setTapCursor(bool on) { m_tapCursor = on; }

Q_SIGNALS:
    void rowTapped(int row);

protected:
    // The key of a row of the model, and how the row is drawn.
    virtual QString keyOf(int row) const = 0;
    virtual void paintRow(QPainter& painter, const QRectF& box, int row) const = 0;
    // To be called once the model holds new rows: the marked row is looked up again.
    void rowsChanged();
    // The mark left one row for another (either may be -1); the default repaints both.
    virtual void markMoved(int from, int to);
    // A tap on a row, pressed and released at these points; the default emits rowTapped.
    virtual void tapped(int row, const QPoint& pressedAt, const QPoint& releasedAt);
    void updateRow(int row);

    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class KeyedRowDelegate;
    int rowCount() const;
    void pointAt(int row);
    void followMark();
    int rowOfKey(const QString& key) const;

    ValueNotifier<QString>& m_marked;
    int m_rowHeight;
    bool m_tapCursor = true;
    int m_markedRow = -1;
    int m_pointerRow = -1;  // the row under the pointer
    int m_hintRow = -1;     // the row whose key the list itself is setting
    int m_pressedRow = -1;
    QPoint m_pressedAt;
};

} // namespace tavo
