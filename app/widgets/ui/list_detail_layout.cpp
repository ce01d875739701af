/*
 * Places a list, a detail or its placeholder, and a divider by the arrangement computed from the
 * window, the own width and the list width. Each trigger (a new detail or list width, a refresh, a
 * resize of this widget or its window, a reparenting, a lost child) ends in relayout(), the one
 * place that sets geometry and visibility. It keeps the arrangement and divider for paintEvent()
 * and the accessors, and signals only real changes. Parts are held by QPointer, as their owners
 * may delete them.
 */
#include "widgets/ui/list_detail_layout.h"

#include "theme/theme_tokens.h"
#include "widgets/ui/layout_context.h"
#include "widgets/ui/select_stock_placeholder.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
void place(QWidget* w, const QRect& r, bool shown)
{
    if (!w)
        return;
    // A part about to be hidden keeps its old geometry.
    if (shown)
        w->setGeometry(r);
    w->setVisible(shown);
}

// Qt hands the focus of a widget that is hidden to the next one in the chain, which may be an
// unrelated input elsewhere on the page that would then take the next keystrokes; the list is
// where the user was working.
void moveFocusOutOf(QWidget* leaving, QWidget* list)
{
    QWidget* focus = QApplication::focusWidget();
    // Acts only when the focus is on the leaving part or inside it; focus elsewhere is left alone.
    if (!leaving || !focus || (focus != leaving && !leaving->isAncestorOf(focus)))
        return;
    if (list && list->isVisible() && list->focusPolicy() != Qt::NoFocus)
        list->setFocus(Qt::OtherFocusReason);
}
} // namespace

ListDetailLayout::ListDetailLayout(QWidget* list, QWidget* detail, double listWidth, QWidget* parent)
    : QWidget(parent), m_list(list), m_detail(detail), m_listWidth(listWidth)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_placeholder = new SelectStockPlaceholder(this);
    m_placeholder->setObjectName(QStringLiteral("selectStockPlaceholder"));
    if (m_list)
        m_list->setParent(this);
    if (m_detail)
        m_detail->setParent(this);
    RefreshHub::instance().add(this, this);
    relayout();
}

ListDetailLayout::~ListDetailLayout()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void ListDetailLayout::setDetail(QWidget* detail)
{
    if (detail == m_detail)
        return;
    if (QWidget* old = m_detail) {
        // Cleared before the old detail is hidden, so a layout pass set off meanwhile cannot show
        // it again.
        m_detail = nullptr;
        moveFocusOutOf(old, m_list);
        old->hide();
        // Deletion waits for the event loop, so a call made from one of the old detail's own
        // signals can still finish.
        old->deleteLater();
    }
    m_detail = detail;
    if (m_detail)
        m_detail->setParent(this);
    relayout();
}

QWidget* ListDetailLayout::takeDetail()
{
    QWidget* d = m_detail;
    // Cleared first because unparenting sends ChildRemoved, which runs relayout() at once; that
    // pass must already see the placeholder.
    m_detail = nullptr;
    if (d) {
        moveFocusOutOf(d, m_list);
        d->hide();
        d->setParent(nullptr);
    }
    relayout();
    return d;
}

void ListDetailLayout::setListWidth(double width)
{
    if (width == m_listWidth)
        return;
    m_listWidth = width;
    relayout();
}

QWidget* ListDetailLayout::detailOrPlaceholder() const
{
    // Not null once the constructor has made the placeholder, which it does before its first
    // relayout().
    return m_detail ? m_detail.data() : static_cast<QWidget*>(m_placeholder);
}

void ListDetailLayout::refresh()
{
    // The display features may have changed with the refresh; the divider takes the theme.
    relayout();
    update();
}

QSize ListDetailLayout::sizeHint() const
{
    const QSize list = m_list ? m_list->sizeHint() : QSize();
    const QSize detail = detailOrPlaceholder()->sizeHint();
    // The 1 is for the divider. A widget without a hint reports a width of -1, which counts as 0
    // here.
    return {int(std::ceil(m_listWidth)) + 1 + std::max(0, detail.width()), std::max(list.height(), detail.height())};
}

