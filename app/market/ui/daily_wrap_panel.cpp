/*
 * Shows one trading day's market wrap as a scrollable page of cards, much of it painted by hand. A
 * state object loads the data and signals each change; the panel answers by choosing one of three
 * stacked pages (loading, empty, content) and, for content, building all the cards anew from the
 * current wrap. Widths decide the arrangement, so a resize that crosses a threshold also leads to
 * a rebuild. Clicks on tiles, rows and chips open dialogs. A date picked in the calendar goes out
 * through a callback, and the shown date changes when setHistoryDate hands one to the state.
 */
#include "market/ui/daily_wrap_panel.h"

#include "base/stock_code_helpers.h"
#include "base/toast.h"
#include "market/boards/ui/theme_ladder_panel.h"
#include "market/boards/ui/theme_tier_matrix_dialog.h"
#include "market/overview/ui/sentiment_calendar_dialog.h"
#include "market/ui/thermometer_method_dialog.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/pull_refresh_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {

// Used both as the content margin and, doubled, in the width sums of resizeEvent and buildContent:
// 16 on each side takes 32 off the panel's width before the thresholds are tested.
constexpr int kSidePad = 16;

QColor wrapRise() { return QColor::fromRgba(kWrapRise); }
QColor wrapFall() { return QColor::fromRgba(kWrapFall); }
QColor wrapAmber(bool dark) { return QColor::fromRgba(dark ? 0xFFFBBF24 : 0xFFD97706); }
QColor wrapNeutral(bool dark) { return QColor::fromRgba(dark ? 0xFFA0AEC0 : 0xFF718096); }
QColor brokenAmber() { return QColor::fromRgba(0xFFFFA000); }

// The colour is written with its alpha, so translucent colours survive the trip through the style
// sheet. The transparent background lets the painted card show behind the label.
QString colorCss(const QColor& c)
{
    return QStringLiteral("color: %1; background: transparent;").arg(c.name(QColor::HexArgb));
}

// A label in one font and colour, shown as given.
QLabel* wrapLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setStyleSheet(colorCss(color));
    return l;
}

// The pixmap is made for the parent's device pixel ratio, which keeps the icon sharp on scaled
// screens; without a parent the ratio falls back to 1.
QLabel* iconLabel(MaterialIconName icon, int size, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(size, size);
    l->setPixmap(materialIconPixmap(icon, size, color, parent ? parent->devicePixelRatioF() : 1.0));
    return l;
}

// A rounded card: the theme's card fill (optionally tinted), a border and, with a glow colour,
// a soft halo of it.
class WrapCard : public QWidget {
public:
    WrapCard(qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}
    void setBorder(const QColor& c, qreal width = 1)
    {
        m_border = c;
        m_borderWidth = width;
        update();
    }
    void setGlow(const QColor& c)
    {
        m_glow = c;
        update();
    }
    // Read back by the panel's headerBorderColor(); an invalid colour means that none was set and
    // the theme's border is drawn.
    QColor border() const { return m_border; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A stroke lies half outside its rectangle, so without this inset the widget's edge would
        // cut the border. The widest border set here is 1.4, which needs 0.7.
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (m_glow.isValid()) {
            // Three strokes on one outline, widest and faintest first: 3.6 wide at 0.05, 2.4 at
            // 0.10, 1.2 at 0.15. They add up towards the edge, which gives the soft falloff. The
            // fill comes afterwards and covers the inner half wherever it is opaque.
            for (int i = 3; i >= 1; --i) {
                p.setPen(QPen(withOpacity(m_glow, 0.05 * (4 - i)), i * 1.2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(r, m_radius, m_radius);
            }
        }
        // In the light theme a translucent card colour loses its alpha and is painted solid; in
        // the dark theme it stays translucent and the background shows through.
        p.setBrush(t.cardColor.alpha() < 255 && !t.dark ? QColor(t.cardColor.rgb()) : t.cardColor);
        p.setPen(QPen(m_border.isValid() ? m_border : t.border, m_borderWidth));
        p.drawRoundedRect(r, m_radius, m_radius);
        // The tint goes on last, over fill and border alike. Before the fill it would vanish under
        // an opaque card colour.
        if (m_glow.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(m_glow, t.dark ? 0.06 : 0.035));
            p.drawRoundedRect(r, m_radius, m_radius);
        }
    }

private:
    qreal m_radius;
    QColor m_border;
    qreal m_borderWidth = 1;
    QColor m_glow;
};

// The three-part breadth bar; equal parts when the counts add up to less than one.
class WrapBreadthBar : public QWidget {
public:
    WrapBreadthBar(int up, int flat, int down, QWidget* parent) : QWidget(parent), m_counts{up, flat, down}
    {
        setFixedHeight(8);
    }
    // Negative counts are taken as 0, and the sum is made in double so that large counts cannot
    // overflow an int. Counts of 3000, 500 and 1500 give 0.6, 0.1 and 0.3. Apart from rounding the
    // shares add up to 1, so the painted parts fill the bar.
    QList<double> shares() const
    {
        const double sum = double(std::max(0, m_counts[0])) + std::max(0, m_counts[1]) + std::max(0, m_counts[2]);
        if (sum < 1)
            return {1.0 / 3, 1.0 / 3, 1.0 / 3};
        return {std::max(0, m_counts[0]) / sum, std::max(0, m_counts[1]) / sum, std::max(0, m_counts[2]) / sum};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The parts are plain rectangles; clipping to a pill rounds just the outer ends and leaves
        // the inner joins straight.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setClipPath(clip);
        const QList<double> s = shares();
        const QColor colors[] = {wrapRise(), t.dark ? withOpacity(Qt::white, 0.24) : QColor(0xE0, 0xE0, 0xE0), wrapFall()};
        double x = 0;
        for (int i = 0; i < 3; ++i) {
            // Widths stay fractional and each part starts where the last one ended, so no gap from
            // rounding can open between two colours.
            const double w = s[i] * width();
            p.fillRect(QRectF(x, 0, w, height()), colors[i]);
            x += w;
        }
    }

private:
    int m_counts[3];
};

} // namespace

// --- Chip --------------------------------------------------------------------------------------------

WrapChip::WrapChip(const QString& text, const QColor& color, QWidget* parent, MaterialIconName icon)
    : QAbstractButton(parent), m_color(color), m_icon(icon), m_font(ThemeTokens::current().bodyFont(12, 600))
{
    setText(text);
    // A chip does not take the keyboard focus when clicked, so it cannot pull F5 away from the
    // panel, which handles that key.
    setFocusPolicy(Qt::NoFocus);
}

