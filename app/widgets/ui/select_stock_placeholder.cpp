#include "widgets/ui/select_stock_placeholder.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tavo {

namespace {
constexpr qreal kPlaceholderTextSize = 14;
constexpr qreal kPlaceholderSideRoom = 16;

// Three candles with wicks: a short one, a tall one, one in between, bodies filled. One path
// filled once, so the faint colour does not darken where a wick crosses its body.
void drawCandlestickGlyph(QPainter& p, const QRectF& b, const QColor& c)
{
    struct Candle {
        qreal x, wickTop, bodyTop, bodyBottom, wickBottom;
    };
    static constexpr Candle kCandles[] = {
        {0.2, 0.3, 0.42, 0.74, 0.86},
        {0.5, 0.08, 0.2, 0.6, 0.72},
        {0.8, 0.22, 0.32, 0.56, 0.68},
    };
    const qreal bodyW = b.width() * 0.18;
    const qreal wick = std::max<qreal>(1.5, b.width() * 0.05);
    QPainterPath glyph;
    glyph.setFillRule(Qt::WindingFill);
    for (const Candle& k : kCandles) {
        const qreal x = b.left() + k.x * b.width();
        const qreal top = b.top() + k.wickTop * b.height();
        const qreal bottom = b.top() + k.wickBottom * b.height();
        glyph.addRoundedRect(QRectF(x - wick / 2, top, wick, bottom - top), wick / 2, wick / 2);
        const QRectF body(x - bodyW / 2, b.top() + k.bodyTop * b.height(), bodyW, (k.bodyBottom - k.bodyTop) * b.height());
        glyph.addRoundedRect(body, bodyW * 0.15, bodyW * 0.15);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(glyph.simplified(), c);
    p.restore();
}
} // namespace

SelectStockPlaceholder::SelectStockPlaceholder(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    RefreshHub::instance().add(this, this);
}

QString SelectStockPlaceholder::message() const
{
    return localizeText(QStringLiteral("请在左侧列表中选择标的查看走势"));
}

QColor SelectStockPlaceholder::textColor() const
{
    return ThemeTokens::current().textMuted;
}

QColor SelectStockPlaceholder::iconColor() const
{
    QColor c = textColor();
    c.setAlphaF(c.alphaF() * kIconOpacity);
    return c;
}

QFont SelectStockPlaceholder::textFont() const
{
    return ThemeTokens::current().bodyFont(kPlaceholderTextSize);
}

QRectF SelectStockPlaceholder::textRect() const
{
    // The line wraps when the detail side is narrower than it.
    const qreal room = std::max<qreal>(1, width() - 2 * kPlaceholderSideRoom);
    const QRectF text = QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, room, 1e6),
                                                              Qt::AlignHCenter | Qt::TextWordWrap, message());
    const qreal blockH = kIconSize + kIconTextGap + text.height();
    const qreal top = (height() - blockH) / 2 + kIconSize + kIconTextGap;
    return QRectF(kPlaceholderSideRoom, top, room, text.height());
}

QRectF SelectStockPlaceholder::iconRect() const
{
    const QRectF text = textRect();
    return QRectF((width() - kIconSize) / 2.0, text.top() - kIconTextGap - kIconSize, kIconSize, kIconSize);
}

QSize SelectStockPlaceholder::sizeHint() const
{
    const QFontMetricsF fm(textFont());
    return {int(std::ceil(fm.horizontalAdvance(message()) + 2 * kPlaceholderSideRoom)),
            int(std::ceil(kIconSize + kIconTextGap + fm.height()))};
}

QSize SelectStockPlaceholder::minimumSizeHint() const
{
    return {0, 0};
}

void SelectStockPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawCandlestickGlyph(p, iconRect(), iconColor());
    p.setFont(textFont());
    p.setPen(textColor());
    p.drawText(textRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message());
}

} // namespace tavo
