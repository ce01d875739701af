/*
 * Advances an angle on a timer and paints a faint full ring with a 100 degree arc over it. The
 * timer runs from the show event to the hide event. Colour and pen width are worked out at paint
 * time, so after a theme change refresh() only has to ask for a repaint.
 */
#include "widgets/ui/progress_spinner.h"

#include "theme/theme_tokens.h"

#include <QPainter>
#include <QTimer>

namespace tavo {

ProgressSpinner::ProgressSpinner(int diameter, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_timer(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 6 degrees every 16 ms makes a full turn in 60 steps, about 960 ms.
        m_angle = (m_angle + 6) % 360;
        update();
    });
    RefreshHub::instance().add(this, this);
}

bool ProgressSpinner::isSpinning() const
{
    return m_timer->isActive();
}

void ProgressSpinner::setStrokeWidth(qreal width)
{
    m_stroke = width;
    update();
}

qreal ProgressSpinner::strokeWidth() const
{
    // A diameter of 24 gives 2.4; 16 would give 1.6 and is raised to 2.
    return m_stroke > 0 ? m_stroke : std::max(2.0, m_diameter / 10.0);
}

void ProgressSpinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = strokeWidth();
    // A fixed pen keeps the ring to the widget's edge; the grown one keeps its old margin.
    const qreal inset = m_stroke > 0 ? stroke / 2 + 0.5 : stroke;
    // The pen is centred on the outline, so the box is drawn in to keep the stroke inside: a fixed
    // width of 3 insets by 2.
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QColor ink = m_color.isValid() ? m_color : t.primary;
    p.setPen(QPen(withOpacity(ink, 0.15), stroke));
    p.drawEllipse(box);
    p.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus sign makes the
    // arc turn clockwise.
    p.drawArc(box, -m_angle * 16, 100 * 16);
}

} // namespace tavo