void WrapChip::setColor(const QColor& color)
{
    m_color = color;
    update();
}

// The font is part of the size hint, so the layout has to be told to ask again. The one set in the
// constructor is a copy of the theme's font at that moment and does not follow later theme
// changes.
void WrapChip::setTextFont(const QFont& font)
{
    m_font = font;
    updateGeometry();
}

// Must agree with the offsets in paintEvent. Text 48 wide gives 10 + 48 + 10 = 68, or 84 with an
// icon. Painting starts the text at 10 (26 after an icon) and stops 8 before the right edge, which
// leaves 50 for those 48. The height never falls below 24.
QSize WrapChip::sizeHint() const
{
    const QFontMetrics fm(m_font);
    const int icon = m_icon.isNull() ? 0 : 16;
    return {10 + icon + fm.horizontalAdvance(text()) + 10, std::max(24, fm.height() + 8)};
}

void WrapChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The stronger hover fill is kept for chips that somebody listens to. A chip with nothing
    // connected to clicked, such as the level or turnover chip, is a plain label and does not
    // light up.
    const bool hot = isEnabled() && underMouse() && receivers(SIGNAL(clicked(bool))) > 0;
    p.setBrush(withOpacity(m_color, hot ? 0.2 : 0.12));
    p.setPen(QPen(withOpacity(m_color, 0.35), 0.8));
    p.drawRoundedRect(r, m_radius, m_radius);
    int x = 10;
    if (!m_icon.isNull()) {
        paintMaterialIcon(p, QRectF(8, (height() - 14) / 2.0, 14, 14), m_icon, m_color);
        x = 26;
    }
    p.setPen(m_color);
    p.setFont(m_font);
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// --- Index tiles -------------------------------------------------------------------------------------

WrapIndexSection::WrapIndexSection(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and the hover highlight
    // would not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts call heightForWidth() only when the size policy says so; without this flag the
    // section would get the height of its size hint whatever its width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void WrapIndexSection::setEntries(const QList<WrapIndexQuote>& entries)
{
    m_entries = entries;
    updateGeometry();
    update();
}

// A row of n columns has n - 1 gaps; what they leave is shared equally, and the grid's aspect
// (width over height) turns a tile's width into its height. All tiles therefore have one height at
// a given width.
int WrapIndexSection::tileHeight(int width) const
{
    const WrapIndexGrid g = wrapIndexGrid(width, int(m_entries.size()));
    const double tileWidth = (width - kSpacing * (g.columns - 1)) / double(g.columns);
    return int(std::lround(tileWidth / g.aspect));
}

// The row count is rounded up: 5 tiles in 3 columns give (5 + 2) / 3 = 2 rows. There is one gap
// fewer than rows, and a banner adds its own gap and height below them. This total has to match
// where entryRect() puts things, or the last entry is cut off. No entries means no height.
int WrapIndexSection::heightForWidth(int width) const
{
    const WrapIndexGrid g = wrapIndexGrid(width, int(m_entries.size()));
    if (m_entries.isEmpty())
        return 0;
    const int rows = (g.inGrid + g.columns - 1) / g.columns;
    int h = rows * tileHeight(width) + std::max(0, rows - 1) * kSpacing;
    if (g.banner)
        h += kSpacing + kBannerHeight;
    return h;
}

QSize WrapIndexSection::sizeHint() const
{
    // Before the first layout the width may be tiny, and a height worked out from it would be
    // meaningless; 400 is the least width the hint is based on.
    const int w = std::max(width(), 400);
    return {w, heightForWidth(w)};
}

// The one place that knows where an entry lies: painting, hovering and clicking all go through it,
// so they cannot disagree. Indexes below inGrid are tiles, counted along the rows; a later one is
// the full-width banner under the last row. An index out of range gives an empty rectangle, which
// contains no point.
QRect WrapIndexSection::entryRect(int i) const
{
    const WrapIndexGrid g = grid();
    if (i < 0 || i >= m_entries.size())
        return {};
    const int th = tileHeight(width());
    if (i >= g.inGrid) {
        const int rows = (g.inGrid + g.columns - 1) / g.columns;
        return QRect(0, rows * (th + kSpacing), width(), kBannerHeight);
    }
    const double tw = (width() - kSpacing * (g.columns - 1)) / double(g.columns);
    const int row = i / g.columns, col = i % g.columns;
    // The column's start is worked out from the fractional tile width and then rounded. Adding up
    // rounded widths would let the error grow from column to column.
    const int x = int(std::lround(col * (tw + kSpacing)));
    return QRect(x, row * (th + kSpacing), int(std::lround(tw)), th);
}

// Points in the gaps between tiles belong to no entry and give -1, which callers use as "nothing
// here".
int WrapIndexSection::entryAt(const QPoint& pos) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (entryRect(i).contains(pos))
            return i;
    return -1;
}

// A close of zero or less counts as having no figure, so a caption stands in for the number.
// valueColor() makes the same test and answers amber, which keeps text and colour in step.
QString WrapIndexSection::valueText(const WrapIndexQuote& q)
{
    return q.close > 0 ? formatFixed(q.close, 1) : QStringLiteral("0AMV K线");
}

QColor WrapIndexSection::valueColor(const WrapIndexQuote& q, bool dark)
{
    if (q.close <= 0)
        return wrapAmber(dark);
    // An unchanged index (0 %) takes the rise colour.
    return q.pctChg >= 0 ? wrapRise() : wrapFall();
}

namespace {

// The chip is placed from the right edge of the given box and centred on its height, so its left
// end depends on the text. paintTile and paintBanner work out the same width (text plus 14) to
// keep their value clear of it; change the padding in all three.
void paintIndexChip(QPainter& p, const QRectF& right, const QString& text, const QColor& color, const QFont& font)
{
    const QFontMetricsF fm(font);
    const double w = fm.horizontalAdvance(text) + 14, h = fm.height() + 6;
    const QRectF r(right.right() - w, right.center().y() - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color, 0.14));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(color);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, text);
}

void paintIndexBox(QPainter& p, const QRectF& r, bool hover, const ThemeTokens& t)
{
    p.setBrush(hover ? mixColor(t.cardColor, t.primary, 0.06) : t.cardColor);
    p.setPen(QPen(hover ? withOpacity(t.primary, 0.45) : t.border, 1));
    p.drawRoundedRect(r, 12, 12);
}

} // namespace