QSize ListDetailLayout::minimumSizeHint() const
{
    // Lets the window shrink freely; the arrangement deals with narrow widths.
    return {0, 0};
}

bool ListDetailLayout::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        watchWindow();
        relayout();
        break;
    // A deleted child has already cleared its QPointer when this arrives, so the null test sees
    // the loss.
    case QEvent::ChildRemoved:
        // A part deleted by its owner: the placeholder takes the detail's place.
        if (!m_detail || !m_list)
            relayout();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void ListDetailLayout::watchWindow()
{
    // The wide-or-narrow decision reads the window, which can change size while this widget
    // keeps its own.
    QWidget* w = window();
    if (w == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    // A layout that is itself the window needs no filter, as resizeEvent() covers it.
    m_watchedWindow = (w != this) ? w : nullptr;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
}

bool ListDetailLayout::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_watchedWindow && e->type() == QEvent::Resize)
        relayout();
    // The event is passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, e);
}

void ListDetailLayout::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void ListDetailLayout::relayout()
{
    const ListDetailArrangement a = ListDetailArrangement::arrange(layoutContextOf(this), width(), m_listWidth);
    QWidget* detail = detailOrPlaceholder();
    if (m_detail)
        m_placeholder->hide();
    const int w = width();
    const int h = height();
    const int sep = int(std::lround(a.separation()));
    QRect listRect, detailRect, divider;
    switch (a.mode) {
    case ListDetailArrangement::Mode::ListOnly:
        listRect = rect();
        break;
    case ListDetailArrangement::Mode::Stacked: {
        const int room = std::max(0, h - sep);
        // An odd point goes to the list: a height of 601 with a fold of 20 leaves 581, split into
        // 290 above and 291 below.
        const int upper = room / 2;
        detailRect = QRect(0, 0, w, upper);
        if (a.hasDivider())
            divider = QRect(0, upper, w, sep);
        listRect = QRect(0, upper + sep, w, room - upper);
        break;
    }
    case ListDetailArrangement::Mode::Row: {
        // The list gives way to a small width: 280 wanted in 200 gives 200, and the detail starts
        // at 200 with a width of 0.
        const int listW = std::clamp(int(std::lround(a.listWidth)), 0, w);
        listRect = QRect(0, 0, listW, h);
        if (a.hasDivider())
            divider = QRect(listW, 0, sep, h);
        const int x = std::min(w, listW + sep);
        detailRect = QRect(x, 0, w - x, h);
        break;
    }
    }
    // Compared before the members and geometries below are overwritten. m_laidOut makes the first
    // pass count as a change.
    const bool changed = !m_laidOut || a != m_arrangement || divider != m_dividerRect
                         || (m_list && m_list->geometry() != listRect) || detail->geometry() != detailRect
                         || detail->isHidden() != (a.mode == ListDetailArrangement::Mode::ListOnly);
    m_arrangement = a;
    m_dividerRect = divider;
    // The order matters: the list is shown first, since it can take the focus only while visible,
    // and the focus moves before the detail is hidden, or Qt would already have passed it on.
    place(m_list, listRect, true);
    if (a.mode == ListDetailArrangement::Mode::ListOnly)
        moveFocusOutOf(detail, m_list);
    place(detail, detailRect, a.mode != ListDetailArrangement::Mode::ListOnly);
    if (!changed)
        return;
    m_laidOut = true;
    update();
    // Sent last, so a listener reads the new arrangement() and dividerRect().
    Q_EMIT arranged();
}

void ListDetailLayout::paintEvent(QPaintEvent*)
{
    if (m_dividerRect.isEmpty())
        return;
    QPainter p(this);
    p.fillRect(m_dividerRect, ThemeTokens::current().muted);
}

} // namespace tavo
