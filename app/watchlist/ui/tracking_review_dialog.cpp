/*
 * Draws a portfolio summary as a poster card, shows it in a dialog with copy, save and close
 * actions, and exports it as a PNG. The summary goes from the dialog to the poster, which picks
 * its representative positions once, at construction. Height, value cells and painting are
 * computed separately from the same layout constants, so a change to one section has to be made in
 * each of them. Saving renders the live poster widget into an image, encodes it in memory, asks
 * for a path and then writes the file. A busy flag covers that whole run and drives the save
 * button's label, icon and spinner.
 */
#include "watchlist/ui/tracking_review_dialog.h"

#include "base/toast.h"
#include "platform/clock.h"
#include "platform/file_selector.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "theme/ui/window_shape.h"
#include "watchlist/tracking_review.h"
#include "widgets/ui/card_outline.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/progress_spinner.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace tavo {

namespace {

// The poster's layout, in its logical pixels.
constexpr double kPosterPad = 20;
constexpr double kPosterHeaderHeight = 44;
constexpr double kPosterGap = 18;
constexpr double kPosterStatRow = 76;
constexpr double kPosterHeadingHeight = 24;
constexpr double kPosterBestRow = 54;
constexpr double kPosterFooterGap = 10;
constexpr double kPosterBrandWidth = 70;
// Used as the layout margin around the poster, as the inset of the card in PosterShadow and as the
// reach of the shadow's falloff, so the three stay aligned.
constexpr int kPosterShadowRoom = 18;

// Fonts of a fixed size in pixels: the poster does not follow the text scale.
QFont posterFont(double px, int weight)
{
    // The 12 is a placeholder size: setPixelSize() replaces it, and just the family and weight
    // remain. Sizes round to whole pixels, so 9.5 becomes 10 and 10.5 becomes 11.
    QFont f = ThemeTokens::current().bodyFont(12, weight);
    f.setPixelSize(qRound(px));
    return f;
}

QColor posterWhite(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

QColor posterGainOrLoss(bool gain)
{
    // fromRgba() keeps the alpha byte of the constant, which the plain QColor(QRgb) constructor
    // would ignore.
    return QColor::fromRgba(gain ? kPosterGain : kPosterLoss);
}

QString posterText(const char* text)
{
    return localizeText(QString::fromUtf8(text));
}

// The top edge of the statistics block, 20 + 44 + 18 = 82. Sizing, cell placement and painting all
// start from it.
double posterStatsTop()
{
    return kPosterPad + kPosterHeaderHeight + kPosterGap;
}

// The poster card with its shadow below it, both drawn here; the poster sits inside the room.
class PosterShadow : public QWidget {
public:
    explicit PosterShadow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF card = QRectF(rect()).adjusted(kPosterShadowRoom, kPosterShadowRoom, -kPosterShadowRoom, -kPosterShadowRoom);
        // Rings from the outside in, each adding what the falloff gains there: a soft edge that
        // fades with the square of the distance, a little lower than the card.
        const auto falloff = [](double d) { return 60.0 * std::pow(std::max(0.0, 1.0 - d / kPosterShadowRoom), 2); };
        // Smaller rings are painted over larger ones, so the alphas add up towards the card. At d
        // = 18 the gain is 60 / 324, about 0.19, which rounds to 0 and is skipped; at d = 17 it is
        // 0.56, giving 1; at d = 1 it is 6.5, giving 6.
        for (int d = kPosterShadowRoom; d >= 1; --d) {
            const int alpha = int(std::lround(falloff(d - 1) - falloff(d)));
            if (alpha <= 0)
                continue;
            p.setBrush(QColor(0, 0, 0, alpha));
            // The radius grows with the ring, which keeps its corners concentric with the card's
            // radius of 20.
            p.drawRoundedRect(card.adjusted(-d, -d + 4, d, d + 4), 20 + d, 20 + d);
        }
    }
};

// The bar under the poster that holds its actions, on the theme's surface.
class ReviewActionBar : public QWidget {
public:
    explicit ReviewActionBar(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.muted, 1));
        p.setBrush(t.surface);
        // The half-pixel inset centres the one-pixel pen on whole pixels, so the border stays
        // crisp and is not cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

// The dialog's content: where the poster card and the action buttons lie is its outline, so a
// display without see-through windows cuts the dialog to them.
class ReviewFrame : public QWidget, public CardOutline {
public:
    explicit ReviewFrame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }
    QList<QPointer<QWidget>> parts; // the poster and the buttons