void WrapIndexSection::paintTile(QPainter& p, const QRect& rect, const WrapIndexQuote& q, bool hover) const
{
    const ThemeTokens& t = ThemeTokens::current();
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    paintIndexBox(p, r, hover, t);
    const QColor value = valueColor(q, t.dark);
    // Codes are compared in canonical form, with the name as a further hint, so that a differently
    // written code still counts. For this index the candlestick icon takes the value's colour
    // instead of the theme's primary.
    const bool amv = canonicalIndexCode(q.code, q.name) == QLatin1String("0AMV");
    const double pad = 12;
    const QRectF inner = r.adjusted(pad, 10, -pad, -10);
    // Top: name and amount; the candlestick icon at the right.
    const QFont nameFont = t.bodyFont(13, 600);
    const double iconSize = 18;
    paintMaterialIcon(p, QRectF(inner.right() - iconSize, inner.top(), iconSize, iconSize), "candlestick_chart",
                      amv ? value : t.primary);
    p.setFont(nameFont);
    p.setPen(t.text);
    const QFontMetricsF nfm(nameFont);
    // The name gives up 18 for the icon and 4 for the space between them, and is elided to the
    // same width it is drawn in.
    p.drawText(QRectF(inner.left(), inner.top(), inner.width() - iconSize - 4, nfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nfm.elidedText(localizeText(q.name), Qt::ElideRight, inner.width() - iconSize - 4));
    if (q.amount > 0) {
        const QFont small = t.bodyFont(11, 500);
        p.setFont(small);
        p.setPen(t.textMuted);
        p.drawText(QRectF(inner.left(), inner.top() + nfm.height() + 2, inner.width(), QFontMetricsF(small).height()),
                   Qt::AlignLeft | Qt::AlignVCenter, formatFixed(q.amount, 0) + QStringLiteral("亿"));
    }
    // Bottom: the value and the chip.
    const QFont chipFont = t.bodyFont(11, 700);
    const QString chip = q.close > 0 ? indexChipText(q) : localizeText(indexChipText(q));
    const double chipW = QFontMetricsF(chipFont).horizontalAdvance(chip) + 14;
    // The caption used without a close is made of words and goes through localizeText; a figure is
    // shown as formatted.
    const QString v = q.close > 0 ? valueText(q) : localizeText(valueText(q));
    // The value as large as the tile allows beside its chip.
    double valueSize = q.close > 0 ? 24 : 16;
    // Shrinks the value one step at a time until it fits: an inner width of 140 and a chip of 60
    // leave 74 for it. Figures start at 24, the longer caption at 16. At 11 the loop stops even if
    // the text is still too wide, and the eliding below takes care of the rest.
    while (valueSize > 11 && QFontMetricsF(t.numberFont(valueSize, 700)).horizontalAdvance(v) > inner.width() - chipW - 6)
        valueSize -= 1;
    const QFont valueFont = t.numberFont(valueSize, 700);
    const QFontMetricsF vfm(valueFont);
    // This line is anchored to the tile's bottom and as tall as the font that was chosen, so extra
    // height goes between the name block and the value.
    const QRectF bottom(inner.left(), inner.bottom() - vfm.height(), inner.width(), vfm.height());
    p.setFont(valueFont);
    p.setPen(value);
    p.drawText(bottom.adjusted(0, 0, -chipW - 6, 0), Qt::AlignLeft | Qt::AlignVCenter,
               vfm.elidedText(v, Qt::ElideRight, bottom.width() - chipW - 6));
    paintIndexChip(p, bottom, chip, value, chipFont);
}

void WrapIndexSection::paintBanner(QPainter& p, const QRect& rect, const WrapIndexQuote& q, bool hover) const
{
    const ThemeTokens& t = ThemeTokens::current();
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    paintIndexBox(p, r, hover, t);
    const QColor amber = wrapAmber(t.dark);
    const QColor value = valueColor(q, t.dark);
    // x is a cursor that moves right past each item by its width and a gap. Items without data are
    // skipped and leave no hole, so the value further down gets whatever lies between the cursor
    // and the chip.
    double x = r.left() + 14;
    // The small "0AMV" tag.
    const QFont tagFont = t.bodyFont(10, 800);
    const QFontMetricsF tfm(tagFont);
    const QRectF tag(x, r.center().y() - 10, tfm.horizontalAdvance(QStringLiteral("0AMV")) + 12, 20);
    p.setPen(QPen(withOpacity(amber, 0.5), 0.8));
    p.setBrush(withOpacity(amber, 0.14));
    p.drawRoundedRect(tag, 4, 4);
    p.setPen(amber);
    p.setFont(tagFont);
    p.drawText(tag, Qt::AlignCenter, QStringLiteral("0AMV"));
    x = tag.right() + 10;
    const QFont nameFont = t.bodyFont(14, 700);
    p.setFont(nameFont);
    p.setPen(t.text);
    const QString name = localizeText(q.name);
    p.drawText(QRectF(x, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += QFontMetricsF(nameFont).horizontalAdvance(name) + 12;
    if (q.amount > 0) {
        const QFont f = t.bodyFont(12, 500);
        p.setFont(f);
        p.setPen(t.textMuted);
        const QString s = localizeText(QStringLiteral("两市")) + QLatin1Char(' ') + formatFixed(q.amount, 0) + QStringLiteral("亿");
        p.drawText(QRectF(x, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, s);
        x += QFontMetricsF(f).horizontalAdvance(s) + 12;
    }
    const QFont chipFont = t.bodyFont(11, 700);
    const QString chip = q.close > 0 ? indexChipText(q) : localizeText(indexChipText(q));
    const QRectF right = r.adjusted(0, 0, -14, 0);
    paintIndexChip(p, right, chip, value, chipFont);
    if (q.close > 0) {
        const QFont vf = t.numberFont(18, 700);
        p.setFont(vf);
        p.setPen(value);
        // The value is right-aligned in the space that starts at the cursor and ends 10 before the
        // chip, so it sits next to the chip however long the name is.
        const double chipW = QFontMetricsF(chipFont).horizontalAdvance(chip) + 14;
        p.drawText(QRectF(x, r.top(), right.right() - chipW - 10 - x, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                   valueText(q));
    }
}

void WrapIndexSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The split at inGrid must be the same as in entryRect(): an entry painted as a banner needs
    // the banner's rectangle.
    const WrapIndexGrid g = grid();
    for (int i = 0; i < m_entries.size(); ++i) {
        if (i < g.inGrid)
            paintTile(p, entryRect(i), m_entries[i], i == m_hover);
        else
            paintBanner(p, entryRect(i), m_entries[i], i == m_hover);
    }
}

void WrapIndexSection::mouseMoveEvent(QMouseEvent* event)
{
    const int at = entryAt(event->position().toPoint());
    // Moves within one entry change nothing, so the repaint is kept for the moment the pointer
    // enters another entry or a gap.
    if (at != m_hover) {
        m_hover = at;
        update();
    }
}

void WrapIndexSection::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int at = entryAt(event->position().toPoint());
    // Gaps open nothing, and the section works without a callback. The index passed on counts in
    // entries(), the list as displayed.
    if (at >= 0 && onOpen)
        onOpen(at);
}

void WrapIndexSection::leaveEvent(QEvent*)
{
    // No further move event arrives once the pointer is outside, so without this the last tile
    // would stay lit.
    m_hover = -1;
    update();
}

// --- Industry rows -----------------------------------------------------------------------------------

WrapMoverRow::WrapMoverRow(const WrapIndustryMover& mover, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_mover(mover), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves; paintEvent asks underMouse() and
    // would otherwise show a stale highlight.
    setAttribute(Qt::WA_Hover);
    setText(localizeText(mover.name));
}

QString WrapMoverRow::amountText() const
{
    return formatFixed(m_mover.amount, 0) + QStringLiteral("亿");
}

QString WrapMoverRow::changeText() const
{
    return formatPercent(m_mover.pctChg, 2, true);
}

void WrapMoverRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0, 1, 0, -1);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_color, 0.08));
        p.drawRoundedRect(r, 8, 8);
    }
    const QFont changeFont = t.numberFont(14, 700);
    const QFont amountFont = t.numberFont(12, 500);
    // Fixed widths for the two figures at the right, whatever their text, so that they line up
    // from row to row: the change ends 8 from the edge and the amount 78 further left.
    const double changeW = 78, amountW = 80;
    p.setFont(changeFont);
    p.setPen(m_color);
    p.drawText(r.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, changeText());
    p.setFont(amountFont);
    p.setPen(withOpacity(m_color, 0.8));
    p.drawText(r.adjusted(0, 0, -8 - changeW, 0), Qt::AlignRight | Qt::AlignVCenter, amountText());
    const QFont nameFont = t.bodyFont(13, 600);
    const QFontMetricsF fm(nameFont);
    // What the name may take: the width less both figure columns, 8 at either side and 18 for the
    // arrow (2 of gap and 16 of icon). A row 320 wide leaves 128. The floor of 20 below keeps very
    // narrow rows from eliding to a negative width.
    const double nameRoom = r.width() - 8 - changeW - amountW - 8 - 18;
    const QString name = fm.elidedText(text(), Qt::ElideRight, std::max(20.0, nameRoom));
    p.setFont(nameFont);
    p.setPen(m_color);
    p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured after eliding, so the arrow follows the text that is really shown rather than the
    // full name.
    const double nameW = fm.horizontalAdvance(name);
    paintMaterialIcon(p, QRectF(8 + nameW + 2, r.center().y() - 8, 16, 16), "chevron_right", withOpacity(m_color, 0.8));
}

