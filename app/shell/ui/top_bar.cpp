/*
 * Places up to three child widgets by hand on a bar of fixed height: one at each end and a field
 * that is either centred or set beside the trailing one. Any of them may be null. The layout runs
 * again when the bar is resized and, through an event filter, when a child changes size or asks
 * for a new layout.
 */
#include "shell/ui/top_bar.h"

#include "theme/colors.h"
#include "theme/theme_tokens.h"

#include <QEvent>
#include <QPainter>

namespace tavo {

TopBar::TopBar(QWidget* leading, QWidget* field, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_leading(leading), m_field(field), m_trailing(trailing)
{
    setObjectName(QStringLiteral("TopBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (QWidget* w : {leading, field, trailing}) {
        if (!w)
            continue;
        w->setParent(this);
        w->installEventFilter(this);
        w->show();
    }
    RefreshHub::instance().add(this, this);
    relayout();
}

QSize TopBar::minimumSizeHint() const
{
    int w = 2 * kSideMargin;
    for (QWidget* c : {m_leading.data(), m_field.data(), m_trailing.data()})
        if (c)
            w += c->sizeHint().width() + kGap;
    return QSize(w, kHeight);
}

bool TopBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool child = watched == m_leading || watched == m_field || watched == m_trailing;
    // Placing a child can itself cause a resize event and so a nested pass. That pass works out
    // the same sizes, which ends the repetition.
    if (child && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        relayout();
    return QWidget::eventFilter(watched, event);
}

void TopBar::relayout()
{
    // A child grows to its size hint but keeps a larger current size, up to its maximum.
    auto sizeOf = [](QWidget* w) { return w ? w->size().expandedTo(w->sizeHint()).boundedTo(w->maximumSize()) : QSize(); };
    const QSize lead = sizeOf(m_leading);
    const QSize field = sizeOf(m_field);
    const QSize trail = sizeOf(m_trailing);
    auto place = [this](QWidget* w, int x, const QSize& s) {
        if (w)
            w->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
    };
    place(m_leading, kSideMargin, lead);
    const int trailX = width() - kSideMargin - trail.width();
    place(m_trailing, trailX, trail);
    // When not centred, the field sits one gap before the trailing widget. If space runs out it
    // stops one gap after the leading widget.
    int fieldX;
    if (centresField())
        fieldX = (width() - field.width()) / 2;
    else
        fieldX = std::max(kSideMargin + lead.width() + kGap, trailX - kGap - field.width());
    place(m_field, fieldX, field);
}

void TopBar::resizeEvent(QResizeEvent*)
{
    relayout();
}

void TopBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.fillRect(rect(), t.pageBackground);
    p.fillRect(rect(), withOpacity(t.surface, t.dark ? 0.80 : 0.85));
    p.setPen(QPen(borderColor(t.dark), 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

} // namespace tavo