    // Builds the outline from the current positions of the parts, so it changes as they scroll.
    // Parts that were destroyed or are hidden are skipped. The first entry is taken to be the
    // poster and gets its corner radius of 20; later ones get the action bar's 16. mapTo() needs
    // each part to be a descendant of this frame.
    QPainterPath cardOutline() const override
    {
        QPainterPath outline;
        for (const QPointer<QWidget>& w : parts)
            if (w && w->isVisible()) {
                const QRectF box(w->mapTo(this, QPoint(0, 0)), QSizeF(w->size()));
                outline.addRoundedRect(box, w == parts.value(0) ? 20 : 16, w == parts.value(0) ? 20 : 16);
            }
        return outline.simplified();
    }
};

} // namespace

// --- Poster ---------------------------------------------------------------------------------------

TrackingPoster::TrackingPoster(PortfolioSummary summary, QWidget* parent)
    : QWidget(parent), m_summary(std::move(summary)), m_best(representativePositions(m_summary.items))
{
    setObjectName(QStringLiteral("TrackingPoster"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The height depends on m_best, which the initialiser list fills from m_summary after the
    // parameter has been moved away. m_summary therefore has to be declared before m_best in the
    // class.
    setFixedSize(sizeHint());
    RefreshHub::instance().add(this, this);
}

// Measures the disclaimer as paintEvent() draws it: the text, the font and the wrap width must
// match there, or the footer is cut or leaves a gap. The 1000 is just a generous height to wrap
// into.
double TrackingPoster::footerTextHeight() const
{
    const QFontMetricsF fm(posterFont(9.5, 400));
    const double width = kWidth - 2 * kPosterPad - kPosterBrandWidth;
    return fm.boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap,
                           posterText("数据源于公开市场客观统计与个人模拟量化跟踪，不构成投资建议与买卖依据。"))
        .height();
}

// Adds the sections up in the order in which paintEvent() walks down them. Without representative
// positions and with a footer text of at most 14 pixels this is 82 + 152 + 63 = 297; three
// positions add 18 + 24 + 3 * 54 = 204, giving 501. A fraction is rounded up so that the bottom
// padding is not cut.
int TrackingPoster::posterHeight() const
{
    double h = posterStatsTop() + 2 * kPosterStatRow;
    if (!m_best.isEmpty())
        h += kPosterGap + kPosterHeadingHeight + m_best.size() * kPosterBestRow;
    h += kPosterGap + 1 + kPosterFooterGap + std::max(footerTextHeight(), 14.0) + kPosterPad;
    return int(std::ceil(h));
}

QSize TrackingPoster::sizeHint() const
{
    return {kWidth, posterHeight()};
}

void TrackingPoster::refresh()
{
    // A change of language can wrap the footer differently, so the height is computed anew.
    // update() is still needed, since setting an unchanged size repaints nothing.
    setFixedSize(sizeHint());
    update();
}

// Cells run row by row from 0 to 3: the remainder by 2 gives the column, the integer quotient the
// row. Cell 3 is the right one of the second row, with its top at 82 + 76 + 24 = 182. The 24
// pixels above the value hold the label, and the caption goes below it, so the text ends 70 pixels
// into the 76 of a row.
QRectF TrackingPoster::valueRect(int cell) const
{
    const double cellWidth = (kWidth - 2 * kPosterPad) / 2;
    const double left = kPosterPad + (cell % 2) * cellWidth + 16;
    const double top = posterStatsTop() + (cell / 2) * kPosterStatRow + 24;
    return {left, top, cellWidth - 24, 28};
}

// Takes the same cell numbers as valueRect(). The win rate is a percentage, not a fraction, and
// exactly 50 counts as a gain, as does an average of exactly 0.
QColor TrackingPoster::valueColor(int cell) const
{
    switch (cell) {
    case 0: return posterGainOrLoss(m_summary.winRate >= 50);
    case 1: return posterGainOrLoss(m_summary.avgProfitRate >= 0);
    case 2: return QColor::fromRgba(kPosterOpen);
    default: return posterWhite(0.9);
    }
}

void TrackingPoster::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient bg(card.topLeft(), card.bottomRight());
    // This constructor ignores the top byte, so these stops are opaque whatever it holds;
    // translucent colours need fromRgba() or setAlphaF().
    bg.setColorAt(0, QColor(0xFF0B1530));
    bg.setColorAt(0.55, QColor(0xFF112A5C));
    bg.setColorAt(1, QColor(0xFF1E3A8A));
    p.setPen(QPen(posterWhite(0.12), 1));
    p.setBrush(bg);
    p.drawRoundedRect(card, 20, 20);
    const double inner = kWidth - 2 * kPosterPad;

    // 1. Header.
    const QRectF logo(kPosterPad, kPosterPad + 4, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF3B82F6));
    p.drawRoundedRect(logo, 10, 10);
    paintMaterialIcon(p, logo.adjusted(7, 7, -7, -7), "show_chart", Qt::white);
    // Read at each paint, so an exported poster carries the day of the export, not that of the
    // summary.
    const QString date = Clock::instance().now().date().toString(QStringLiteral("yyyy.MM.dd"));
    const QFont dateFont = posterFont(11, 600);
    const QFontMetricsF dm(dateFont);
    // The pill is measured before the title is drawn, because the title and the line below it get
    // the room left of it, less 8 pixels. It is as wide as the date plus 10 pixels on either side.
    const QRectF pill(kWidth - kPosterPad - dm.horizontalAdvance(date) - 20, kPosterPad + 10, dm.horizontalAdvance(date) + 20, 24);
    p.setBrush(posterWhite(0.10));
    p.setPen(QPen(posterWhite(0.14), 1));
    p.drawRoundedRect(pill, 12, 12);
    p.setFont(dateFont);
    p.setPen(posterWhite(0.85));
    p.drawText(pill, Qt::AlignCenter, date);
    const double titleLeft = logo.right() + 12;
    p.setFont(posterFont(19, 900));
    p.setPen(Qt::white);
    p.drawText(QRectF(titleLeft, kPosterPad + 1, pill.left() - titleLeft - 8, 24), Qt::AlignLeft | Qt::AlignVCenter, posterText("Tavo量化"));
    p.setFont(posterFont(11, 500));
    p.setPen(posterWhite(0.62));
    p.drawText(QRectF(titleLeft, kPosterPad + 25, pill.left() - titleLeft - 8, 18), Qt::AlignLeft | Qt::AlignVCenter,
               posterText("模拟跟踪 · 量化复盘"));

    // 2. Statistics.
    const QRectF stats(kPosterPad, posterStatsTop(), inner, 2 * kPosterStatRow);
    p.setPen(QPen(posterWhite(0.10), 1));
    p.setBrush(posterWhite(0.06));
    p.drawRoundedRect(stats, 14, 14);
    p.setPen(QPen(posterWhite(0.10), 1));
    p.drawLine(QPointF(stats.left() + 14, stats.top() + kPosterStatRow), QPointF(stats.right() - 14, stats.top() + kPosterStatRow));
    p.drawLine(QPointF(stats.center().x(), stats.top() + 14), QPointF(stats.center().x(), stats.bottom() - 14));
    const PortfolioSummary& s = m_summary;
    const auto count = [](std::int64_t n, const char* word) { return QString::number(n) + QLatin1Char(' ') + posterText(word); };
    // The labels, values and captions are indexed by the cell numbers of valueRect() and
    // valueColor(), so reordering one means reordering them all.
    const QString labels[4] = {posterText("策略胜率"), posterText("平均收益"), posterText("持仓跟踪中"), posterText("已平仓结算")};
    const QString values[4] = {portfolioWinRateText(s.winRate), portfolioPercentText(s.avgProfitRate), count(s.holdingCount, "只"),
                               count(s.closedCount, "只")};
    const QString captions[4] = {count(s.winCount, "胜") + QStringLiteral(" · ") + count(s.lossCount, "负"),
                                 posterText("跟踪规模") + QLatin1Char(' ') + count(s.totalPositions, "只"),
                                 posterText("动态盯盘监控中"), posterText("累计离场样本")};
    const QFont labelFont = posterFont(11, 500);
    const QFont valueFont = posterFont(24, 800);
    const QFont captionFont = posterFont(10.5, 400);
    for (int i = 0; i < 4; ++i) {
        const QRectF value = valueRect(i);
        p.setFont(labelFont);
        p.setPen(posterWhite(0.62));
        p.drawText(QRectF(value.left(), value.top() - 20, value.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
        p.setFont(valueFont);
        p.setPen(valueColor(i));
        // Elided to the cell's width, so a long value cannot run into the neighbouring cell.
        p.drawText(value, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(valueFont).elidedText(values[i], Qt::ElideRight, value.width()));
        p.setFont(captionFont);
        p.setPen(posterWhite(0.5));
        p.drawText(QRectF(value.left(), value.bottom() + 2, value.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(captionFont).elidedText(captions[i], Qt::ElideRight, value.width()));
    }

    // 3. The representative positions.
    double y = stats.bottom() + kPosterGap;
    // From here y runs down the poster in the same steps that posterHeight() sums. With no
    // positions the whole block, heading included, takes no height in either place.
    if (!m_best.isEmpty()) {
        paintMaterialIcon(p, QRectF(kPosterPad, y + 3, 16, 16), "star", QColor(0xFFFBBF24));
        p.setFont(posterFont(13, 700));
        p.setPen(Qt::white);
        p.drawText(QRectF(kPosterPad + 22, y, inner - 100, 22), Qt::AlignLeft | Qt::AlignVCenter, posterText("代表性高光标的"));
        p.setFont(posterFont(11, 500));
        p.setPen(posterWhite(0.5));
        p.drawText(QRectF(kPosterPad, y, inner, 22), Qt::AlignRight | Qt::AlignVCenter, posterText("收益领先"));
        y += kPosterHeadingHeight;
        for (const TrackedPosition& pos : m_best) {
            // Each row takes 54 pixels but its box is 46 high and starts 2 down, which leaves 8
            // pixels between neighbouring boxes.
            const QRectF row(kPosterPad, y + 2, inner, kPosterBestRow - 8);
            p.setPen(Qt::NoPen);
            p.setBrush(posterWhite(0.05));
            p.drawRoundedRect(row, 10, 10);
            const QColor rateInk = posterGainOrLoss(pos.profitRate >= 0);
            const QString rate = portfolioPercentText(pos.profitRate);
            const QFont rateFont = posterFont(13, 800);
            const QFontMetricsF rm(rateFont);
            // The row is laid out from the right: the rate is never shortened, its chip takes the
            // width it needs, and the name and tag share what is left.
            const QRectF chip(row.right() - 12 - rm.horizontalAdvance(rate) - 16, row.center().y() - 13, rm.horizontalAdvance(rate) + 16, 26);
            QColor tint = rateInk;
            tint.setAlphaF(0.16f);
            p.setBrush(tint);
            p.drawRoundedRect(chip, 8, 8);
            p.setFont(rateFont);
            p.setPen(rateInk);
            p.drawText(chip, Qt::AlignCenter, rate);
            const double textLeft = row.left() + 12;
            const double textRoom = chip.left() - 10 - textLeft;
            const QFont nameFont = posterFont(14, 700);
            const QFontMetricsF nm(nameFont);
            const QString tag = localizeName(pos.strategyTag);
            const QFont tagFont = posterFont(10, 600);
            const QFontMetricsF tm(tagFont);
            // The tag may take at most half of the text room, so the name stays readable. With a
            // room of 200, a tag text of 40 gives a box of 52 and leaves 142 for the name; a tag
            // text of 150 is capped at 100 and leaves 94. The name never gets less than 20.
            const double tagWidth = tag.isEmpty() ? 0 : std::min(tm.horizontalAdvance(tag) + 12, textRoom * 0.5);
            const QString name = nm.elidedText(localizeName(pos.name), Qt::ElideRight, std::max(20.0, textRoom - tagWidth - 6));
            p.setFont(nameFont);
            p.setPen(Qt::white);
            p.drawText(QRectF(textLeft, row.top() + 5, textRoom, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
            if (!tag.isEmpty()) {
                // Placed after the name as it was elided, not after the full name, so the tag
                // follows the drawn text directly.
                const QRectF tagBox(textLeft + nm.horizontalAdvance(name) + 6, row.top() + 8, tagWidth, 16);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(59, 130, 246, 64));
                p.drawRoundedRect(tagBox, 4, 4);
                p.setFont(tagFont);
                p.setPen(QColor(0xFF93C5FD));
                // An uncapped box is 12 wider than its text, so this shortens just the tags that
                // hit the cap above.
                p.drawText(tagBox, Qt::AlignCenter, tm.elidedText(tag, Qt::ElideRight, tagWidth - 8));
            }
            p.setFont(posterFont(11, 400));
            p.setPen(posterWhite(0.55));
            p.drawText(QRectF(textLeft, row.top() + 26, textRoom, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       pos.code + QStringLiteral(" · ") + posterText("持有") + QLatin1Char(' ') + QString::number(pos.holdDays)
                           + QLatin1Char(' ') + posterText("天"));
            y += kPosterBestRow;
        }
    }

    // 4. Footer.
    y += kPosterGap;
    p.setPen(QPen(posterWhite(0.10), 1));
    p.drawLine(QPointF(kPosterPad, y + 0.5), QPointF(kWidth - kPosterPad, y + 0.5));
    // The 1 is the height of the divider, counted the same way in posterHeight().
    y += 1 + kPosterFooterGap;
    p.setFont(posterFont(9.5, 400));
    p.setPen(posterWhite(0.45));
    // The wrap width repeats that of footerTextHeight(); the brand name drawn below uses the strip
    // kept free on the right. The 2 extra pixels give the last line some slack against clipping.
    p.drawText(QRectF(kPosterPad, y, inner - kPosterBrandWidth, footerTextHeight() + 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               posterText("数据源于公开市场客观统计与个人模拟量化跟踪，不构成投资建议与买卖依据。"));
    p.setFont(posterFont(11, 800));
    p.setPen(posterWhite(0.75));
    p.drawText(QRectF(kPosterPad, y, inner, 16), Qt::AlignRight | Qt::AlignTop, posterText("Tavo量化"));
}

// Renders the widget at export resolution instead of grabbing the screen, so scrolling and the
// display's scale do not matter. The shadow belongs to the parent widget and is left out. A null
// poster gives a null image, which the caller has to check.
QImage renderTrackingPoster(QWidget* poster)
{
    if (!poster)
        return {};
    const qreal ratio = TrackingPoster::kExportRatio;
    // The image is sized in device pixels, and the ratio set on it next lets the widget keep
    // painting in logical ones: at a ratio of 2, a poster 300 wide would fill 600 pixels. The
    // ratio must be set before rendering.
    QImage image(QSize(qRound(poster->width() * ratio), qRound(poster->height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels. Clearing it also keeps the area outside the rounded
    // corners transparent, as does leaving DrawWindowBackground out of the render flags.
    image.fill(Qt::transparent);
    poster->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// --- Dialog ---------------------------------------------------------------------------------------

TrackingReviewDialog::TrackingReviewDialog(QWidget* context, PortfolioSummary summary)
    : BarrierDialog(context, [] {
          BarrierOptions o;
          o.color = QColor(0, 0, 0, 166); // black at 65 %
          o.label = QStringLiteral("PortfolioPosterDismiss");
          o.transitionMs = kTransitionMs;
          o.scaleCurve = easeOutCubicCurve();
          o.startScale = 0.94;
          return o;
      }()),
      m_summary(std::move(summary))
{
    setObjectName(QStringLiteral("TrackingReviewDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ReviewFrame(this);
    outer->addWidget(frame);
    setAnimatedWidget(frame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(frame);
    m_scroll->setObjectName(QStringLiteral("TrackingReviewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The area's own background is cleared by the style sheet, the viewport's here; both are
    // needed for the surroundings to show through around the poster.
    m_scroll->viewport()->setAutoFillBackground(false);
    frameLayout->addWidget(m_scroll);

    auto* column = new QWidget;
    // QScrollArea::setWidget() turns on background filling for its widget. This attribute implies
    // WA_NoSystemBackground, which keeps the column unpainted all the same.
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, kPosterShadowRoom);
    col->setSpacing(0);
    auto* shadow = new PosterShadow(column);
    auto* shadowLayout = new QVBoxLayout(shadow);
    // These margins put the poster exactly on the card rectangle from which PosterShadow draws its
    // rings.
    shadowLayout->setContentsMargins(kPosterShadowRoom, kPosterShadowRoom, kPosterShadowRoom, kPosterShadowRoom);
    m_poster = new TrackingPoster(m_summary, shadow);
    shadowLayout->addWidget(m_poster);
    col->addWidget(shadow, 0, Qt::AlignHCenter);

    m_actions = new ReviewActionBar(column);
    m_actions->setObjectName(QStringLiteral("TrackingReviewActions"));
    m_actions->setFixedWidth(TrackingPoster::kWidth);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    m_copy = new QPushButton(m_actions);
    m_copy->setObjectName(QStringLiteral("TrackingReviewCopy"));
    m_copy->setProperty(kButtonVariantProperty, QStringLiteral("outlined"));
    m_save = new QPushButton(m_actions);
    m_save->setObjectName(QStringLiteral("TrackingReviewSave"));
    m_save->setProperty(kButtonVariantProperty, QStringLiteral("filled"));
    for (QPushButton* b : {m_copy, m_save}) {
        b->setCursor(Qt::PointingHandCursor);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could trigger
        // a copy or a save.
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    // Lies on the save button without a layout; refresh() positions it while an export runs.
    m_spinner = new ProgressSpinner(16, m_save);
    m_spinner->setColor(Qt::white);
    m_spinner->hide();
    m_close = new IconButton("close", 40, 20, m_actions);
    m_close->setObjectName(QStringLiteral("TrackingReviewClose"));
    row->addWidget(m_close);
    col->addWidget(m_actions, 0, Qt::AlignHCenter);
    m_scroll->setWidget(column);
    // The poster has to come first: ReviewFrame::cardOutline() picks the corner radius by position
    // in this list.
    frame->parts = {m_poster.data(), m_actions};
    // A cut window follows the parts as they scroll.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateWindowShape(this); });

    connect(m_copy, &QPushButton::clicked, this, &TrackingReviewDialog::copySummary);
    connect(m_save, &QPushButton::clicked, this, &TrackingReviewDialog::savePoster);
    connect(m_close, &QAbstractButton::clicked, this, [this] { closeWithResult(QDialog::Rejected); });

    // As high as the poster and its actions, inside the window (scrolling beyond that).
    const int contentHeight = column->sizeHint().height();
    QWidget* host = context ? context->window() : nullptr;
    // Leaves 32 pixels of the host window's height free, or of the screen's when there is no
    // context. Content of 700 in a window of 600 gives a dialog 568 high that scrolls. The minimum
    // of 240 wins even over a smaller window.
    const int room = host ? host->height() - 32 : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().height() - 32 : contentHeight);
    setFixedSize(TrackingPoster::kWidth + 2 * kPosterShadowRoom + 12, std::max(240, std::min(contentHeight, room)));
    RefreshHub::instance().add(this, this);
    // Comes last because refresh() uses the buttons and the spinner without checking them.
    refresh();
}

// Applies texts, icons and styles for the current theme and for m_exporting, so setExporting()
// calls it too.
void TrackingReviewDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_copy->setIcon(materialIcon("content_copy", t.primary));
    m_copy->setText(localizeText(QStringLiteral("复制摘要")));
    // The icon is dropped during an export; the label then sits centred alone, which the spinner's
    // position below relies on.
    m_save->setIcon(m_exporting ? QIcon() : materialIcon("download", t.onPrimary));
    m_save->setText(localizeText(m_exporting ? QStringLiteral("生成中...") : QStringLiteral("保存海报")));
    const QString compact = QStringLiteral("QPushButton { padding: 0px 14px; font-size: %1px; min-height: 38px; max-height: 38px; }")
                                .arg(qRound(t.scaled(14)));
    m_copy->setStyleSheet(compact);
    // Qt reads eight hex digits as alpha first, so the disabled colour is the same blue at 0x60,
    // about 38 %.
    m_save->setStyleSheet(compact + QStringLiteral(" QPushButton { background: #2563EB; color: white; } QPushButton:disabled { background: #602563EB; }"));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
    if (m_exporting) {
        const QFontMetricsF fm(m_save->font());
        const double textWidth = fm.horizontalAdvance(m_save->text());
        // Puts the 16-pixel spinner 8 pixels before the centred label. With a button 160 wide and
        // a text of 50, the label starts at 55 and the spinner at 31.
        m_spinner->move(int((m_save->width() - textWidth) / 2 - 24), (m_save->height() - 16) / 2);
    }
}

// The flag is set before refresh(), which reads it to choose the label and to place the spinner.
void TrackingReviewDialog::setExporting(bool exporting)
{
    m_exporting = exporting;
    m_save->setEnabled(!exporting);
    m_spinner->setVisible(exporting);
    refresh();
}

void TrackingReviewDialog::copySummary()
{
    hapticLightImpact();
    // The text is dated with the day of the copy, which may be later than the day the dialog was
    // opened.
    QGuiApplication::clipboard()->setText(trackingReviewText(m_summary, Clock::instance().now().date()));
    showInfoToast(localizeText(QStringLiteral("战绩总结已复制到剪贴板")));
}

void TrackingReviewDialog::savePoster()
{
    // The disabled button stops clicks, but not a direct call made while the save panel is still
    // open.
    if (m_exporting)
        return;
    setExporting(true);
    hapticMediumImpact();
    QPointer<TrackingReviewDialog> self(this);
    // Reports its own failures and catches standard exceptions, so the busy state ends after a
    // success, a cancel or an error alike.
    exportPoster();
    // The dialog may have gone while the save panel was open.
    if (self)
        setExporting(false);
}

void TrackingReviewDialog::exportPoster()
{
    try {
        if (!m_poster) {
            showErrorToast(localizeText(QStringLiteral("生成海报失败：未找到渲染图层")));
            return;
        }
        // The name is fixed before the panel opens, so it carries the time of the save request,
        // however long the choice takes.
        const QString fileName = trackingPosterFileName(Clock::instance().now());
        QByteArray png;
        {
            // The image is rendered and encoded before the panel opens, while the poster surely
            // exists. The inner scope closes the buffer before png is read. For a null image
            // nothing is written, and the empty array leads to the encoding error below.
            QImage image = renderTrackingPoster(m_poster);
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.isNull())
                image.save(&buffer, "PNG");
        }
        if (png.isEmpty()) {
            showErrorToast(localizeText(QStringLiteral("导出图片编码失败")));
            return;
        }
        SaveFileRequest request;
        request.suggestedName = fileName;
        request.filters = {FileTypeFilter{localizeText(QStringLiteral("PNG图片")), {QStringLiteral("*.png")}}};
        // The dialog may be destroyed while this call waits. Code after it must keep to locals
        // such as path, png and file, and must not touch members.
        const std::optional<QString> path = FileSelector::current().saveFileLocation(request, this);
        if (!path || path->isEmpty())
            return; // cancelled: nothing more
        QSaveFile file(*path);
        // QSaveFile writes to a temporary file and replaces the target in commit(). A failed open,
        // a short write or a failed commit ends here, and an existing file at that path keeps its
        // old content.
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
            showErrorToast(localizeText(QStringLiteral("保存海报异常: ")) + file.errorString());
            return;
        }
        showInfoToast(localizeText(QStringLiteral("海报已保存至: ")) + *path);
    } catch (const std::exception& e) {
        showErrorToast(localizeText(QStringLiteral("保存海报异常: ")) + QString::fromUtf8(e.what()));
    }
}

// Shows the dialog and returns without waiting for it to close, so the caller gets no result here.
TrackingReviewDialog* showTrackingReviewDialog(QWidget* context, const PortfolioSummary& summary)
{
    auto* dialog = new TrackingReviewDialog(context, summary);
    dialog->present();
    // The barrier may be null, hence the check. With the dialog as context object, the connection
    // ends when the dialog is destroyed.
    if (DialogBarrier* barrier = dialog->barrier())
        QObject::connect(barrier, &DialogBarrier::clicked, dialog, [] { hapticLightImpact(); });
    return dialog;
}

} // namespace tavo
