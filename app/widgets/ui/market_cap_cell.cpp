/*
 * Turns a market cap into a whole-number text, then measures it or paints it on a rounded badge.
 * The short overloads make the font and metrics and pass them to the long ones, so both ways give
 * the same result. Callers of the long ones must pass metrics of that same font, since they decide
 * the wrapping and the line spacing.
 */
#include "widgets/ui/market_cap_cell.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"

#include <QFontMetricsF>
#include <cmath>

namespace tavo {

namespace {
constexpr double kCapPadH = 5;
constexpr double kCapPadV = 1.5;
constexpr double kCapRadius = 4;

QFont cellFont(const MarketCapCell::Input& input)
{
    return ThemeTokens::current().numberFont(input.fontSize, 600);
}
} // namespace

QString MarketCapCell::text(double marketCap)
{
    // NaN and the infinities read as 0, because converting them to qint64 is undefined.
    const double whole = std::isfinite(marketCap) ? std::trunc(marketCap) : 0;
    return QString::number(qint64(whole)) + localizeText(QStringLiteral("亿"));
}

QFont MarketCapCell::font(const Input& input)
{
    return cellFont(input);
}

QSizeF MarketCapCell::size(const Input& input)
{
    return size(input, QFontMetricsF(cellFont(input)));
}

QSizeF MarketCapCell::size(const Input& input, const QFontMetricsF& fm)
{
    // Leaves one spare pixel of width: an advance of 30.2 gives ceil(41.2) = 42, so paint() has 32
    // of room and keeps one line.
    return {std::ceil(fm.horizontalAdvance(text(input.marketCap)) + 2 * kCapPadH + 1), std::ceil(fm.height() + 2 * kCapPadV)};
}

void MarketCapCell::paint(QPainter& p, const QRectF& box, const Input& input)
{
    const QFont font = cellFont(input);
    paint(p, box, input, font, QFontMetricsF(font));
}

void MarketCapCell::paint(QPainter& p, const QRectF& box, const Input& input, const QFont& font, const QFontMetricsF& fm)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QString whole = text(input.marketCap);
    const int room = int(std::floor(box.width() - 2 * kCapPadH));
    // A text that fits (the usual case) is one line without a text layout.
    const QStringList lines = fm.horizontalAdvance(whole) <= room ? QStringList{whole} : ElidedLabel::wrapLines(whole, font, room, 2);
    const double textH = double(std::max<qsizetype>(1, lines.size())) * fm.height();
    // The badge is never taller than the box and is centred in it: one line of 13 in a box of 30
    // gives a badge of 16 that starts 7 below the top.
    const double h = std::min(box.height(), textH + 2 * kCapPadV);
    const QRectF badge(box.left(), box.center().y() - h / 2, box.width(), h);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(input.dark ? withOpacity(Qt::white, 0.06) : withOpacity(Qt::black, 0.045));
    p.drawRoundedRect(badge, kCapRadius, kCapRadius);
    p.setFont(font);
    p.setPen(withOpacity(t.text, input.dark ? 0.85 : 0.78));
    double y = badge.top() + kCapPadV;
    for (const QString& line : lines) {
        p.drawText(QRectF(badge.left() + kCapPadH, y, badge.width() - 2 * kCapPadH, fm.height()), Qt::AlignCenter, line);
        y += fm.height();
    }
    p.restore();
}

} // namespace tavo