// --- Panel -------------------------------------------------------------------------------------------

DailyWrapPanel::DailyWrapPanel(std::optional<QString> historyDate, DateChanged onHistoryDateChanged, ApiGet get,
                               QWidget* parent)
    : QWidget(parent), m_state(new DailyWrapPanelState(std::move(get), this)), m_onDateChanged(std::move(onHistoryDateChanged))
{
    setObjectName(QStringLiteral("DailyWrapPanel"));
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    // rebuild() picks pages by number, so the order in which they are added matters: loading is 0,
    // empty is 1 and content is 2.
    auto* loading = new QWidget(m_stack);
    auto* lc = new QVBoxLayout(loading);
    m_loadingSpinner = new ProgressSpinner(32, loading);
    lc->addStretch(1);
    lc->addWidget(m_loadingSpinner, 0, Qt::AlignCenter);
    lc->addStretch(1);
    m_stack->addWidget(loading);

    m_emptyPage = new QWidget(m_stack);
    auto* ec = new QVBoxLayout(m_emptyPage);
    ec->setSpacing(12);
    m_emptyIcon = new QLabel(m_emptyPage);
    m_emptyIcon->setFixedSize(56, 56);
    m_emptyText = new QLabel(m_emptyPage);
    m_emptyText->setAlignment(Qt::AlignCenter);
    // Created without text: rebuild() fills in the label, font and colours of this page each time
    // it is shown, so they match the current language and theme.
    auto* reload = new WrapChip(QString(), ThemeTokens::current().primary, m_emptyPage, "refresh");
    reload->setRadius(10);
    reload->setCursor(Qt::PointingHandCursor);
    reload->setObjectName(QStringLiteral("wrapReload"));
    m_reload = reload;
    connect(m_reload, &QAbstractButton::clicked, this, [this] { m_state->refresh(false); });
    ec->addStretch(1);
    ec->addWidget(m_emptyIcon, 0, Qt::AlignCenter);
    ec->addWidget(m_emptyText, 0, Qt::AlignCenter);
    ec->addWidget(m_reload, 0, Qt::AlignCenter);
    ec->addStretch(1);
    m_stack->addWidget(m_emptyPage);

    m_scroll = new PullRefreshArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("wrapScroll"));
    m_scroll->setThreshold(60);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent yet; setWidget() makes the scroll area its owner.
    m_holder = new QWidget;
    m_scroll->setWidget(m_holder);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_holder->setAutoFillBackground(false); // setWidget turns it on
    m_stack->addWidget(m_scroll);
    connect(m_scroll, &PullRefreshArea::refreshRequested, this, [this] { m_state->refresh(false); });

    // A change can also be signalled while a load is still running, so the pull indicator is
    // released only once loading is over. The page is rebuilt in both cases.
    connect(m_state, &DailyWrapPanelState::changed, this, [this] {
        if (!m_state->isLoading())
            m_scroll->finishRefresh();
        rebuild();
    });
    RefreshHub::instance().add(this, this);
    // The changed signal is already connected, so nothing that setting the date or starting the
    // state may signal is lost. The rebuild in between puts up the right first page before any
    // data has come.
    m_state->setHistoryDate(historyDate);
    rebuild();
    m_state->start();
}

