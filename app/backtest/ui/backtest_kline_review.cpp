/*
 * Shows the candle chart of a backtested stock with its trade markers, under a strip of chips
 * describing one bar. BacktestViewState is the shared source: its change signal runs
 * BacktestKlineReview::sync, which updates texts and visibility, passes new inputs to the chart,
 * refreshes the strip and lays everything out last. A pointer move in the chart travels back as
 * the state's hovered candle, to which the strip listens. The workbench layout adds a title bar, a
 * drag handle and the trade list, while the editor layout has just the outlined chart box. Chips
 * are painted from cached pictures, because the strip is redrawn often.
 */
#include "backtest/ui/backtest_kline_review.h"

#include "backtest/trade_reasons.h"
#include "backtest/ui/backtest_trade_list.h"
#include "backtest/ui/trade_reason_views.h"
#include "charts/moving_average_line.h"
#include "charts/ui/chart_drawing.h"
#include "store/preferences.h"
#include "store/user_data.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/pixel_cache.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// These two colours are the same in light and dark themes, unlike those of the moving averages,
// which are asked for by brightness.
const QColor kShortLineColor(0x21, 0x96, 0xF3);
const QColor kLongLineColor(0xFF, 0x98, 0x00);

// Measuring and painting both take the font from here; if they differed, the text would no longer
// fit the width worked out for the chip.
QFont tradeChipFont() { return ThemeTokens::current().bodyFont(10, 700); }

// Joins price, strength and trend into one text, for example "12.34 强度[0.50] 趋势[3]". The strength
// has two decimals and the trend is a plain integer.
QString trendValue(double line, double strength, int trend, const QString& code)
{
    return formatPrice(line, code) + QLatin1Char(' ') + localizeText(QStringLiteral("强度")) + QLatin1Char('[')
        + formatFixed(strength, 2) + QStringLiteral("] ") + localizeText(QStringLiteral("趋势")) + QLatin1Char('[')
        + QString::number(trend) + QLatin1Char(']');
}

// Judges the top-level window rather than the widget, and one short side is enough: 1200 by 599 is
// compact, 600 by 600 is not.
bool compactWindow(const QWidget* w)
{
    const QWidget* win = w->window();
    return win->width() < 600 || win->height() < 600;
}

// The bordered box of the editor's review. It is repainted under every pointer move of the
// chart inside it, so its outline is drawn from four cached corners and four straight lines
// rather than stroked as a whole rounded rectangle each time.
class ReviewBox : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int kRadius = 10;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor border = ThemeTokens::current().border;
        const qreal dpr = devicePixelRatioF();
        constexpr int c = kRadius + 1; // a corner's square
        // The corners are redrawn when the border colour changes, as with a new theme, or when the
        // window moves to a screen with another pixel ratio.
        if (m_corners.isNull() || m_cornerColor != border.rgba() || m_corners.devicePixelRatio() != dpr) {
            m_corners = QPixmap(QSize(2 * c, 2 * c) * dpr);
            m_corners.setDevicePixelRatio(dpr);
            m_corners.fill(Qt::transparent);
            QPainter cp(&m_corners);
            cp.setRenderHint(QPainter::Antialiasing);
            cp.setPen(QPen(border, 1));
            cp.setBrush(Qt::NoBrush);
            // One 22 by 22 rounded square supplies all four corners, each a quarter of 11 by 11.
            // The half-pixel inset puts the one-pixel pen exactly on the outermost row and column.
            cp.drawRoundedRect(QRectF(0.5, 0.5, 2 * c - 1, 2 * c - 1), kRadius, kRadius);
            m_cornerColor = border.rgba();
        }
        const int w = width();
        const int h = height();
        // Below 22 in either direction the corner squares would overlap, so no outline is drawn.
        if (w < 2 * c || h < 2 * c)
            return;
        QPainter p(this);
        const auto corner = [&](int x, int y, int sx, int sy) {
            // The target rectangle is in logical units but the source is in the pixmap's own
            // device pixels, hence the factor dpr on the source alone.
            p.drawPixmap(QRectF(x, y, c, c), m_corners, QRectF(sx * dpr, sy * dpr, c * dpr, c * dpr));
        };
        corner(0, 0, 0, 0);
        corner(w - c, 0, c, 0);
        corner(0, h - c, 0, c);
        corner(w - c, h - c, c, c);
        p.fillRect(QRect(c, 0, w - 2 * c, 1), border);
        p.fillRect(QRect(c, h - 1, w - 2 * c, 1), border);
        // The sides in short bands: Qt hands a taller fill to its thread pool and waits for it.
        for (int y = c; y < h - c; y += kFillBandRows) {
            // The last band takes just the rows that remain, so the sides stop where the bottom
            // corners begin.
            const int rows = std::min(kFillBandRows, h - c - y);
            p.fillRect(QRect(0, y, 1, rows), border);
            p.fillRect(QRect(w - 1, y, 1, rows), border);
        }
    }

