/*
 * Paints a small centred notice on one line or, when the width is short, on two compact lines.
 * Texts come from a process-wide source, or from the defaults in Texts, and refresh() keeps
 * localised copies in m_texts. needsTwoLines picks the form from an estimated width, and
 * boxSizeFor measures that form with the real font. Size hints, heightForWidth and painting share
 * these two, so the reserved height and the drawn box agree.
 */
#include "widgets/ui/disclaimer_banner.h"

#include "widgets/ui/material_icon.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

namespace tavo {

namespace {
constexpr qreal kMarginH = 16;
constexpr qreal kMarginV = 12;
constexpr qreal kBannerPadH = 10;
constexpr qreal kBannerPadV = 5;
constexpr qreal kBannerIcon = 11;
constexpr qreal kBannerIconGap = 4;
constexpr qreal kBannerLineGap = 2;
constexpr qreal kBannerRadius = 12;
constexpr qreal kBannerTextSize = 10;
constexpr qreal kBannerLineHeight = 1.35;

// A function-local static, built on first use, so setTextSource can be called before any banner
// exists.
std::function<DisclaimerBanner::Texts()>& textSource()
{
    static std::function<DisclaimerBanner::Texts()> source;
    return source;
}

QColor baseGrey(bool dark)
{
    // The values are written as alpha, red, green, blue; both are opaque, and callers fade them
    // with withAlphaF.
    return QColor::fromRgba(dark ? 0xFFA0AEC0 : 0xFF718096);
}

QColor withAlphaF(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

QFont bannerFont()
{
    const ThemeTokens& t = ThemeTokens::current();
    ThemeTextStyle s = t.bodyStyle.withSize(kBannerTextSize).withWeight(400).withHeight(kBannerLineHeight);
    s.letterSpacing = 0.15;
    return s.toFont(t.textScale);
}

qreal lineHeightPx()
{
    // In pixels: at a text scale of 1 this is 10 * 1.35 = 13.5.
    return kBannerTextSize * ThemeTokens::current().textScale * kBannerLineHeight;
}
} // namespace

void DisclaimerBanner::setTextSource(std::function<Texts()> source)
{
    // Banners that already exist keep their old texts until their next refresh().
    textSource() = std::move(source);
}

DisclaimerBanner::Texts DisclaimerBanner::currentTexts()
{
    const Texts defaults;
    if (!textSource())
        return defaults;
    return textSource()();
}

int DisclaimerBanner::graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder returns -1 past the end, which stops the loop. A letter with its combining mark
    // counts once.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool DisclaimerBanner::needsTwoLines(double availableWidth, const QString& fullText, double textScale)
{
    // Each grapheme is taken to be 10 px wide times the text scale, and an empty text counts as
    // 24. At scale 1 that gives 24 * 10 + 36 = 276, so a width of 275 takes two lines and 276
    // takes one.
    const int n = fullText.isEmpty() ? 24 : graphemeCount(fullText);
    const double w = 10 * (textScale > 0 ? textScale : 1.0);
    return availableWidth < n * w + 36;
}

DisclaimerBanner::DisclaimerBanner(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    RefreshHub::instance().add(this, this);
    refresh();
}

void DisclaimerBanner::refresh()
{
    const Texts raw = currentTexts();
    // Localised here rather than while painting, so measuring and drawing use the same strings.
    m_texts = {localizeText(raw.full), localizeText(raw.compactLine1), localizeText(raw.compactLine2)};
    updateGeometry();
    update();
}

bool DisclaimerBanner::showsTwoLines() const
{
    return needsTwoLines(width(), m_texts.full, ThemeTokens::current().textScale);
}

QStringList DisclaimerBanner::shownLines() const
{
    if (showsTwoLines())
        return {m_texts.compactLine1, m_texts.compactLine2};
    return {m_texts.full};
}

// The box without its outer margins, rounded up to whole pixels. At scale 1 one line is 13.5 + 10
// = 23.5, so 24 high; two lines are 27 + 2 + 10 = 39.
QSizeF DisclaimerBanner::boxSizeFor(bool twoLines) const
{
    const QFontMetricsF fm(bannerFont());
    const qreal lh = lineHeightPx();
    if (twoLines) {
        const qreal w1 = kBannerIcon + kBannerIconGap + fm.horizontalAdvance(m_texts.compactLine1);
        const qreal w2 = fm.horizontalAdvance(m_texts.compactLine2);
        return {std::ceil(std::max(w1, w2) + 2 * kBannerPadH), std::ceil(2 * lh + kBannerLineGap + 2 * kBannerPadV)};
    }
    return {std::ceil(kBannerIcon + kBannerIconGap + fm.horizontalAdvance(m_texts.full) + 2 * kBannerPadH), std::ceil(lh + 2 * kBannerPadV)};
}

QSize DisclaimerBanner::sizeHint() const
{
    // As wide as one line wants; as tall as the lines shown at the width it has now.
    const QSizeF one = boxSizeFor(false);
    // Before the first layout the width may be 0, which would always ask for two lines, so one
    // line is assumed.
    const bool two = width() > 0 && showsTwoLines();
    const QSizeF box = two ? boxSizeFor(true) : one;
    return {int(one.width() + 2 * kMarginH), int(std::ceil(box.height()) + 2 * kMarginV)};
}

QSize DisclaimerBanner::minimumSizeHint() const
{
    // No minimum width, so a layout can narrow the banner enough to reach the two-line form.
    return {0, sizeHint().height()};
}

int DisclaimerBanner::heightForWidth(int width) const
{
    // Decides from the width offered, not the current one, but by the same rule as showsTwoLines.
    const bool two = needsTwoLines(width, m_texts.full, ThemeTokens::current().textScale);
    return int(boxSizeFor(two).height() + 2 * kMarginV);
}

void DisclaimerBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // sizeHint depends on the current width, so a resize can change the height the layout should
    // reserve.
    updateGeometry();
}

void DisclaimerBanner::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool two = showsTwoLines();
    const QSizeF size = boxSizeFor(two);
    // The box never exceeds the width inside the margins, nor drops below 0 in a very narrow
    // widget; drawLine then elides the text.
    const qreal boxW = std::min<qreal>(size.width(), std::max<qreal>(0, width() - 2 * kMarginH));
    const QRectF box((width() - boxW) / 2, kMarginV, boxW, size.height());

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.dark ? QColor(255, 255, 255, qRound(255 * 0.06)) : QColor(0, 0, 0, qRound(255 * 0.035)), 0.5));
    p.setBrush(t.dark ? QColor(255, 255, 255, qRound(255 * 0.035)) : QColor(0, 0, 0, qRound(255 * 0.025)));
    // Insetting by half of the 0.5 px pen keeps the outline inside the box.
    p.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), kBannerRadius, kBannerRadius);

    const QColor grey = baseGrey(t.dark);
    const QFont font = bannerFont();
    const QFontMetricsF fm(font);
    const qreal lh = lineHeightPx();
    const QRectF inner = box.adjusted(kBannerPadH, kBannerPadV, -kBannerPadH, -kBannerPadV);
    p.setFont(font);
    // Centres icon and text as one row. The text width is capped at what the icon leaves free, so
    // a long line is elided rather than drawn past the padding.
    auto drawLine = [&](const QString& text, qreal top, bool shield) {
        const qreal textW = std::min(fm.horizontalAdvance(text), inner.width() - (shield ? kBannerIcon + kBannerIconGap : 0));
        const qreal rowW = textW + (shield ? kBannerIcon + kBannerIconGap : 0);
        qreal x = inner.left() + (inner.width() - rowW) / 2;
        if (shield) {
            paintMaterialIcon(p, QRectF(x, top + (lh - kBannerIcon) / 2, kBannerIcon, kBannerIcon), "verified_user", withAlphaF(grey, 0.65));
            x += kBannerIcon + kBannerIconGap;
        }
        p.setPen(withAlphaF(grey, 0.72));
        // The extra 1 and 0.5 px are slack, so rounding does not clip or elide a text that just
        // fits.
        p.drawText(QRectF(x, top, textW + 1, lh), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(text, Qt::ElideRight, textW + 0.5));
    };
    if (two) {
        drawLine(m_texts.compactLine1, inner.top(), true);
        drawLine(m_texts.compactLine2, inner.top() + lh + kBannerLineGap, false);
    } else {
        drawLine(m_texts.full, inner.top(), true);
    }
}

} // namespace tavo