// The state is a child object and is deleted only later, by the base class destructor. Disposing
// of it here happens while the panel's own members still exist.
DailyWrapPanel::~DailyWrapPanel()
{
    if (m_state)
        m_state->dispose();
}

// Nothing is redrawn here; the page follows when the state signals a change.
void DailyWrapPanel::setHistoryDate(const std::optional<QString>& date)
{
    m_state->setHistoryDate(date);
}

// Data wins over loading: during a reload the old content stays on screen, with the small spinner
// in its header, and the full-page spinner is left for when there is nothing to show.
DailyWrapPanel::Body DailyWrapPanel::body() const
{
    if (m_state->wrap())
        return Body::Content;
    return m_state->isLoading() ? Body::Loading : Body::Empty;
}

// While another page of the stack is in front, the scroll area's viewport may not have its real
// size, so the panel's own width is used instead.
int DailyWrapPanel::availableWidth() const
{
    const int w = m_scroll->viewport()->width() > 0 && m_scroll->isVisible() ? m_scroll->viewport()->width() : width();
    return std::max(0, w);
}

// Redraws from the data already held, reading theme colours and texts afresh. Loading new data is
// m_state->refresh(), which is a different thing.
void DailyWrapPanel::refresh()
{
    rebuild();
}

// Works out the same three layout choices as buildContent() and asks for a rebuild only if one has
// flipped. The formulas must stay identical in both places, otherwise the comparison never settles
// and each resize builds the page again. With a panel 620 wide the column is at most 588, which
// rules out industry cards side by side (above 600) but can still allow the update chip (above
// 520).
void DailyWrapPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (body() != Body::Content)
        return;
    const int avail = width();
    const int column = std::min(maxContentWidth(avail), avail - 2 * kSidePad);
    const bool two = avail >= 960;
    const bool side = !two && column > 600;
    const bool chip = column > 520;
    if (two != m_twoColumns || side != m_sideBySide || chip != m_updateAsChip)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

void DailyWrapPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        m_state->refresh(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DailyWrapPanel::rebuild()
{
    const ThemeTokens& t = ThemeTokens::current();
    switch (body()) {
    case Body::Loading:
        m_stack->setCurrentIndex(0);
        return;
    case Body::Empty:
        m_emptyIcon->setPixmap(materialIconPixmap("inbox", 56, withOpacity(t.textMuted, 0.6), devicePixelRatioF()));
        m_emptyText->setText(localizeText(QStringLiteral("暂无当日收盘复盘数据")));
        m_emptyText->setFont(t.bodyFont(14, 500));
        m_emptyText->setStyleSheet(colorCss(t.textMuted));
        m_reload->setText(localizeText(QStringLiteral("重新加载")));
        // The cast holds because the constructor makes this button as a WrapChip.
        static_cast<WrapChip*>(m_reload)->setColor(t.primary);
        m_reload->updateGeometry();
        m_stack->setCurrentIndex(1);
        return;
    case Body::Content:
        break;
    }
    // Taken before the content is replaced. The new content has its height, and the scroll bar its
    // range, only after the next layout pass, so the value is put back from the event loop; set at
    // once it could be clamped to an outdated range. If the new page is shorter, the scroll bar
    // limits the value itself.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    m_stack->setCurrentIndex(2);
    buildContent();
    QTimer::singleShot(0, m_scroll, [scroll = QPointer<PullRefreshArea>(m_scroll), scrollValue] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrollValue);
    });
}

