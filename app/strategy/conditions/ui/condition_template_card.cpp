#include "strategy/conditions/ui/condition_template_card.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {
constexpr int kCardPad = 14;
constexpr int kTile = 40;
constexpr int kPlusRoom = 34;
constexpr int kTitleGap = 3;
} // namespace

void drawTemplateIcon(QPainter& p, const QRectF& box, TemplateIcon icon, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QRectF b(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    auto at = [&b](qreal x, qreal y) { return QPointF(b.left() + x * b.width(), b.top() + y * b.height()); };
    QPen pen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case TemplateIcon::TrendUp: {
        QPainterPath line;
        line.moveTo(at(0.08, 0.76));
        line.lineTo(at(0.38, 0.46));
        line.lineTo(at(0.56, 0.62));
        line.lineTo(at(0.9, 0.28));
        p.drawPath(line);
        QPainterPath head;
        head.moveTo(at(0.64, 0.26));
        head.lineTo(at(0.92, 0.26));
        head.lineTo(at(0.92, 0.54));
        p.drawPath(head);
        break;
    }
    case TemplateIcon::Rocket: {
        QPainterPath body;
        body.moveTo(at(0.5, 0.06));
        body.cubicTo(at(0.72, 0.22), at(0.7, 0.52), at(0.64, 0.7));
        body.lineTo(at(0.36, 0.7));
        body.cubicTo(at(0.3, 0.52), at(0.28, 0.22), at(0.5, 0.06));
        p.drawPath(body);
        p.drawEllipse(QRectF(at(0.44, 0.3), QSizeF(b.width() * 0.12, b.height() * 0.12)));
        p.drawLine(at(0.36, 0.56), at(0.22, 0.72));
        p.drawLine(at(0.64, 0.56), at(0.78, 0.72));
        p.drawLine(at(0.5, 0.8), at(0.5, 0.94));
        break;
    }
    case TemplateIcon::HorizontalRule:
        p.drawLine(at(0.12, 0.5), at(0.88, 0.5));
        pen.setWidthF(s * 0.06);
        p.setPen(pen);
        p.drawLine(at(0.22, 0.3), at(0.78, 0.3));
        p.drawLine(at(0.22, 0.7), at(0.78, 0.7));
        break;
    case TemplateIcon::Bolt: {
        QPainterPath bolt;
        bolt.moveTo(at(0.58, 0.06));
        bolt.lineTo(at(0.2, 0.56));
        bolt.lineTo(at(0.48, 0.56));
        bolt.lineTo(at(0.4, 0.94));
        bolt.lineTo(at(0.8, 0.42));
        bolt.lineTo(at(0.52, 0.42));
        bolt.closeSubpath();
        p.setBrush(color);
        p.drawPath(bolt);
        break;
    }
    case TemplateIcon::Waves:
        for (qreal y : {0.32, 0.56, 0.8}) {
            QPainterPath wave;
            wave.moveTo(at(0.08, y));
            wave.cubicTo(at(0.22, y - 0.14), at(0.34, y - 0.14), at(0.5, y));
            wave.cubicTo(at(0.66, y + 0.14), at(0.78, y + 0.14), at(0.92, y));
            p.drawPath(wave);
        }
        break;
    case TemplateIcon::Shield:
        paintMaterialIcon(p, b.adjusted(s * 0.08, s * 0.04, -s * 0.08, -s * 0.04), "verified_user", color);
        break;
    case TemplateIcon::LabelImportant: {
        QPainterPath tag;
        tag.moveTo(at(0.08, 0.26));
        tag.lineTo(at(0.66, 0.26));
        tag.lineTo(at(0.92, 0.5));
        tag.lineTo(at(0.66, 0.74));
        tag.lineTo(at(0.08, 0.74));
        tag.lineTo(at(0.3, 0.5));
        tag.closeSubpath();
        p.setBrush(color);
        p.drawPath(tag);
        break;
    }
    case TemplateIcon::BarChart:
        pen.setWidthF(s * 0.14);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(at(0.22, 0.88), at(0.22, 0.52));
        p.drawLine(at(0.5, 0.88), at(0.5, 0.16));
        p.drawLine(at(0.78, 0.88), at(0.78, 0.38));
        break;
    }
    p.restore();
}