private:
    QPixmap m_corners;
    QRgb m_cornerColor = 0;
};

// Draws a line along its bottom row; the title label is made one pixel shorter than the bar so as
// not to cover it.
class TitleBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(ThemeTokens::current().border, 1));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
};

// The grip between the chart and the trade list; a vertical drag sets the chart's height.
class ResizeHandle : public QWidget {
public:
    // The callback receives the movement since the previous mouse event, not since the press, so
    // the receiver has to add the steps up.
    ResizeHandle(std::function<void(double)> onDrag, QWidget* parent) : QWidget(parent), m_onDrag(std::move(onDrag))
    {
        setObjectName(QStringLiteral("reviewResizeHandle"));
        setCursor(Qt::SizeVerCursor);
        setFixedHeight(BacktestKlineReview::kHandleHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.border, 1));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.textMuted, 0.45));
        p.drawRoundedRect(QRectF(width() / 2.0 - 16, height() / 2.0 - 1.5, 32, 3), 1.5, 1.5);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Global coordinates are needed because the handle itself moves as the chart height
        // changes; a position relative to the handle would shift under a resting pointer.
        if (e->button() == Qt::LeftButton)
            m_lastY = e->globalPosition().y();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Without a left press on the handle there is no starting position, so the move is not a
        // drag.
        if (!m_lastY || !(e->buttons() & Qt::LeftButton))
            return;
        const double y = e->globalPosition().y();
        const double dy = y - *m_lastY;
        m_lastY = y;
        if (dy != 0)
            m_onDrag(dy);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_lastY.reset(); }

private:
    std::function<void(double)> m_onDrag;
    // Empty while no drag is under way.
    std::optional<double> m_lastY;
};

} // namespace

// --- Trade chip -------------------------------------------------------------------------------------

ReviewTradeChip::Input ReviewTradeChip::of(const TradeMarker& m, bool hasTrade, const QString& code, bool dark)
{
    // A buy shows just its price. Other kinds add the return and the holding days where the marker
    // has them, for example "¥12.34 +5.2% · 3天" after the label.
    Input in;
    in.info = hasTrade;
    if (m.kind == QLatin1String("buy")) {
        in.text = localizeText(QStringLiteral("买入")) + QStringLiteral(" ¥") + formatPrice(m.price, code);
        in.color = dark ? QColor(0x03, 0x69, 0xA1) : QColor(0x02, 0x84, 0xC7);
        return in;
    }
    in.text = localizeText(m.label) + QStringLiteral(" ¥") + formatPrice(m.price, code);
    // The rate is a fraction: 0.052 becomes "+5.2%". Just the plus is added by hand, since a
    // negative number brings its own minus.
    if (m.returnRate) {
        const double r = *m.returnRate;
        in.text += QLatin1Char(' ') + QString(r >= 0 ? QStringLiteral("+") : QString()) + formatFixed(r * 100, 1)
            + QLatin1Char('%');
    }
    // A holding time below one day is left out rather than shown as zero.
    if (m.holdDays && *m.holdDays >= 1)
        in.text += QStringLiteral(" · ") + QString::number(*m.holdDays) + localizeText(QStringLiteral("天"));
    // A marker without a return counts as a gain. Gains are red and losses green here, with fixed
    // shades that do not go through colorBySign.
    const bool gain = !m.returnRate || *m.returnRate >= 0;
    in.color = gain ? (dark ? QColor(0xDC, 0x26, 0x26) : QColor(0xB9, 0x1C, 0x1C))
                    : (dark ? QColor(0x05, 0x96, 0x69) : QColor(0x04, 0x78, 0x57));
    return in;
}

