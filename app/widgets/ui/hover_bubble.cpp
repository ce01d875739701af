/*
 * Shows a short text in a frameless tooltip window that lets input through. The constructor breaks
 * the text into lines and sizes the window from them, so showBelow can centre it before it is
 * shown. Painting reuses the stored font and lines and reads only the colours from the current
 * theme.
 */
#include "widgets/ui/hover_bubble.h"

#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "theme/ui/window_shape.h"

#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

namespace tavo {

namespace {
constexpr int kRoom = 10; // around the bubble, for its shadow
constexpr int kBubblePadH = 8;
constexpr int kBubblePadV = 5;
constexpr int kMaxWidth = 260;
constexpr qreal kBubbleRadius = 6;
constexpr qreal kBubbleTextSize = 11.5;
constexpr qreal kBubbleLineHeight = 1.35;
} // namespace

HoverBubble::HoverBubble(const QString& text)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      m_text(text)
{
    // This has to stay the same rounded rectangle that paintEvent fills. It sits 3 px above the
    // middle of the window, leaving 7 px over it and 13 px under it for a shadow that falls
    // downwards.
    prepareShapedWindow(this, [](const QWidget* w) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(w->rect()).adjusted(kRoom, kRoom - 3, -kRoom, -kRoom - 3), kBubbleRadius, kBubbleRadius);
        return shape;
    });
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutText();
}

HoverBubble* HoverBubble::showBelow(QWidget* anchor, const QString& text, int durationMs)
{
    auto* bubble = new HoverBubble(text);
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    // The visible bubble begins 7 px down inside the window, so its top lands 3 px below the
    // anchor: -10 + 6 + 7.
    bubble->move(below.x() - bubble->width() / 2, below.y() - kRoom + 6);
    bubble->show();
    // The bubble is the timer's context object, so the call is dropped if the bubble was closed
    // and deleted earlier.
    if (durationMs > 0)
        QTimer::singleShot(durationMs, bubble, &QWidget::close);
    return bubble;
}

void HoverBubble::layoutText()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_font = t.bodyFont(kBubbleTextSize);
    m_lineHeight = kBubbleTextSize * t.textScale * kBubbleLineHeight;
    m_lines.clear();
    QTextLayout layout(m_text, m_font);
    layout.beginLayout();
    qreal widest = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line breaks, so it must be set before the line's start and
        // length are read.
        line.setLineWidth(kMaxWidth);
        m_lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // At text scale 1 a line is 11.5 * 1.35 = 15.525 high, so two lines make the window 32 + 10 +
    // 20 = 62 high.
    resize(int(std::ceil(widest)) + 2 * kBubblePadH + 2 * kRoom,
           int(std::ceil(m_lineHeight * m_lines.size())) + 2 * kBubblePadV + 2 * kRoom);
}

void HoverBubble::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = QRectF(rect()).adjusted(kRoom, kRoom - 3, -kRoom, -kRoom - 3);
    paintBoxShadows(p, bubble, kBubbleRadius, {BoxShadow{QColor(0, 0, 0, 46), QPointF(0, 3), 8, 0}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(t.dark ? 0xFF2C2C2Eu : 0xE61C1C1Eu));
    p.drawRoundedRect(bubble, kBubbleRadius, kBubbleRadius);
    p.setPen(Qt::white);
    p.setFont(m_font);
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRectF line(bubble.left() + kBubblePadH, bubble.top() + kBubblePadV + i * m_lineHeight, bubble.width() - 2 * kBubblePadH,
                          m_lineHeight);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_lines[i]);
    }
}

} // namespace tavo
