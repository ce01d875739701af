/*
 * Paints an icon and a message as one block centred in the widget. textRect measures the wrapped
 * message and places the block, iconRect hangs the icon above that result, and paintEvent uses
 * both, so the icon moves up as the text takes more lines.
 */
#include "widgets/ui/select_stock_placeholder.h"
#include "widgets/ui/material_icon.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tavo {

namespace {
constexpr qreal kPlaceholderTextSize = 14;
constexpr qreal kPlaceholderSideRoom = 16;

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
    // Multiplied in rather than set, so a muted colour that is already translucent becomes fainter
    // still.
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
    // The height of 1e6 leaves only the width to limit the text. The wrap flag must match the one
    // in paintEvent, or the measured height would not fit what is drawn.
    const QRectF text = QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, room, 1e6),
                                                              Qt::AlignHCenter | Qt::TextWordWrap, message());
    const qreal blockH = kIconSize + kIconTextGap + text.height();
    // In a height of 300 with 20 of text the block is 80 high, starts at 110 and has its text at
    // 170.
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
    // The hint is for the message on one line; wrapping is left to textRect.
    const QFontMetricsF fm(textFont());
    return {int(std::ceil(fm.horizontalAdvance(message()) + 2 * kPlaceholderSideRoom)),
            int(std::ceil(kIconSize + kIconTextGap + fm.height()))};
}

QSize SelectStockPlaceholder::minimumSizeHint() const
{
    // Lets a layout shrink the widget below its hint.
    return {0, 0};
}

void SelectStockPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMaterialIcon(p, iconRect(), "candlestick_chart", iconColor());
    p.setFont(textFont());
    p.setPen(textColor());
    p.drawText(textRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message());
}

} // namespace tavo