QSizeF ReviewTradeChip::size(const Input& input)
{
    const QFontMetricsF fm(tradeChipFont());
    // From left to right: padding 7, dot 5, gap 5, text, optional gap 3 and icon 10, padding 7. A
    // text 60 wide gives 84, or 97 with the icon. The paint method uses the same offsets, so
    // change both together.
    const double w = 7 + 5 + 5 + fm.horizontalAdvance(input.text) + (input.info ? 3 + 10 : 0) + 7;
    return {std::ceil(w), std::ceil(fm.height() + 6)};
}

void ReviewTradeChip::paint(QPainter& p, const QRectF& box, const Input& input)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(input.color, 0.5), 1));
    p.setBrush(withOpacity(input.color, 0.15));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(input.color);
    p.drawEllipse(QRectF(box.left() + 7, box.center().y() - 2.5, 5, 5));
    const QFontMetricsF fm(tradeChipFont());
    const double textX = box.left() + 7 + 5 + 5;
    const double textW = fm.horizontalAdvance(input.text);
    p.setPen(input.color);
    p.setFont(tradeChipFont());
    // One unit more than the measured width, so that rounding does not cut the end of the text.
    p.drawText(QRectF(textX, box.top(), textW + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, input.text);
    if (input.info)
        paintMaterialIcon(p, QRectF(textX + textW + 3, box.center().y() - 5, 10, 10), "info_outline", input.color);
    p.restore();
}

ReviewTradeChipWidget::ReviewTradeChipWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReviewTradeChip"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void ReviewTradeChipWidget::setInput(const ReviewTradeChip::Input& input)
{
    const void* theme = &ThemeTokens::current();
    // The theme is compared too, because the same text needs a new size and picture when the font
    // changes. Equal input keeps the cached picture.
    if (input == m_input && theme == m_theme)
        return;
    m_input = input;
    m_theme = theme;
    const QSizeF s = ReviewTradeChip::size(m_input);
    m_size = QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
    // An empty picture makes the next paint event draw a new one; without this the old text would
    // stay when the new chip happens to have the same size.
    m_picture = QPixmap();
    resize(m_size);
    update();
}

QSize ReviewTradeChipWidget::sizeHint() const { return m_size; }

void ReviewTradeChipWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // When paintsOnPixels says no, the chip is drawn directly and the cached bitmap is bypassed.
    if (!paintsOnPixels(p)) {
        ReviewTradeChip::paint(p, QRectF(rect()), m_input);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // Also rebuilt when the pixel ratio changes, since a bitmap made for another screen would be
    // scaled.
    if (m_picture.isNull() || m_picture.size() != size() * dpr || m_picture.devicePixelRatio() != dpr) {
        m_picture = QPixmap(size() * dpr);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter cp(&m_picture);
        ReviewTradeChip::paint(cp, QRectF(rect()), m_input);
    }
    p.drawPixmap(0, 0, m_picture);
}

void ReviewTradeChipWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the chip and released outside does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// --- Chip pictures --------------------------------------------------------------------------------

namespace {
// About every chip of every bar of a screenful; past it the pictures start again.
constexpr int kMaxChipPictures = 1600;
// Device pixels around a chip's picture.
constexpr int kPicturePad = 2;
} // namespace

// Runs first in the size and picture methods. Sizes are dropped along with pictures because both
// depend on the theme's font.
void ReviewChipPictures::checkTheme()
{
    // One theme value per brightness, scheme and text scale, kept for the whole run.
    const void* theme = &ThemeTokens::current();
    if (theme == m_theme)
        return;
    m_theme = theme;
    m_sizes.clear();
    m_pictures.clear();
}

QString ReviewChipPictures::key(const LabelValueChip::Input& in) const
{
    // The separator keeps neighbouring fields apart: label "ab" with value "c" must not share a
    // key with "a" and "bc". Whatever changes the look of a chip has to be part of this key, or a
    // stale picture would be shown.
    return in.label + QChar(0x1F) + in.value + QChar(0x1F) + QString::number(in.color.rgba(), 16) + QChar(0x1F)
        + QString::number(in.opacity) + (in.compact ? QStringLiteral("\x1F" "c") : QStringLiteral("\x1F" "n"));
}

QSizeF ReviewChipPictures::size(const LabelValueChip::Input& in)
{
    checkTheme();
    // Colour and opacity are left out on purpose, as they do not alter the size; a chip that
    // merely turns from red to green is not measured again.
    const QString k = in.label + QChar(0x1F) + in.value + (in.compact ? QStringLiteral("\x1F" "c") : QStringLiteral("\x1F" "n"));
    auto it = m_sizes.constFind(k);
    if (it != m_sizes.constEnd())
        return *it;
    if (m_sizes.size() >= kMaxChipPictures)
        m_sizes.clear();
    const QSizeF s = LabelValueChip::size(in);
    m_sizes.insert(k, s);
    return s;
}

