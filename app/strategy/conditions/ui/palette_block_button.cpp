/*
 * Draws a block as a tinted, rounded pill, and provides a clickable chip that paints itself with
 * that same painter. Each paint of the chip starts from the base look for its colour and theme,
 * then strengthens the fill for hover or press and the border for focus, and finally sets the text
 * in the matching ink. Font and text determine the chip's width, so a change to either asks the
 * layout for new geometry as well as a repaint.
 */
#include "strategy/conditions/ui/palette_block_button.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

namespace {
constexpr int kPaletteChipPadX = 14;
} // namespace

BlockPillLook BlockPillLook::of(const QColor& kind, bool dark)
{
    BlockPillLook look;
    look.kind = kind;
    look.dark = dark;
    look.fillOpacity = dark ? 0.18 : 0.10;
    return look;
}

void paintBlockPill(QPainter& p, const QRectF& rect, const BlockPillLook& look)
{
    const double bw = look.borderWidth;
    // The pen is centred on its path, so the path moves in by half the border: at 1.5 wide that is
    // 0.75 per side, which keeps the stroke inside rect.
    const QRectF pill = rect.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    // The half-height limit matters only for pills lower than 16; a chip 30 high with a 1.0 border
    // has 14.5 to spare and gets 8.
    const qreal r = std::min<qreal>(8, pill.height() / 2);
    p.setBrush(withOpacity(look.kind, look.fillOpacity));
    p.setPen(QPen(look.border.isValid() ? look.border : withOpacity(look.kind, look.borderOpacity), bw));
    p.drawRoundedRect(pill, r, r);
}

QColor blockPillInk(const QColor& kind, bool dark)
{
    return dark ? mixColor(kind, QColor(Qt::white), 0.25) : mixColor(kind, QColor(Qt::black), 0.25);
}

PaletteBlockButton::PaletteBlockButton(const QString& text, const QColor& kind, bool dark, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_dark(dark)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    refresh();
}

void PaletteBlockButton::setDisplayText(const QString& text)
{
    setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize PaletteBlockButton::sizeHint() const
{
    return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 2 * kPaletteChipPadX, kHeight);
}

void PaletteBlockButton::refresh()
{
    setFont(ThemeTokens::current().bodyFont(13, 600));
    setAccessibleName(text());
    updateGeometry();
    update();
}

void PaletteBlockButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaletteBlockButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PaletteBlockButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BlockPillLook look = BlockPillLook::of(m_kind, m_dark);
    // Press is tested first because a pressed chip is normally hovered too. In the dark theme the
    // fill goes from 0.18 to 0.26 on hover and 0.34 on press.
    if (isDown())
        look.fillOpacity += 0.16;
    else if (m_hovered)
        look.fillOpacity += 0.08;
    if (hasFocus()) {
        look.border = m_kind;
        look.borderWidth = 1.5;
    }
    paintBlockPill(p, QRectF(rect()), look);
    p.setPen(blockPillInk(m_kind, m_dark));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace tavo