void DailyWrapPanel::buildContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    // Dereferenced without a test: rebuild() gets here only when body() has found a wrap.
    const DailyWrap& wrap = *m_state->wrap();
    const bool history = m_state->hasHistoryDate();
    const QColor amber = wrapAmber(t.dark);
    const int avail = width();
    // Together with the three flags below this repeats the sums in resizeEvent(); change them
    // together.
    const int columnWidth = std::min(maxContentWidth(avail), avail - 2 * kSidePad);
    m_twoColumns = avail >= 960;
    m_sideBySide = !m_twoColumns && columnWidth > 600;
    m_updateAsChip = columnWidth > 520;

    // A widget can hold one layout at a time, so the old one has to go before a new one is
    // installed. Deleting a layout leaves its widgets alive, which is why the loop below deals
    // with them separately.
    delete m_holder->layout();
    // Later: the old content may be what is handling the click that brought us here.
    for (QWidget* old : m_holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop; hidden, the old cards cannot show through or take
        // clicks until then.
        old->hide();
        old->deleteLater();
    }
    auto* centre = new QHBoxLayout(m_holder);
    centre->setContentsMargins(kSidePad, 4, kSidePad, 16);
    m_column = new QWidget(m_holder);
    m_column->setObjectName(QStringLiteral("wrapColumn"));
    m_column->setMaximumWidth(maxContentWidth(avail));
    centre->addWidget(m_column, 1);
    auto* col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    // Header.
    auto* header = new WrapCard(12, m_column);
    header->setObjectName(QStringLiteral("wrapHeader"));
    header->setBorder(history ? withOpacity(amber, 0.7) : t.muted, history ? 1.4 : 1);
    m_header = header;
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(16, 12, 14, 12);
    hrow->setSpacing(10);
    hrow->addWidget(iconLabel(history ? MaterialIconName("history") : MaterialIconName("calendar_month"), 22,
                              history ? amber : t.primary, header),
                    0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = wrapLabel(titleText(), t.titleFont(16, 700), history ? amber : t.text, header);
    m_title->setObjectName(QStringLiteral("wrapTitle"));
    // In the wide form the title shares its line with the chip and stays on one line; in the
    // narrow form it has the width to itself and may wrap.
    m_title->setWordWrap(!m_updateAsChip);
    // Optional parts are reset before each build, here and below. The old widget is already due
    // for deletion, so if the new wrap lacks this part the pointer would be left dangling.
    m_update = nullptr;
    if (m_updateAsChip) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(m_title);
        if (!wrap.updateTime.isEmpty()) {
            auto* chip = new WrapChip(updateTimeText(), wrapNeutral(t.dark), header, "schedule");
            chip->setRadius(8);
            chip->setTextFont(t.bodyFont(11, 500));
            chip->setObjectName(QStringLiteral("wrapUpdateChip"));
            m_update = chip;
            line->addWidget(chip);
        }
        line->addStretch(1);
        titles->addLayout(line);
    } else {
        titles->addWidget(m_title);
        if (!wrap.updateTime.isEmpty()) {
            m_update = wrapLabel(updateTimeText(), t.bodyFont(11, 500), t.textMuted, header);
            m_update->setObjectName(QStringLiteral("wrapUpdateLine"));
            titles->addWidget(m_update);
        }
    }
    hrow->addLayout(titles, 1);
    m_spinner = new ProgressSpinner(16, header);
    m_spinner->setColor(t.primary);
    // A snapshot is enough, as each change of the state builds a new header.
    m_spinner->setVisible(m_state->isLoading());
    hrow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_latest = nullptr;
    if (history) {
        auto* latest = new WrapChip(localizeText(QStringLiteral("返回最新")), amber, header, "undo");
        latest->setObjectName(QStringLiteral("wrapLatest"));
        latest->setCursor(Qt::PointingHandCursor);
        connect(latest, &QAbstractButton::clicked, this, [this] { returnToLatest(); });
        m_latest = latest;
        hrow->addWidget(latest, 0, Qt::AlignVCenter);
    }
    auto* calendar = new WrapChip(localizeText(QStringLiteral("情绪日历")), t.primary, header, "event_note");
    calendar->setObjectName(QStringLiteral("wrapCalendar"));
    calendar->setCursor(Qt::PointingHandCursor);
    connect(calendar, &QAbstractButton::clicked, this, [this] { openCalendar(); });
    m_calendar = calendar;
    hrow->addWidget(calendar, 0, Qt::AlignVCenter);
    col->addWidget(header);

    // Indices.
    m_indices = nullptr;
    if (!wrap.indices.isEmpty()) {
        m_indices = new WrapIndexSection(m_column);
        m_indices->setObjectName(QStringLiteral("wrapIndices"));
        // The section gets the prepared list, not wrap.indices itself, and the index it reports
        // counts in that list. The click handler therefore reads the entries back from the
        // section.
        m_indices->setEntries(wrapIndexEntries(wrap));
        m_indices->onOpen = [this](int i) { openIndexKline(m_indices->entries(), i); };
        col->addWidget(m_indices);
    }

    // Thermometer.
    const WrapSentiment& s = wrap.sentiment;
    // One colour worked out from the score ties the card together: border, glow, icon, level chip,
    // score and advancement rate all use it.
    const QColor level = thermometerLevelColor(s.score);
    auto* thermo = new WrapCard(16, m_column);
    thermo->setObjectName(QStringLiteral("wrapThermometer"));
    thermo->setBorder(withOpacity(level, 0.55), 1.2);
    thermo->setGlow(level);
    auto* tc = new QVBoxLayout(thermo);
    tc->setContentsMargins(18, 16, 18, 16);
    tc->setSpacing(12);
    auto* ttop = new QHBoxLayout;
    ttop->setSpacing(8);
    ttop->addWidget(iconLabel("thermostat", 22, level, thermo));
    ttop->addWidget(wrapLabel(localizeText(QStringLiteral("市场情绪温度计")), t.titleFont(15, 700), t.text, thermo));
    auto* help = new WrapChip(QString(), wrapNeutral(t.dark), thermo, "help_outline");
    help->setObjectName(QStringLiteral("wrapThermometerHelp"));
    help->setFixedSize(26, 24);
    help->setCursor(Qt::PointingHandCursor);
    help->setToolTip(localizeText(QStringLiteral("点击查看客观量化体温计算原理")));
    connect(help, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        showThermometerMethodDialog(this);
    });
    m_help = help;
    ttop->addWidget(m_help);
    ttop->addStretch(1);
    m_level = new WrapChip(s.level, level, thermo);
    m_level->setObjectName(QStringLiteral("wrapLevel"));
    ttop->addWidget(m_level);
    tc->addLayout(ttop);
    auto* tmid = new QHBoxLayout;
    tmid->setSpacing(18);
    auto* scoreBox = new QHBoxLayout;
    scoreBox->setSpacing(6);
    m_score = wrapLabel(QString::number(s.score), t.numberFont(44, 800), level, thermo);
    m_score->setObjectName(QStringLiteral("wrapScore"));
    scoreBox->addWidget(m_score, 0, Qt::AlignBottom);
    auto* of = wrapLabel(localizeText(QStringLiteral("/ 100 分")), t.bodyFont(13, 500), t.textMuted, thermo);
    scoreBox->addWidget(of, 0, Qt::AlignBottom);
    tmid->addLayout(scoreBox);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(6);
    // Without a leading stock the line is left out, and the two rates move up.
    if (!s.maxLadderStock.isEmpty()) {
        auto* top = new ElidedLabel(1, thermo);
        top->setTextFont(t.bodyFont(13, 500));
        top->setColor(t.text);
        top->setText(localizeText(QStringLiteral("最高连板: ")) + s.maxLadderStock);
        top->setObjectName(QStringLiteral("wrapMaxLadder"));
        facts->addWidget(top);
    }
    auto* rateRow = new QHBoxLayout;
    rateRow->setSpacing(0);
    rateRow->addWidget(wrapLabel(localizeText(QStringLiteral("连板晋级率: ")), t.bodyFont(13, 500), t.textMuted, thermo));
    rateRow->addWidget(wrapLabel(formatFixed(s.ladderAdvancementRate, 1) + QLatin1Char('%'), t.numberFont(13, 700), level, thermo));
    rateRow->addStretch(1);
    facts->addLayout(rateRow);
    auto* yesRow = new QHBoxLayout;
    yesRow->setSpacing(0);
    yesRow->addWidget(wrapLabel(localizeText(QStringLiteral("昨板今表现: ")), t.bodyFont(13, 500), t.textMuted, thermo));
    yesRow->addWidget(wrapLabel(formatPercent(s.yesLimitAvgPct, 2, true), t.numberFont(13, 700),
                                s.yesLimitAvgPct >= 0 ? wrapRise() : wrapFall(), thermo));
    yesRow->addStretch(1);
    facts->addLayout(yesRow);
    tmid->addLayout(facts, 1);
    tc->addLayout(tmid);

    // Compass.
    const WrapStats& st = wrap.stats;
    auto* compass = new WrapCard(16, m_column);
    compass->setObjectName(QStringLiteral("wrapCompass"));
    auto* cc = new QVBoxLayout(compass);
    cc->setContentsMargins(18, 16, 18, 16);
    cc->setSpacing(10);
    auto* ctop = new QHBoxLayout;
    ctop->setSpacing(8);
    ctop->addWidget(iconLabel("explore", 22, t.primary, compass), 0, Qt::AlignTop);
    auto* ctitles = new QVBoxLayout;
    ctitles->setSpacing(2);
    ctitles->addWidget(wrapLabel(localizeText(QStringLiteral("全市场量能与广度罗盘")), t.titleFont(15, 700), t.text, compass));
    auto* sub = new ElidedLabel(2, compass);
    sub->setTextFont(t.bodyFont(11, 400));
    sub->setColor(t.textMuted);
    sub->setText(localizeText(QStringLiteral("覆盖沪深京全市场 5500+ 只 A 股客观统计")));
    ctitles->addWidget(sub);
    ctop->addLayout(ctitles, 1);
    m_netInflow = nullptr;
    // An empty text means there is nothing to report, and no chip is made.
    const QString net = netInflowChipText(st.mainNetInflow);
    if (!net.isEmpty()) {
        // The label localised, the figure as it comes.
        const QString label = QStringLiteral("主力净流向");
        // Relies on the text beginning with exactly this label: its 5 characters are cut off and
        // the localised label is put in front of the rest. If netInflowChipText() ever starts
        // differently, the cut falls in the wrong place.
        m_netInflow = new WrapChip(localizeText(label) + net.mid(label.size()), st.mainNetInflow >= 0 ? wrapRise() : wrapFall(), compass);
        m_netInflow->setObjectName(QStringLiteral("wrapNetInflow"));
        ctop->addWidget(m_netInflow, 0, Qt::AlignTop);
    }
    cc->addLayout(ctop);
    auto* turn = new QHBoxLayout;
    turn->setSpacing(10);
    turn->addWidget(wrapLabel(formatFixed(st.totalTurnover, 2) + QStringLiteral(" 亿元"), t.numberFont(22, 800), t.text, compass));
    m_turnover = new WrapChip(localizeText(turnoverChipText(st.turnoverDiff, st.turnoverDiffPct)),
                              st.turnoverDiff >= 0 ? wrapRise() : wrapFall(), compass);
    m_turnover->setObjectName(QStringLiteral("wrapTurnover"));
    turn->addWidget(m_turnover);
    turn->addStretch(1);
    cc->addLayout(turn);
    auto* breadth = new QHBoxLayout;
    breadth->setSpacing(16);
    // The label and the unit are localised one by one and the number is put between them, so a
    // count of 3000 gives "上涨 3000家" before localisation.
    const auto countText = [](const char* label, int n) {
        return localizeText(QString::fromUtf8(label)) + QLatin1Char(' ') + QString::number(n) + localizeText(QStringLiteral("家"));
    };
    breadth->addWidget(wrapLabel(countText("上涨", st.upCount), t.bodyFont(13, 600), wrapRise(), compass));
    breadth->addWidget(wrapLabel(countText("平盘", st.flatCount), t.bodyFont(13, 600), wrapNeutral(t.dark), compass));
    breadth->addWidget(wrapLabel(countText("下跌", st.downCount), t.bodyFont(13, 600), wrapFall(), compass));
    breadth->addStretch(1);
    cc->addLayout(breadth);
    m_breadthBar = new WrapBreadthBar(st.upCount, st.flatCount, st.downCount, compass);
    cc->addWidget(m_breadthBar);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    const auto figure = [&](const QString& value, const char* label, const QColor& c) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        auto* v = wrapLabel(value, t.numberFont(18, 800), c, compass);
        v->setAlignment(Qt::AlignCenter);
        auto* l = wrapLabel(localizeText(QString::fromUtf8(label)), t.bodyFont(11, 500), t.textMuted, compass);
        l->setAlignment(Qt::AlignCenter);
        box->addWidget(v);
        box->addWidget(l);
        // An equal stretch for every figure gives the four of them the same width, however long
        // their labels are.
        figures->addLayout(box, 1);
    };
    figure(QString::number(st.limitUpCount), "涨停家数", wrapRise());
    figure(QString::number(st.limitDownCount), "跌停家数", wrapFall());
    figure(QString::number(st.brokenCount), "炸板家数", brokenAmber());
    figure(formatFixed(st.brokenRate, 1) + QLatin1Char('%'), "炸板率", brokenAmber());
    cc->addLayout(figures);

    // Industries.
    const auto moverCard = [&](const char* title, const QList<WrapIndustryMover>& movers, const QColor& c, const QString& name) {
        auto* card = new WrapCard(12, m_column);
        card->setObjectName(name);
        auto* mc = new QVBoxLayout(card);
        mc->setContentsMargins(14, 14, 14, 12);
        mc->setSpacing(4);
        auto* trow = new QHBoxLayout;
        trow->setSpacing(8);
        auto* bar = new QWidget(card);
        bar->setFixedSize(4, 16);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(c.name()));
        trow->addWidget(bar);
        trow->addWidget(wrapLabel(localizeText(QString::fromUtf8(title)), t.titleFont(15, 700), t.text, card));
        trow->addStretch(1);
        mc->addLayout(trow);
        mc->addSpacing(4);
        for (const WrapIndustryMover& m : movers) {
            auto* row = new WrapMoverRow(m, c, card);
            // The mover is copied into the handler. The state may replace its wrap later, and a
            // reference into the old list would then be dead.
            connect(row, &QAbstractButton::clicked, this, [this, m] { openIndustryTiers(m); });
            mc->addWidget(row);
        }
        // Takes up the spare height, so that with two cards side by side the shorter list keeps
        // its rows at the top instead of spreading them out.
        mc->addStretch(1);
        return card;
    };
    // One non-empty list is enough for both cards to be built; the other then shows its title
    // without rows. With both empty neither card exists and the pointers stay null.
    const bool movers = !wrap.gainTop.isEmpty() || !wrap.lossTop.isEmpty();
    m_gainCard = m_lossCard = nullptr;
    if (movers) {
        m_gainCard = moverCard("领涨行业 TOP 5", wrap.gainTop, wrapRise(), QStringLiteral("wrapGainTop"));
        m_lossCard = moverCard("领跌行业 TOP 5", wrap.lossTop, wrapFall(), QStringLiteral("wrapLossTop"));
    }
    // The stretches 5 and 6 share the width: of 1100 free pixels the left column gets 500 and the
    // right one 600. Without movers no right column is added and the left one takes everything.
    if (m_twoColumns) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        auto* left = new QVBoxLayout;
        left->setSpacing(14);
        left->addWidget(thermo);
        left->addWidget(compass);
        left->addStretch(1);
        row->addLayout(left, 5);
        if (movers) {
            auto* right = new QVBoxLayout;
            right->setSpacing(14);
            right->addWidget(m_gainCard);
            right->addWidget(m_lossCard);
            right->addStretch(1);
            row->addLayout(right, 6);
        }
        col->addLayout(row);
    } else {
        col->addWidget(thermo);
        col->addWidget(compass);
        if (movers) {
            if (m_sideBySide) {
                auto* row = new QHBoxLayout;
                row->setSpacing(14);
                row->addWidget(m_gainCard, 1);
                row->addWidget(m_lossCard, 1);
                col->addLayout(row);
            } else {
                col->addWidget(m_gainCard);
                col->addWidget(m_lossCard);
            }
        }
    }
    col->addWidget(new DisclaimerBanner(m_column));
    // On a tall window this absorbs the rest of the height and keeps the cards at their natural
    // size.
    col->addStretch(1);
}

