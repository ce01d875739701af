#include "strategy/editor/ui/explanation_card.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "widgets/ui/glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavo {

namespace {

QPen linePen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void drawArrow(QPainter& p, const QRectF& b, const QColor& color, bool down)
{
    const qreal w = b.width();
    const qreal x = b.center().x();
    const qreal top = b.top() + w * 0.14;
    const qreal bottom = b.bottom() - w * 0.14;
    p.setPen(linePen(color, w * 0.1));
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    const qreal tip = down ? bottom : top;
    const qreal back = down ? tip - w * 0.3 : tip + w * 0.3;
    p.drawLine(QPointF(x, tip), QPointF(x - w * 0.28, back));
    p.drawLine(QPointF(x, tip), QPointF(x + w * 0.28, back));
}

void drawCoin(QPainter& p, const QRectF& b, const QColor& color)
{
    const qreal w = b.width();
    p.setPen(linePen(color, w * 0.09));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(b.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1));
    // A yuan sign in the middle.
    const QPointF c = b.center();
    const qreal s = w * 0.17;
    p.setPen(linePen(color, w * 0.08));
    p.drawLine(QPointF(c.x() - s, c.y() - s * 1.25), QPointF(c.x(), c.y()));
    p.drawLine(QPointF(c.x() + s, c.y() - s * 1.25), QPointF(c.x(), c.y()));
    p.drawLine(QPointF(c.x(), c.y()), QPointF(c.x(), c.y() + s * 1.4));
    p.drawLine(QPointF(c.x() - s * 0.8, c.y() + s * 0.15), QPointF(c.x() + s * 0.8, c.y() + s * 0.15));
    p.drawLine(QPointF(c.x() - s * 0.8, c.y() + s * 0.75), QPointF(c.x() + s * 0.8, c.y() + s * 0.75));
}

void drawBook(QPainter& p, const QRectF& b, const QColor& color)
{
    const qreal w = b.width();
    const qreal top = b.top() + w * 0.2;
    const qreal bottom = b.bottom() - w * 0.16;
    const qreal mid = b.center().x();
    const qreal left = b.left() + w * 0.08;
    const qreal right = b.right() - w * 0.08;
    p.setPen(linePen(color, w * 0.08));
    p.setBrush(Qt::NoBrush);
    // Two pages that dip towards the spine.
    QPainterPath leftPage;
    leftPage.moveTo(mid, top + w * 0.06);
    leftPage.cubicTo(mid - w * 0.12, top - w * 0.04, left + w * 0.08, top - w * 0.02, left, top);
    leftPage.lineTo(left, bottom - w * 0.06);
    leftPage.cubicTo(left + w * 0.08, bottom - w * 0.08, mid - w * 0.12, bottom - w * 0.1, mid, bottom);
    leftPage.closeSubpath();
    QPainterPath rightPage;
    rightPage.moveTo(mid, top + w * 0.06);
    rightPage.cubicTo(mid + w * 0.12, top - w * 0.04, right - w * 0.08, top - w * 0.02, right, top);
    rightPage.lineTo(right, bottom - w * 0.06);
    rightPage.cubicTo(right - w * 0.08, bottom - w * 0.08, mid + w * 0.12, bottom - w * 0.1, mid, bottom);
    rightPage.closeSubpath();
    p.drawPath(leftPage);
    p.drawPath(rightPage);
}

} // namespace

void drawExplanationIcon(QPainter& p, const QRectF& box, ExplanationIcon icon, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case ExplanationIcon::Book:
        drawBook(p, box, color);
        break;
    case ExplanationIcon::ArrowDown:
        drawArrow(p, box, color, true);
        break;
    case ExplanationIcon::ArrowUp:
        drawArrow(p, box, color, false);
        break;
    case ExplanationIcon::Coin:
        drawCoin(p, box, color);
        break;
    case ExplanationIcon::Shield:
        drawShieldGlyph(p, box.adjusted(box.width() * 0.08, box.height() * 0.04, -box.width() * 0.08, -box.height() * 0.04), color,
                        box.width() * 0.08);
        break;
    }
    p.restore();
}

QPixmap explanationIconPixmap(ExplanationIcon icon, const QColor& color, int size)
{
    QPixmap pm(size * 2, size * 2);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(2);
    QPainter p(&pm);
    drawExplanationIcon(p, QRectF(0, 0, size, size), icon, color);
    return pm;
}

