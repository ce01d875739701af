/*
 * Pointer moves go through pointAt, which writes the row's key into the shared notifier.
 * followMark, connected to the notifier's changed signal, turns the key it finds there back into a
 * row and lets markMoved repaint the difference, so the list's own marks and those of other views
 * take the same path. Subclasses supply keyOf and paintRow, and must call rowsChanged after the
 * model changes, since the row numbers kept here belong to the old rows until then.
 */
#include "market/ui/keyed_row_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace tavo {

class KeyedRowDelegate : public QStyledItemDelegate {
public:
    explicit KeyedRowDelegate(KeyedRowList* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_list->rowWidth(), m_list->m_rowHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.row() >= 0 && index.row() < m_list->rowCount())
            m_list->paintRow(*p, QRectF(option.rect), index.row());
    }

private:
    KeyedRowList* m_list;
};

KeyedRowList::KeyedRowList(ValueNotifier<QString>& marked, int rowHeight, QWidget* parent)
    : QListView(parent), m_marked(marked), m_rowHeight(rowHeight)
{
    // setItemDelegate takes no ownership; the delegate is freed because the list is its parent.
    setItemDelegate(new KeyedRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    // Lays the rows out again on a resize, so that the delegate's size hint is asked for the new
    // viewport width.
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; padding: 0; } QListView::item { padding: 0; }"));
    connect(&m_marked, &ChangeNotifier::changed, this, &KeyedRowList::followMark);
}

int KeyedRowList::rowCount() const
{
    return model() ? model()->rowCount() : 0;
}

QRect KeyedRowList::rowRect(int row) const
{
    return model() ? visualRect(model()->index(row, 0)) : QRect();
}

int KeyedRowList::rowWidth() const
{
    return viewport()->width();
}

void KeyedRowList::rowsChanged()
{
    m_pointerRow = -1;
    m_hintRow = -1;
    m_pressedRow = -1;
    m_markedRow = rowOfKey(m_marked.value());
    viewport()->update();
}

int KeyedRowList::rowOfKey(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    const int count = rowCount();
    // With two rows of the same key the search below finds the first, so pointing at row 5 could
    // mark row 2; the hint lets the pointed row win.
    if (m_hintRow >= 0 && m_hintRow < count && keyOf(m_hintRow) == key)
        return m_hintRow;
    for (int i = 0; i < count; ++i)
        if (keyOf(i) == key)
            return i;
    return -1;
}

void KeyedRowList::updateRow(int row)
{
    if (row >= 0 && row < rowCount())
        viewport()->update(rowRect(row));
}

void KeyedRowList::markMoved(int from, int to)
{
    updateRow(from);
    updateRow(to);
}

void KeyedRowList::followMark()
{
    const int row = rowOfKey(m_marked.value());
    m_hintRow = -1;
    if (row == m_markedRow)
        return;
    const int from = m_markedRow;
    m_markedRow = row;
    markMoved(from, row);
}

void KeyedRowList::pointAt(int row)
{
    if (row == m_pointerRow)
        return;
    const int left = m_pointerRow;
    m_pointerRow = row;
    if (m_tapCursor)
        viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (row >= 0) {
        m_hintRow = row;
        m_marked.setValue(keyOf(row));
        // followMark clears the hint when it runs; clearing it here too leaves no stale hint if
        // the set caused no change.
        m_hintRow = -1;
    } else if (left >= 0 && left < rowCount() && m_marked.value() == keyOf(left)) {
        // Reached only while the mark still holds the key of the row left, so a mark that another
        // view has set meanwhile stays.
        m_marked.setValue(QString());
    }
}

void KeyedRowList::tapped(int row, const QPoint&, const QPoint&)
{
    Q_EMIT rowTapped(row);
}

void KeyedRowList::mouseMoveEvent(QMouseEvent* event)
{
    pointAt(indexAt(event->position().toPoint()).row());
}

void KeyedRowList::leaveEvent(QEvent* event)
{
    pointAt(-1);
    QListView::leaveEvent(event);
}

void KeyedRowList::mousePressEvent(QMouseEvent* event)
{
    m_pressedAt = event->position().toPoint();
    m_pressedRow = event->button() == Qt::LeftButton ? indexAt(m_pressedAt).row() : -1;
}

void KeyedRowList::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int row = indexAt(at).row();
    const bool tap = event->button() == Qt::LeftButton && row >= 0 && row == m_pressedRow;
    m_pressedRow = -1;
    if (tap)
        tapped(row, m_pressedAt, at);
}

// Qt sends this event in place of the second press, so without recording it here the release that
// follows would find m_pressedRow at -1 and give no tap.
void KeyedRowList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is a tap of its own.
    mousePressEvent(event);
}

} // namespace tavo