// The prefix depends on whether a history date is set, while the date itself comes from the wrap
// that is loaded. Without a wrap the part after the colon is empty.
QString DailyWrapPanel::titleText() const
{
    const QString date = m_state->wrap() ? formatCompactDate(m_state->wrap()->date) : QString();
    return localizeText(m_state->hasHistoryDate() ? QStringLiteral("历史复盘") : QStringLiteral("复盘日期")) + QStringLiteral(": ")
        + date;
}

QString DailyWrapPanel::updateTimeText() const
{
    if (!m_state->wrap() || m_state->wrap()->updateTime.isEmpty())
        return {};
    return localizeText(QStringLiteral("更新于")) + QLatin1Char(' ') + m_state->wrap()->updateTime;
}

// The header is stored as a plain widget, but buildContent() creates it as a WrapCard, so the cast
// holds. Before the first content an invalid colour is returned.
QColor DailyWrapPanel::headerBorderColor() const
{
    return m_header ? static_cast<WrapCard*>(m_header)->border() : QColor();
}

QColor DailyWrapPanel::thermometerColor() const
{
    return m_state->wrap() ? thermometerLevelColor(m_state->wrap()->sentiment.score) : QColor();
}

// Asks the bar itself, so the result includes its handling of negative and missing counts; an
// empty list means that no content has been built yet.
QList<double> DailyWrapPanel::breadthShares() const
{
    return m_breadthBar ? static_cast<WrapBreadthBar*>(m_breadthBar)->shares() : QList<double>{};
}

