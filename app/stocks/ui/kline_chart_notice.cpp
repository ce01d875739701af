/*
 * Paints a single message strip whose place and colours follow the last setNotice() call. That
 * call stores the state, shows or hides the widget and asks for a repaint; paintEvent() then takes
 * the rectangle from stripRect() and layers fill, border, tint and words in it. The rectangle is
 * measured anew each time, so a new width or font needs only another paint.
 */
#include "stocks/ui/kline_chart_notice.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tavo {

namespace {
constexpr int kPadX = 14;
constexpr int kPadY = 7;
constexpr int kTop = 34; // clear of the host's header line and the main pane's settings chip

QFont noticeFont()
{
    return ThemeTokens::current().bodyFont(13, 500);
}
} // namespace

KlineChartNotice::KlineChartNotice(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KlineChartNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    RefreshHub::instance().add(this, this);
}

void KlineChartNotice::setNotice(const QString& text, Placement placement, bool failure)
{
    m_text = text;
    m_placement = placement;
    m_failure = failure;
    setVisible(!text.isEmpty());
    if (!text.isEmpty())
        raise();
    update();
}

QRectF KlineChartNotice::stripRect() const
{
    const QFontMetricsF fm(noticeFont());
    // The text wraps at width - 60 and the strip ends at width - 32: a 400 px widget wraps at 340,
    // and 340 + 28 of padding gives 368. Below 60 px the limit stays at 0.
    const double maxText = std::max(0.0, width() - 2.0 * (kPadX + 16));
    const QRectF textBox = fm.boundingRect(QRectF(0, 0, maxText, 1000), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    const double w = std::min(double(width()) - 32, textBox.width() + 2 * kPadX);
    const double h = textBox.height() + 2 * kPadY;
    const double top = m_placement == Placement::OverChart ? kTop : (height() - h) / 2;
    return QRectF((width() - w) / 2, top, w, h);
}

void KlineChartNotice::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF strip = stripRect();
    // Opaque over the chart, so the candles do not run through the words.
    QColor fill = t.surface;
    fill.setAlpha(255);
    const QColor accent = m_failure ? t.danger : t.primary;
    p.setPen(QPen(withOpacity(accent, 0.45), 1));
    p.setBrush(fill);
    p.drawRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(accent, 0.08));
    p.drawRoundedRect(strip.adjusted(1, 1, -1, -1), 7.5, 7.5);
    p.setFont(noticeFont());
    p.setPen(m_failure ? t.danger : t.text);
    // Needs the font and flags that stripRect() measured with, or the words would wrap differently
    // from the box.
    p.drawText(strip.adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::AlignCenter | Qt::TextWordWrap, m_text);
}

} // namespace tavo