QSizeF ReviewChipPictures::size(const ReviewTradeChip::Input& in)
{
    checkTheme();
    // The prefix marks trade chips, which share the size table with the label chips.
    const QString k = QStringLiteral("trade\x1F") + in.text + (in.info ? QStringLiteral("\x1F" "i") : QStringLiteral("\x1F" "-"));
    auto it = m_sizes.constFind(k);
    if (it != m_sizes.constEnd())
        return *it;
    if (m_sizes.size() >= kMaxChipPictures)
        m_sizes.clear();
    const QSizeF s = ReviewTradeChip::size(in);
    m_sizes.insert(k, s);
    return s;
}

// Returns the chip drawn with its top left corner at the given fraction of a device pixel. The
// reference points into the table, which a later call may clear, so copy the pixmap to keep it.
const QPixmap& ReviewChipPictures::picture(const LabelValueChip::Input& in, QSizeF size, QPointF offset, qreal dpr)
{
    checkTheme();
    // Offset and pixel ratio belong to the key because antialiased edges differ with each: the
    // same chip at 0 and at 0.45 of a pixel needs two pictures.
    const QString k = key(in) + QChar(0x1F) + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height()) + QChar(0x1F) + QString::number(offset.x()) + QLatin1Char(',')
        + QString::number(offset.y()) + QChar(0x1F) + QString::number(dpr);
    auto it = m_pictures.constFind(k);
    if (it != m_pictures.constEnd())
        return *it;
    if (m_pictures.size() >= kMaxChipPictures)
        m_pictures.clear();
    // Pixels to spare all round for the antialiased edges.
    const int pad = kPicturePad;
    // A chip 50 wide at ratio 1.5 and offset 0.45 covers 75.45 device pixels, so the bitmap is 76
    // plus 2 spare on each side, 80 in all.
    QPixmap pm(QSize(int(std::ceil(size.width() * dpr + offset.x())) + 2 * pad,
                     int(std::ceil(size.height() * dpr + offset.y())) + 2 * pad));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        // The painter works in logical units on this bitmap, so the offset and padding, both in
        // device pixels, are divided by the ratio.
        LabelValueChip::paint(p, QRectF((offset + QPointF(pad, pad)) / dpr, size), in);
    }
    return *m_pictures.insert(k, pm);
}

// --- Strip ----------------------------------------------------------------------------------------

ReviewQuoteStrip::Content ReviewQuoteStrip::contentFor(BacktestViewState& state, bool dark, bool compact)
{
    Content c;
    const CandleList& candles = state.reviewCandles();
    if (!candles || candles->empty())
        return c;
    // Without a hovered candle the strip describes the last one in the list.
    c.candle = state.hoveredCandle().value() ? state.hoveredCandle().value() : candles->back();
    const CandleData& b = *c.candle;
    const QString code = state.selectedCode().value_or(QString());
    const QString day = candleLocalDay(b);
    // The first marker of the day wins when several fall on it; the loop for the trade below does
    // the same.
    for (const TradeMarker& m : state.reviewMarkers())
        if (m.date == day) {
            c.marker = m;
            break;
        }
    // A trade is looked up just for a day that has a marker. It may still be missing, and then the
    // chip shows no info icon and offers no reason.
    if (c.marker && state.selectedCode())
        if (const BacktestResult* r = findBacktestResult(state.results(), code))
            for (const BacktestTrade& t : r->data)
                if (t.created.startsWith(day)) {
                    c.trade = t;
                    break;
                }
    if (c.marker)
        c.tradeChip = ReviewTradeChip::of(*c.marker, c.trade.has_value(), code, dark);

    const QColor signColor = colorBySign(dark, b.inc);
    c.chips << LabelValueChip::Input{localizeText(QStringLiteral("涨幅")), signedPercentText(b.inc), signColor, 1, compact};
    // The close takes the colour of the day's change, not one of its own.
    c.chips << LabelValueChip::Input{localizeText(QStringLiteral("收")), formatPrice(b.close, code), signColor, 1, compact};
    if (UserData::showZhixingShort)
        c.chips << LabelValueChip::Input{localizeText(QStringLiteral("知行短")), trendValue(b.zxs, b.zsa, b.zsh, code),
                                         kShortLineColor, 1, compact};
    if (UserData::showZhixingLong)
        c.chips << LabelValueChip::Input{localizeText(QStringLiteral("知行长")), trendValue(b.zxl, b.zla, b.zlh, code),
                                         kLongLineColor, 1, compact};
    const int decimals = priceDecimals(code);
    for (const MovingAverageLine& line : movingAverageLines()) {
        if (!(UserData::enabledMaMask & line.maskBit))
            continue;
        // A missing average becomes 0, and anything not above 0 is shown as "--" so that it cannot
        // be taken for a price.
        const double v = b.movingAverage(line.period).value_or(0);
        c.chips << LabelValueChip::Input{line.captionText(), v > 0 ? formatFixed(v, decimals) : QStringLiteral("--"),
                                         QColor::fromRgba(line.color(dark)), 1, compact};
    }
    return c;
}