// Children are found in the order they were created, which is the order of the wrap's list. The
// result is empty when there is no card.
QList<WrapMoverRow*> DailyWrapPanel::gainRows() const
{
    return m_gainCard ? m_gainCard->findChildren<WrapMoverRow*>() : QList<WrapMoverRow*>{};
}

QList<WrapMoverRow*> DailyWrapPanel::lossRows() const
{
    return m_lossCard ? m_lossCard->findChildren<WrapMoverRow*>() : QList<WrapMoverRow*>{};
}

// The index is checked because it is used to read the entries directly below. It also serves as
// the start position in the walk list, so wrapIndexWalk() has to keep the order and number of the
// entries.
void DailyWrapPanel::openIndexKline(const QList<WrapIndexQuote>& entries, int index)
{
    if (entries.isEmpty() || index < 0 || index >= entries.size())
        return;
    hapticLightImpact();
    QList<StockRef> walk;
    for (const auto& [code, name] : wrapIndexWalk(entries))
        walk << StockRef{code, name};
    StockKlineDialogOptions options;
    options.startIndex = index;
    // The chart is tied to the wrap's day only if that day is known; otherwise the option keeps
    // its default.
    if (m_state->wrap() && !m_state->wrap()->date.isEmpty())
        options.baseDate = wrapBaseDate(m_state->wrap()->date);
    const WrapIndexQuote& q = entries[index];
    showStockKlineDialog(this, canonicalIndexCode(q.code, q.name), q.name, walk, options);
}

void DailyWrapPanel::openIndustryTiers(const WrapIndustryMover& mover)
{
    hapticSelectionClick();
    // The trade date that came with the loaded wrap takes precedence over the chosen history date.
    // If neither exists the date stays empty and is passed on like that.
    std::optional<QString> date = m_state->historyDate();
    if (m_state->wrap() && !m_state->wrap()->tradeDate.isEmpty())
        date = m_state->wrap()->tradeDate;
    const QSize window = this->window()->size();
    // The matrix needs room both ways: a window of 599 by 800 gets the ladder panel instead. Note
    // the argument order, which is name then symbol for the matrix and symbol then name for the
    // ladder.
    if (window.width() >= 600 && window.height() >= 500) {
        showThemeTierMatrixDialog(this, mover.name, mover.symbol, date);
        return;
    }
    hapticLightImpact();
    showThemeLadderPanel(this, mover.symbol, mover.name, date);
}

void DailyWrapPanel::openCalendar()
{
    hapticLightImpact();
    // A day is preselected only in history mode; on the latest wrap the calendar is opened without
    // a selection.
    std::optional<QString> selected;
    if (m_state->hasHistoryDate() && m_state->wrap())
        selected = formatCompactDate(m_state->wrap()->date);
    showSentimentCalendarDialog(this, [this](const QString& picked) { applyPicked(picked); }, selected, this);
}

// The state is not touched here. The callback is told that no date is wanted any more, and the
// page changes when setHistoryDate() is called in turn.
void DailyWrapPanel::returnToLatest()
{
    hapticLightImpact();
    if (m_onDateChanged)
        m_onDateChanged(std::nullopt);
    showInfoToast(localizeText(QStringLiteral("已恢复至最新交易日复盘数据")));
}

// Dates leave the panel in compact form, so "2024-05-17" goes out as "20240517". An empty pick
// means the latest day and is reported as no date rather than as an empty string.
void DailyWrapPanel::applyPicked(const QString& picked)
{
    const QString compact = QString(picked).remove(QLatin1Char('-'));
    if (!m_onDateChanged)
        return;
    if (compact.isEmpty())
        m_onDateChanged(std::nullopt);
    else
        m_onDateChanged(compact);
}

} // namespace tavo
