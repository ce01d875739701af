/*
 * Breaks the items into lines as wide as the layout allows. arrange does this both for measuring
 * (heightForWidth) and for placing (setGeometry), so the reported height matches the lines laid
 * out. Items that report themselves empty, such as those of hidden widgets, take neither room nor
 * a gap. The layout owns its items until takeAt hands them over, and the option setters invalidate
 * it so that the lines are arranged again.
 */
#include "widgets/ui/wrap_layout.h"

#include <QWidget>
#include <algorithm>

namespace tavo {

WrapLayout::WrapLayout(QWidget* parent, int spacing, int lineSpacing)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // Deletes the layout items only; the widgets they refer to belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void WrapLayout::clearWidgets()
{
    while (QLayoutItem* item = takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    invalidate();
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const
{
    // One line of everything; the owner's width decides the wrapping.
    const QMargins m = contentsMargins();
    int w = 0;
    int h = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        w += (w > 0 ? m_spacing : 0) + s.width();
        h = std::max(h, s.height());
    }
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

// The largest single item is enough, because a line can hold just one.
QSize WrapLayout::minimumSize() const
{
    QSize s;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void WrapLayout::setCentredLines(bool centred)
{
    if (m_centred == centred)
        return;
    m_centred = centred;
    invalidate();
}

void WrapLayout::setLastItemAtEnd(bool atEnd)
{
    if (m_lastAtEnd == atEnd)
        return;
    m_lastAtEnd = atEnd;
    invalidate();
}

void WrapLayout::setItemsCentredInLine(bool centred)
{
    if (m_centredInLine == centred)
        return;
    m_centredInLine = centred;
    invalidate();
}

int WrapLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int y = area.y();
    bool any = false;
    qsizetype i = 0;
    const qsizetype n = m_items.size();
    qsizetype last = n - 1;
    // Finds the last item that takes room, so a hidden one at the end does not claim the place at
    // the right edge.
    while (last >= 0 && m_items.at(last)->isEmpty())
        --last;
    while (i < n) {
        // One line: as many items as fit, at least one.
        int width = 0;
        int lineHeight = 0;
        bool placed = false;
        qsizetype end = i;
        for (; end < n; ++end) {
            QLayoutItem* item = m_items.at(end);
            if (item->isEmpty())
                continue;
            const QSize s = item->sizeHint();
            const int next = width + (placed ? m_spacing : 0) + s.width();
            // With 100 px, gaps of 8 and items of 40, 40 and 30, the sums are 40, 88 and 126, so
            // the third starts a new line. The first item is taken even when too wide, which also
            // makes the outer loop advance.
            if (placed && next > area.width())
                break;
            width = next;
            lineHeight = std::max(lineHeight, s.height());
            placed = true;
        }
        // Only empty items were left, so neither a line nor a line gap is added.
        if (!placed)
            break;
        if (any)
            y += m_lineSpacing;
        if (apply) {
            int x = area.x() + (m_centred ? std::max(0, (area.width() - width) / 2) : 0);
            for (qsizetype k = i; k < end; ++k) {
                QLayoutItem* item = m_items.at(k);
                if (item->isEmpty())
                    continue;
                const QSize s = item->sizeHint();
                // QRect::right() is one less than the true edge, hence the + 1: in an area from 0
                // to 200 a 60 px item starts at 140. The maximum keeps it from sliding over the
                // item before it.
                const int left = m_lastAtEnd && k == last ? std::max(x, area.right() + 1 - s.width()) : x;
                const int top = m_centredInLine ? y + (lineHeight - s.height()) / 2 : y;
                item->setGeometry(QRect(QPoint(left, top), s));
                x = left + s.width() + m_spacing;
            }
        }
        y += lineHeight;
        any = true;
        i = end;
    }
    // y started below the top margin, so the difference already contains it and only the bottom
    // margin is missing.
    return any ? y - rect.y() + m.bottom() : m.top() + m.bottom();
}

} // namespace tavo