ReviewQuoteStrip::ReviewQuoteStrip(BacktestViewState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_tradeChip(new ReviewTradeChipWidget(this))
{
    setObjectName(QStringLiteral("ReviewQuoteStrip"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_tradeChip->hide();
    // In the editor a tap on the chip asks for the reason; otherwise a tooltip shows it. Both read
    // m_content when they are used, so they follow the current bar without being connected again.
    if (state.layout() == BacktestLayout::Editor) {
        m_tradeChip->setCursor(Qt::PointingHandCursor);
        connect(m_tradeChip, &ReviewTradeChipWidget::tapped, this, [this] {
            if (m_content.trade)
                Q_EMIT tradeTapped(*m_content.trade);
        });
    } else {
        m_toolTip = TradeReasonToolTip::install(m_tradeChip, [this] {
            return m_content.trade ? tradeReasonText(*m_content.trade, true) : QString();
        });
    }
    // The hovered candle has its own signal, so moving over the chart refreshes the strip without
    // running the whole review's sync.
    connect(&state.hoveredCandle(), &ChangeNotifier::changed, this, [this] { sync(); });
    connect(&UserData::displayRevision(), &ChangeNotifier::changed, this, [this] { sync(); });
    sync();
}

// The order matters: the content decides the boxes, the boxes bound the scroll offset, and the
// trade chip is placed from both.
void ReviewQuoteStrip::sync()
{
    ++m_updates;
    m_content = contentFor(m_state, ThemeTokens::current().dark, compactWindow(this));
    layOutChips();
    if (m_content.tradeChip) {
        m_tradeChip->setInput(*m_content.tradeChip);
        m_tradeChip->show();
    } else {
        m_tradeChip->hide();
    }
    // Shorter content pulls the scroll back: at offset 150 with 500 of content in a width of 400,
    // the offset becomes 100.
    m_offset = std::clamp(m_offset, 0.0, std::max(0.0, contentWidth() - width()));
    placeTradeChip();
    // The offset and ratio may be unchanged although the chips are new, so the paint event has to
    // be told to look its pictures up again.
    m_placedValid = false;
    updateGeometry();
    update();
}

// The stored boxes are free of scrolling; this returns copies shifted to where they appear now.
QList<QRectF> ReviewQuoteStrip::chipBoxes() const
{
    QList<QRectF> boxes = m_boxes;
    for (QRectF& b : boxes)
        b.translate(-m_offset, 0);
    return boxes;
}

// If there is a trade chip, its box comes first and the label chips follow. The paint event and
// placeTradeChip rely on that order.
void ReviewQuoteStrip::layOutChips()
{
    // Measured once per change of content.
    m_boxes.clear();
    const double h = sizeHint().height();
    double x = 0;
    if (m_content.tradeChip) {
        const QSizeF s = m_pictures.size(*m_content.tradeChip);
        m_boxes << QRectF(x, (h - s.height()) / 2, s.width(), s.height());
        x += s.width() + kGapAfterTrade;
    }
    for (const LabelValueChip::Input& in : m_content.chips) {
        const QSizeF s = m_pictures.size(in);
        m_boxes << QRectF(x, (h - s.height()) / 2, s.width(), s.height());
        x += s.width() + kGap;
    }
}

double ReviewQuoteStrip::contentWidth() const
{
    // The right edge of the last box, so the gap added after it does not count as scrollable
    // content.
    return m_boxes.isEmpty() ? 0 : m_boxes.back().right();
}

void ReviewQuoteStrip::placeTradeChip()
{
    if (!m_content.tradeChip)
        return;
    // Needs layOutChips to have run for the current content, as the first box is the trade chip's
    // only then.
    const QRectF box = chipBoxes().front();
    m_tradeChip->move(int(std::lround(box.left())), int(std::lround(box.top())));
}

// Measures one sample chip of each kind instead of the real content, so the height stays the same
// whether or not the bar has a trade. The 8 leaves 4 above and below the tallest chip.
QSize ReviewQuoteStrip::sizeHint() const
{
    // Measuring fills the size cache, which this const method may not change otherwise.
    auto& pictures = const_cast<ReviewChipPictures&>(m_pictures);
    double h = pictures.size(LabelValueChip::Input{QStringLiteral("收"), QStringLiteral("0"), QColor(), 1, compactWindow(this)}).height();
    h = std::max(h, pictures.size(ReviewTradeChip::Input{QStringLiteral("0"), QColor(), true}).height());
    return QSize(400, int(std::ceil(h)) + 8);
}

void ReviewQuoteStrip::paintEvent(QPaintEvent* event)
{
    // Each chip's picture lands on whole device pixels, so it is the same as the chip drawn
    // in place. The pictures are looked up once per change of content or scroll.
    const qreal dpr = devicePixelRatioF();
    // The trade chip is a child widget that paints itself, so the label chips start at the second
    // box when it is present.
    const int first = m_content.tradeChip ? 1 : 0;
    if (!m_placedValid || m_placedOffset != m_offset || m_placedDpr != dpr) {
        m_placed.clear();
        for (int i = 0; i < m_content.chips.size(); ++i) {
            const QRectF box = m_boxes[i + first].translated(-m_offset, 0);
            // Chips wholly outside the strip need no picture; scrolling changes the offset, which
            // rebuilds this list.
            if (box.right() < 0 || box.left() > width())
                continue;
            const QPointF device = box.topLeft() * dpr;
            // Splits the position into a whole pixel and a remainder: left 10.3 at ratio 1.5 is
            // 15.45, so the bitmap goes to pixel 15 and 0.45 is drawn into it. The padding is
            // taken off again so that the chip itself lands there.
            const QPointF grid(std::floor(device.x()), std::floor(device.y()));
            m_placed.append({(grid - QPointF(kPicturePad, kPicturePad)) / dpr,
                             m_pictures.picture(m_content.chips[i], box.size(), device - grid, dpr)});
        }
        m_placedValid = true;
        m_placedOffset = m_offset;
        m_placedDpr = dpr;
    }
    const QRectF dirty(event->rect());
    QPainter p(this);
    for (const PlacedPicture& placed : m_placed) {
        const QRectF r(placed.at, placed.picture.deviceIndependentSize());
        if (r.intersects(dirty))
            p.drawPixmap(placed.at, placed.picture);
    }
}

void ReviewQuoteStrip::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    // A sideways delta is preferred, and half of it is used: one usual wheel notch down, -120,
    // moves the content 60 to the left.
    const double step = d.x() != 0 ? d.x() : d.y();
    const double max = std::max(0.0, contentWidth() - width());
    const double next = std::clamp(m_offset - step / 2, 0.0, max);
    if (max <= 0 || next == m_offset) {
        // At either end, or when everything fits, the event is passed on so that a parent can
        // scroll.
        event->ignore();
        return;
    }
    m_offset = next;
    placeTradeChip();
    update();
    event->accept();
}

void ReviewQuoteStrip::resizeEvent(QResizeEvent*)
{
    // Which chips are in view depends on the width, so the list made for the old width cannot be
    // kept.
    m_placedValid = false;
    layOutChips();
    m_offset = std::clamp(m_offset, 0.0, std::max(0.0, contentWidth() - width()));
    placeTradeChip();
}

// --- Review ---------------------------------------------------------------------------------------

BacktestKlineReview::BacktestKlineReview(BacktestViewState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    const bool workbench = state.layout() == BacktestLayout::Workbench;
    setObjectName(workbench ? QStringLiteral("workbenchKlineReview") : QStringLiteral("editorKlineReview"));
    m_box = workbench ? new QWidget(this) : new ReviewBox(this);
    m_box->setObjectName(QStringLiteral("reviewChartBox"));

    m_strip = new ReviewQuoteStrip(state);
    connect(m_strip, &ReviewQuoteStrip::tradeTapped, this, [this](const BacktestTrade& t) { showReason(t); });
    // The chart starts with an empty list; the real inputs follow from the refresh at the end of
    // this constructor.
    KlineChartPanel::Inputs in;
    in.candles = makeCandleList(CandleVector{});
    in.klineCount = UserData::klineCount;
    m_chart = new KlineChartPanel(std::move(in), m_strip, m_box);
    m_placeholder = new QLabel(m_box);
    m_placeholder->setObjectName(QStringLiteral("reviewPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    // Plain text keeps Qt from reading markup into what is shown; the title label is set likewise.
    m_placeholder->setTextFormat(Qt::PlainText);

    if (workbench) {
        // These widgets exist in the workbench layout alone, so other methods test the pointers to
        // tell the layouts apart.
        m_titleBar = new TitleBar(this);
        m_titleBar->setObjectName(QStringLiteral("reviewTitleBar"));
        m_titleIcon = new QLabel(m_titleBar);
        m_title = new QLabel(m_titleBar);
        m_title->setObjectName(QStringLiteral("reviewTitle"));
        m_title->setTextFormat(Qt::PlainText);
        m_spinner = new ProgressSpinner(16, m_titleBar);
        m_handle = new ResizeHandle([this](double dy) { dragHandle(dy); }, this);
        m_tradeList = new BacktestTradeList(state, this);
        connect(&state.chartHeight(), &ChangeNotifier::changed, this, [this] { place(); });
    } else {
        m_spinner = new ProgressSpinner(14, m_box);
    }
    m_spinner->setStrokeWidth(2);

    connect(&state, &BacktestViewState::changed, this, [this] { sync(); });
    connect(&UserData::displayRevision(), &ChangeNotifier::changed, this, [this] { syncChart(); });
    RefreshHub::instance().add(this, this);
    // Comes last because it ends in sync and place, which touch the children made above.
    refresh();
}

double BacktestKlineReview::maxChartHeight() const
{
    // Leaves room for the title, the handle and part of the list. In a very short window it
    // returns the minimum height, so the upper bound given to std::clamp is never below the lower
    // one.
    return std::max(kMinChartHeight, double(height()) - kTitleHeight - kHandleHeight - kListReserve);
}

void BacktestKlineReview::dragHandle(double dy)
{
    // Each step starts from the clamped height, so after pulling past a limit the chart follows at
    // once when the pointer turns back.
    const double h = std::clamp(m_state.chartHeight().value() + dy, kMinChartHeight, maxChartHeight());
    // Announces the change, which lays the workbench out again; the two lines below keep the
    // height in memory and in the preferences.
    m_state.chartHeight().setValue(h);
    UserData::backtestChartHeight = h;
    writeDoublePreference(QString::fromLatin1(kHeightPreference), h);
}

void BacktestKlineReview::onPointer(const CandlePtr& candle)
{
    // A trade waiting to be focused has priority over the pointer, which would otherwise replace
    // its candle.
    if (m_state.focusPending())
        return;
    // Changed after this frame, and only if no trade asked for its bar meanwhile.
    QPointer<BacktestKlineReview> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, candle] {
            // The state is checked again because the review may have been hidden or a focus
            // requested between queuing and running.
            if (!self || !self->isVisible() || !self->m_state.isShown() || self->m_state.focusPending())
                return;
            self->m_state.hoveredCandle().setValue(candle);
        },
        Qt::QueuedConnection);
}

void BacktestKlineReview::showReason(const BacktestTrade& trade) { TradeReasonSheet::show(this, trade); }

void BacktestKlineReview::syncChart()
{
    const CandleList& candles = m_state.reviewCandles();
    // A new shared list is made just when the markers differ, so that comparing pointers further
    // down is enough to detect a change.
    if (m_state.reviewMarkers() != m_markerList || !m_markers) {
        m_markerList = m_state.reviewMarkers();
        m_markers = std::make_shared<const QList<TradeMarker>>(m_markerList);
    }
    const QString code = m_state.selectedCode().value_or(QString());
    const CandlePtr focus = m_state.hoveredCandle().value();
    const bool focusRequested = m_state.focusPending();
    const KlineChartPanel::Inputs& now = m_chart->inputs();
    // Equal inputs are not sent again. The first call always gets through, since the chart then
    // still holds the placeholder inputs of the constructor.
    if (m_chartSynced && now.candles == candles && now.markers == m_markers && now.chartKey == code
        && now.focusCandle == focus && now.focusRequested == focusRequested && now.klineCount == UserData::klineCount)
        return;
    m_chartSynced = true;
    KlineChartPanel::Inputs in;
    in.candles = candles;
    in.klineCount = UserData::klineCount;
    in.markers = m_markers;
    in.chartKey = code;
    in.focusCandle = focus;
    in.focusRequested = focusRequested;
    // The chart keeps this callback, so it holds a guarded pointer that turns null if the review
    // is gone.
    QPointer<BacktestKlineReview> self(this);
    in.onCrosshair = [self](CandlePtr c, int) {
        if (self)
            self->onPointer(c);
    };
    ++m_chartBuilds;
    m_chart->setInputs(std::move(in));
}

void BacktestKlineReview::sync()
{
    // With fewer than kMinBars candles, or none loaded, the placeholder takes the chart's place in
    // the same rectangle.
    const bool enough = m_state.reviewCandles() && int(m_state.reviewCandles()->size()) >= kMinBars;
    m_chart->setVisible(enough);
    m_placeholder->setVisible(!enough);
    const bool workbench = m_state.layout() == BacktestLayout::Workbench;
    const std::optional<QString>& code = m_state.selectedCode();
    m_placeholder->setText(localizeText(workbench && !code ? QStringLiteral("未选中股票")
                                                           : QStringLiteral("K线数据加载中或点数不足...")));
    m_spinner->setVisible(m_state.barsLoading());
    if (m_tradeList)
        m_tradeList->setVisible(!m_state.running());
    if (m_title) {
        if (!code) {
            m_title->setText(localizeText(QStringLiteral("请选择个股")));
        } else {
            // Until the name is known the title shows a loading text beside the code, for example
            // "加载中... (600000)".
            const QString name = m_state.stockNames().value(*code);
            m_title->setText((name.isEmpty() ? localizeText(QStringLiteral("加载中...")) : localizeName(name)) + QStringLiteral(" (") + *code
                             + QLatin1Char(')'));
        }
    }
    syncChart();
    m_strip->sync();
    place();
}

void BacktestKlineReview::place()
{
    const int w = width();
    int boxTop = 0;
    int boxHeight = height();
    if (m_titleBar) {
        m_titleBar->setGeometry(0, 0, w, kTitleHeight);
        m_titleIcon->setGeometry(14, (kTitleHeight - 18) / 2, 18, 18);
        m_spinner->move(w - 14 - m_spinner->width(), (kTitleHeight - m_spinner->height()) / 2);
        // The left 40 holds the icon, which ends at 32, and a gap of 8; the right 40 keeps the
        // title clear of the spinner.
        m_title->setGeometry(40, 0, std::max(0, w - 40 - 40), kTitleHeight - 1);
        boxTop = kTitleHeight;
        // The height is limited again here without changing the stored value, so a chart squeezed
        // by a small window gets its height back when the window grows.
        boxHeight = int(std::lround(std::clamp(m_state.chartHeight().value(), kMinChartHeight, maxChartHeight())));
        m_handle->setGeometry(0, boxTop + boxHeight, w, kHandleHeight);
        const int listTop = boxTop + boxHeight + kHandleHeight;
        m_tradeList->setGeometry(0, listTop, w, std::max(0, height() - listTop));
    }
    m_box->setGeometry(0, boxTop, w, boxHeight);
    // In the editor the chart stays one pixel inside the box, or it would cover the outline that
    // ReviewBox draws.
    const QRect inner = m_titleBar ? m_box->rect() : m_box->rect().adjusted(1, 1, -1, -1);
    m_chart->setGeometry(inner);
    m_placeholder->setGeometry(inner);
    if (!m_titleBar) {
        m_spinner->move(m_box->width() - 8 - m_spinner->width(), 6);
        // The spinner shares the box with the chart here, so it has to be lifted above it to be
        // seen.
        m_spinner->raise();
    }
}

void BacktestKlineReview::resizeEvent(QResizeEvent*) { place(); }

// Fonts, style sheets and the tinted icon hold copies of theme values, so they are set anew here
// before sync updates the texts and the layout.
void BacktestKlineReview::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_placeholder->setFont(t.titleFont(13));
    m_placeholder->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    if (m_title) {
        m_title->setFont(t.titleFont(15, 700));
        m_title->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
        m_titleIcon->setPixmap(materialIcon("candlestick_chart", t.primary).pixmap(18, 18));
    }
    sync();
}

} // namespace tavo