ConditionTemplateCard::ConditionTemplateCard(const PickerContext& context, const ConditionTemplate& entry, QWidget* parent)
    : QAbstractButton(parent), m_entry(entry), m_accent(context.accentColor), m_dark(context.isDark),
      m_colors(PickerPalette::of(context.isDark))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_title = new ElidedLabel(2, this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_desc = new ElidedLabel(2, this);
    m_desc->setAttribute(Qt::WA_TransparentForMouseEvents);
    RefreshHub::instance().add(this, this);
    refresh();
}

QString ConditionTemplateCard::displayedTitle() const
{
    return m_title->text();
}

QString ConditionTemplateCard::displayedDescription() const
{
    return m_desc->text();
}

int ConditionTemplateCard::heightForWidth(int width) const
{
    const int textW = std::max(40, width - kCardPad * 2 - kTile - 12 - kPlusRoom);
    const int texts = m_title->heightForWidth(textW) + kTitleGap + m_desc->heightForWidth(textW);
    return std::max(kTile, texts) + 2 * kCardPad;
}

QSize ConditionTemplateCard::sizeHint() const
{
    return QSize(480, heightForWidth(480));
}

void ConditionTemplateCard::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setText(localizeText(m_entry.title));
    m_title->setTextFont(t.bodyFont(14, 700));
    m_title->setColor(m_colors.text);
    m_desc->setText(localizeText(m_entry.desc));
    m_desc->setTextFont(t.bodyFont(12));
    m_desc->setColor(m_colors.muted);
    setAccessibleName(m_title->text());
    setAccessibleDescription(m_desc->text());
    updateGeometry();
    placeTexts();
    update();
}

void ConditionTemplateCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeTexts();
}

void ConditionTemplateCard::placeTexts()
{
    const int left = kCardPad + kTile + 12;
    const int textW = std::max(40, width() - left - kCardPad - kPlusRoom);
    const int titleH = m_title->heightForWidth(textW);
    const int descH = m_desc->heightForWidth(textW);
    const int top = std::max(kCardPad, (height() - titleH - kTitleGap - descH) / 2);
    m_title->setGeometry(left, top, textW, titleH);
    m_desc->setGeometry(left, top + titleH + kTitleGap, textW, descH);
}

void ConditionTemplateCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ConditionTemplateCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ConditionTemplateCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor own = QColor::fromRgba(m_entry.color);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_dark ? QColor(255, 255, 255, 8) : QColor(Qt::white);
    if (isDown())
        fill = withOpacity(m_accent, 0.12);
    else if (m_hovered)
        fill = withOpacity(m_accent, m_dark ? 0.10 : 0.05);
    p.setBrush(fill);
    p.setPen(QPen(m_hovered || hasFocus() ? withOpacity(m_accent, 0.55) : m_colors.outline, hasFocus() ? 1.4 : 1.0));
    p.drawRoundedRect(card, 14, 14);

    const QRectF tile(kCardPad, (height() - kTile) / 2.0, kTile, kTile);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(own, m_dark ? 0.22 : 0.13));
    p.drawRoundedRect(tile, 11, 11);
    drawTemplateIcon(p, tile.adjusted(10, 10, -10, -10), m_entry.icon, own);

    const QRectF plus(width() - kCardPad - 22, (height() - 22) / 2.0, 22, 22);
    p.setPen(QPen(m_accent, 1.6));
    p.setBrush(m_hovered ? withOpacity(m_accent, 0.14) : QColor(Qt::transparent));
    p.drawEllipse(plus.adjusted(1, 1, -1, -1));
    p.setPen(QPen(m_accent, 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = plus.center();
    p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
    p.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
}

} // namespace tavo
