/*
 * Draws three equal tabs with a sliding highlight and turns a press and release on the same tab
 * into a request. A tap only emits tabTapped(); the active tab changes when the owner calls
 * setState(). The highlight's position is a tab index that may be fractional, driven by the
 * animation and read by the painting code. Tabs are numbered 0 to 2 from the left, and the
 * geometry depends on that.
 */
#include "backtest/ui/result_tab_bar.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/motion.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tavo {

namespace {

constexpr double kTabInset = 3; // the highlight's room inside the bar: (W − 6) / 3 each

} // namespace

ResultTabBar::ResultTabBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResultTabBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(easeOutCubicCurve());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_highlightIndex = v.toDouble();
        update();
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

// The slide starts from where the highlight stands, not from the old tab. If a slide from 0 to 2
// is interrupted at 1.4 by a change to tab 1, it runs on from 1.4 to 1 without a jump. While the
// bar is hidden the highlight goes straight to its place.
void ResultTabBar::setState(ResultTab active, std::int64_t tradeCount)
{
    m_tradeCount = tradeCount;
    if (active != m_active) {
        m_active = active;
        m_slide->stop();
        m_slide->setStartValue(m_highlightIndex);
        m_slide->setEndValue(double(int(active)));
        if (isVisible())
            m_slide->start();
        else
            m_highlightIndex = double(int(active));
    }
    update();
}

QString ResultTabBar::tabText(ResultTab tab) const
{
    switch (tab) {
    case ResultTab::Performance: return localizeText(QStringLiteral("绩效与净值"));
    case ResultTab::KlineReview: return localizeText(QStringLiteral("K线复盘"));
    case ResultTab::Trades: break;
    }
    return localizeText(QStringLiteral("交易明细")) + QLatin1Char('(') + QString::number(m_tradeCount) + QLatin1Char(')');
}

// The tap and text area is a full third of the bar, while the highlight is inset. At width 366,
// tab 1 spans 122 to 244 and its highlight 123 to 243.
QRectF ResultTabBar::tabRect(ResultTab tab) const
{
    const double w = width() / 3.0;
    return {int(tab) * w, 0, w, double(height())};
}

QRectF ResultTabBar::highlightRectFor(ResultTab tab) const
{
    const double w = (width() - 2 * kTabInset) / 3.0;
    return {kTabInset + int(tab) * w, kTabInset, w, height() - 2 * kTabInset};
}

QRectF ResultTabBar::highlightRect() const
{
    const double w = (width() - 2 * kTabInset) / 3.0;
    // The same formula as highlightRectFor() with a fractional index: at width 366, index 0.5 puts
    // the left edge at 3 + 0.5 * 120 = 63.
    return {kTabInset + m_highlightIndex * w, kTabInset, w, height() - 2 * kTabInset};
}

bool ResultTabBar::sliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

QSize ResultTabBar::sizeHint() const
{
    return {360, kHeight};
}

void ResultTabBar::refresh()
{
    // Texts and colours are looked up while painting, so a repaint picks up a new theme or
    // language.
    update();
}

void ResultTabBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.dark ? withOpacity(QColor(Qt::white), 0.05) : withOpacity(QColor(Qt::black), 0.04));
    p.drawRoundedRect(QRectF(rect()), 9, 9);
    p.setBrush(t.dark ? withOpacity(QColor(Qt::white), 0.12) : QColor(Qt::white));
    p.drawRoundedRect(highlightRect(), 7, 7);
    const QColor activeInk = t.dark ? QColor(Qt::white) : t.primary;
    for (ResultTab tab : {ResultTab::Performance, ResultTab::KlineReview, ResultTab::Trades}) {
        const bool active = tab == m_active;
        const QFont f = t.bodyFont(13, active ? 700 : 500);
        p.setFont(f);
        p.setPen(active ? activeInk : t.textMuted);
        const QRectF r = tabRect(tab).adjusted(6, 0, -6, 0);
        p.drawText(r, Qt::AlignCenter, QFontMetricsF(f).elidedText(tabText(tab), Qt::ElideRight, r.width()));
    }
}

// Returns -1 outside the bar. At width 360, x = 119 gives 0, 120 gives 1 and 240 gives 2; the cap
// keeps the index within the three tabs.
int ResultTabBar::tabAt(const QPointF& point) const
{
    if (!rect().contains(point.toPoint()) || width() <= 0)
        return -1;
    return std::min(2, int(point.x() / (width() / 3.0)));
}

void ResultTabBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? tabAt(event->position()) : -1;
    event->accept();
}

void ResultTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int tab = tabAt(event->position());
    const int pressed = m_pressed;
    // Cleared before the signal, so a handler never meets a stale press.
    m_pressed = -1;
    // The active tab takes no tap at all.
    if (event->button() != Qt::LeftButton || tab < 0 || tab != pressed || ResultTab(tab) == m_active)
        return;
    Q_EMIT tabTapped(ResultTab(tab));
}

} // namespace tavo
