/*
 * Draws a small rounded tag with a fixed text, either as a widget or straight into another
 * painter's box. Measuring and painting build the same font from the current theme, so a box of
 * badgeSize fits the text at the current text scale. The widget registers for refreshes and fixes
 * its size anew on each one.
 */
#include "widgets/ui/etf_badge.h"

#include "widgets/responsive_layout.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tavo {

namespace {
const QString kText = QStringLiteral("ETF");
constexpr qreal kEtfPadH = 4.5;
constexpr qreal kEtfPadV = 1;

QFont etfBadgeFont()
{
    const ThemeTokens& t = ThemeTokens::current();
    ThemeTextStyle s = t.numberStyle.withSize(10).withWeight(700);
    s.letterSpacing = 0.3;
    return s.toFont(t.textScale);
}
} // namespace

EtfBadge::EtfBadge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    refresh();
}

QSizeF EtfBadge::badgeSize()
{
    const QFontMetricsF fm(etfBadgeFont());
    // Rounded up to whole pixels, so the later toSize() cannot take width from the text.
    return {std::ceil(fm.horizontalAdvance(kText) + 2 * kEtfPadH), std::ceil(fm.height() + 2 * kEtfPadV)};
}

void EtfBadge::refresh()
{
    setFixedSize(badgeSize().toSize());
    update();
}

QSize EtfBadge::sizeHint() const
{
    return badgeSize().toSize();
}

void EtfBadge::paint(QPainter& painter, const QRectF& box, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(0xFF2196F3);
    fill.setAlphaF(dark ? 0.20 : 0.10);
    QColor line = QColor::fromRgba(0xFF2196F3);
    line.setAlphaF(dark ? 0.40 : 0.25);
    painter.setPen(QPen(line, 0.6));
    painter.setBrush(fill);
    // The inset is half the 0.6 px pen, which keeps the whole outline inside the box.
    painter.drawRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), UiRadii::small, UiRadii::small);
    painter.setFont(etfBadgeFont());
    painter.setPen(QColor::fromRgba(dark ? 0xFF60A5FA : 0xFF2563EB));
    painter.drawText(box, Qt::AlignCenter, kText);
    painter.restore();
}

void EtfBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), ThemeTokens::current().dark);
}

} // namespace tavo
