/*
 * Paints the two text strips that describe one tracked position: a detail line and a pill-shaped
 * badge. Each widget keeps the value last given to it, ignores a repeat of the same value and
 * otherwise asks for a repaint, so all drawing happens in paintEvent. Both register with
 * RefreshHub when built, and refresh() measures and paints them again. The detail line's text()
 * and its painting share one helper, which keeps their wording the same.
 */
#include "watchlist/ui/tracking_chart_header.h"

#include "base/stock_code_helpers.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/portfolio_summary.h"
#include "watchlist/ui/tracking_rows.h"
#include "widgets/ui/etf_badge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <cmath>

namespace tavo {

namespace {

// The pieces of the detail line: the bold stock, then the two prices.
struct DetailPieces {
    QString stock;
    QString cost;
    QString current;
    QString rate;
};

// Both prices are formatted with the position's code, so the code decides how they are written
// out.
DetailPieces detailPieces(const TrackedPosition& p)
{
    return {localizeName(p.name) + QStringLiteral(" (") + p.code + QLatin1Char(')'),
            localizeText(QStringLiteral("建仓成本")) + QStringLiteral(": ¥") + formatPrice(p.costPrice, p.code),
            localizeText(QStringLiteral("现价")) + QStringLiteral(": ¥") + formatPrice(p.currentPrice, p.code),
            portfolioPercentText(p.profitRate)};
}

} // namespace

TrackingDetailLine::TrackingDetailLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrackingDetailLine"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
}

void TrackingDetailLine::setPosition(const std::optional<TrackedPosition>& position)
{
    if (position == m_position)
        return;
    m_position = position;
    // A repaint is enough here, because sizeHint() does not depend on the position.
    update();
}

QString TrackingDetailLine::text() const
{
    if (!m_position)
        return {};
    const DetailPieces d = detailPieces(*m_position);
    QStringList parts{d.stock};
    if (isEtfCode(m_position->code))
        parts << QStringLiteral("ETF");
    parts << d.cost << d.current << d.rate;
    return parts.join(QLatin1Char(' '));
}

void TrackingDetailLine::refresh()
{
    updateGeometry();
    update();
}

QSize TrackingDetailLine::sizeHint() const
{
    // The height follows the scaled text size: if scaled(14) gives 14, 19.6 rounds up to 20 and
    // the line is 34 high.
    return {600, int(std::ceil(ThemeTokens::current().scaled(14) * 1.4)) + 14};
}

QSize TrackingDetailLine::minimumSizeHint() const
{
    return {200, sizeHint().height()};
}

void TrackingDetailLine::paintEvent(QPaintEvent*)
{
    if (!m_position)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    const DetailPieces d = detailPieces(*m_position);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF line = QRectF(rect()).adjusted(4, 0, -4, 0);
    double x = line.left();
    // Draws one piece at x and moves x past the text as shown, plus the gap. A piece that does not
    // fit is elided, and once x has passed the right edge the room is clamped to 0.
    const auto draw = [&](const QString& text, const QFont& font, const QColor& ink, double gapAfter) {
        const QFontMetricsF fm(font);
        const double room = std::max(0.0, line.right() - x);
        const QString shown = fm.elidedText(text, Qt::ElideRight, room);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x, line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += fm.horizontalAdvance(shown) + gapAfter;
    };
    draw(d.stock, t.bodyFont(14, 700), t.text, 8);
    if (isEtfCode(m_position->code) && x < line.right()) {
        const QSizeF s = EtfBadge::badgeSize();
        EtfBadge::paint(p, QRectF(x, line.center().y() - s.height() / 2, s.width(), s.height()), t.dark);
        x += s.width() + 10;
    }
    draw(d.cost, t.numberFont(12.5, 500), t.textMuted, 14);
    draw(d.current, t.numberFont(12.5, 500), t.textMuted, 12);
    // A return of exactly 0 takes the up colour.
    const QColor ink = m_position->profitRate >= 0 ? upColor(t.dark) : downColor(t.dark);
    const QSizeF chip = trackingChipSize(d.rate, 12);
    // The chip is left out whole when it does not fit, since a cut-off percentage could be
    // misread.
    if (x + chip.width() <= line.right())
        paintTrackingChip(p, QRectF(x, line.center().y() - chip.height() / 2, chip.width(), chip.height()), d.rate, ink, 12, 0.12);
}

TrackingChartBadge::TrackingChartBadge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrackingChartBadge"));
    setAttribute(Qt::WA_TranslucentBackground);
    RefreshHub::instance().add(this, this);
}

void TrackingChartBadge::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void TrackingChartBadge::refresh()
{
    updateGeometry();
    update();
}

QSize TrackingChartBadge::sizeHint() const
{
    return {300, 30};
}

void TrackingChartBadge::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = t.bodyFont(11.5, 600);
    const QFontMetricsF fm(font);
    // The 20 is the pill's left offset of 4 plus its 16 of inner padding, so fully elided text
    // ends the pill at the widget's right edge.
    const double room = std::max(0.0, width() - 20.0);
    const QString shown = fm.elidedText(m_text, Qt::ElideRight, room);
    // At the hinted height of 30 the 22-high pill starts at y = 4; the corner radius of 11 is half
    // its height, which rounds the ends fully.
    const QRectF pill(4, (height() - 22) / 2.0, fm.horizontalAdvance(shown) + 16, 22);
    p.setPen(QPen(withOpacity(t.primary, 0.35), 1));
    p.setBrush(withOpacity(t.primary, t.dark ? 0.18 : 0.10));
    p.drawRoundedRect(pill, 11, 11);
    p.setFont(font);
    p.setPen(t.primary);
    p.drawText(pill, Qt::AlignCenter, shown);
}

QString trackingChartBadgeText(const TrackedPosition& p)
{
    // The fallback tag is app wording and goes through localizeText, while a stored tag is treated
    // as a name.
    const QString tag = p.strategyTag.isEmpty() ? localizeText(QStringLiteral("策略跟跑")) : localizeName(p.strategyTag);
    return localizeText(QStringLiteral("模拟持仓")) + QStringLiteral(" · ") + tag + QStringLiteral(" · ")
           + localizeText(QStringLiteral("建仓日")) + QStringLiteral(": ") + p.buyDate;
}

} // namespace tavo
