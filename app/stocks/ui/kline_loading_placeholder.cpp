/*
 * Draws a turning arc over a line of text, centred as one block. A timer that runs between
 * showEvent() and hideEvent() advances the angle and asks for a repaint, and paintEvent() reads
 * angle, theme and wording afresh.
 */
#include "stocks/ui/kline_loading_placeholder.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>
#include <QTimer>

namespace tavo {

KlineLoadingPlaceholder::KlineLoadingPlaceholder(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer = new QTimer(this);
    m_timer->setInterval(33);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twelve degrees per 33 ms tick is a full turn in 30 ticks, about one second.
        m_angle = (m_angle + 12) % 360;
        update();
    });
    RefreshHub::instance().add(this, this);
}

QString KlineLoadingPlaceholder::text() const
{
    return localizeText(QStringLiteral("正在加载数据..."));
}

void KlineLoadingPlaceholder::refresh()
{
    update();
}

void KlineLoadingPlaceholder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer->start(); // spins only while shown
}

void KlineLoadingPlaceholder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void KlineLoadingPlaceholder::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = t.bodyFont(15, 500);
    const int textHeight = QFontMetrics(font).height();
    const qreal top = (height() - (kSpinnerSize + kGap + textHeight)) / 2.0;
    const QRectF spinner((width() - kSpinnerSize) / 2.0, top, kSpinnerSize, kSpinnerSize);
    p.setPen(QPen(withOpacity(t.primary, 0.6), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes it turn
    // clockwise. The 1.5 inset is half the pen width and keeps the stroke inside the box.
    p.drawArc(spinner.adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, 270 * 16);
    p.setFont(font);
    p.setPen(t.textMuted);
    p.drawText(QRectF(0, spinner.bottom() + kGap, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, text());
}

} // namespace tavo