QPixmap explanationBadgePixmap(ExplanationIcon icon, const QColor& color, int size)
{
    QPixmap pm(size * 2, size * 2);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(2);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color, 0.14));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.3, size * 0.3);
    const qreal inset = size * 0.22;
    drawExplanationIcon(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset), icon, color);
    return pm;
}

ExplanationIcon ruleSetIcon(RuleSet set)
{
    switch (set) {
    case RuleSet::Buy:
        return ExplanationIcon::ArrowDown;
    case RuleSet::Sell:
        return ExplanationIcon::ArrowUp;
    case RuleSet::TakeProfit:
        return ExplanationIcon::Coin;
    case RuleSet::StopLoss:
        break;
    }
    return ExplanationIcon::Shield;
}

QColor ruleSetColor(RuleSet set, const ThemeTokens& t)
{
    switch (set) {
    case RuleSet::Buy:
        return t.dark ? QColor(0x34, 0xD3, 0x99) : QColor(0x10, 0xB9, 0x81);
    case RuleSet::Sell:
        return t.dark ? QColor(0xF8, 0x71, 0x71) : QColor(0xEF, 0x44, 0x44);
    case RuleSet::TakeProfit:
        return t.dark ? QColor(0xFB, 0xBF, 0x24) : QColor(0xF5, 0x9E, 0x0B);
    case RuleSet::StopLoss:
        break;
    }
    return t.dark ? QColor(0xA7, 0x8B, 0xFA) : QColor(0x8B, 0x5C, 0xF6);
}

ExplanationCard::ExplanationCard(RuleSet set, const QString& title, const QString& text, bool dark, QWidget* parent)
    : QWidget(parent), m_set(set), m_title(title), m_text(text), m_dark(dark), m_icon(new QLabel(this)),
      m_titleLabel(new QLabel(this)), m_body(new QLabel(this))
{
    setObjectName(QStringLiteral("explanationCard_%1").arg(int(set)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 14);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_icon->setFixedSize(26, 26);
    head->addWidget(m_icon);
    m_titleLabel->setTextFormat(Qt::PlainText);
    head->addWidget(m_titleLabel, 1);
    col->addLayout(head);
    m_body->setObjectName(QStringLiteral("explanationText"));
    m_body->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::NoTextInteraction);
    col->addWidget(m_body);
    RefreshHub::instance().add(this, this);
    refresh();
}

ThemeTokens ExplanationCard::tokens() const
{
    const ThemeTokens& now = ThemeTokens::current();
    return now.dark == m_dark ? now : ThemeTokens::make(m_dark, now.scheme, now.textScale);
}

QString ExplanationCard::titleText() const
{
    return m_titleLabel->text();
}

QString ExplanationCard::bodyText() const
{
    return m_body->text();
}

void ExplanationCard::refresh()
{
    const ThemeTokens t = tokens();
    const QColor accent = ruleSetColor(m_set, t);
    m_icon->setPixmap(explanationBadgePixmap(ruleSetIcon(m_set), accent, 26));
    m_titleLabel->setFont(t.bodyFont(14, 600));
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(accent.name()));
    m_titleLabel->setText(localizeText(m_title));
    m_body->setText(localizeText(m_text));
    m_body->setFont(t.bodyFont(14));
    m_body->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    update();
}

void ExplanationCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens t = tokens();
    const QColor accent = ruleSetColor(m_set, t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(accent, t.dark ? 0.35 : 0.25), 1));
    p.setBrush(withOpacity(accent, t.dark ? 0.1 : 0.06));
    p.drawRoundedRect(box, 12, 12);
}

ExplanationCardList::ExplanationCardList(const std::array<QString, 4>& titles, const std::array<QString, 4>& texts, bool dark,
                                         int width, QWidget* parent)
    : QScrollArea(parent), m_width(width), m_column(new QWidget)
{
    setObjectName(QStringLiteral("explanationCards"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
        auto* card = new ExplanationCard(kRuleSets[i], titles[i], texts[i], dark, m_column);
        m_cards << card;
        col->addWidget(card);
    }
    col->addStretch(1);
    setWidget(m_column);
    // setWidget fills the column with the window colour: the sheet's own surface shows through.
    m_column->setAutoFillBackground(false);
}

QSize ExplanationCardList::sizeHint() const
{
    const int w = viewport()->width() > 0 && isVisible() ? viewport()->width() : m_width;
    return {m_width, m_column->layout()->hasHeightForWidth() ? m_column->layout()->heightForWidth(w) : m_column->sizeHint().height()};
}

QSize ExplanationCardList::minimumSizeHint() const
{
    return {0, 120};
}

} // namespace tavo
