/*
 * Draws per-minute inflow and outflow lines around a shared zero line, with axes and labels at the
 * line ends. paint works from back to front: the grid layer, the plain or dimmed themes, the
 * highlighted theme, then the labels. paint and endLabels each derive the same frame and scale
 * from the size and series, which is what makes labels meet their lines. The grid and the themes
 * are cached as images per thread, so a new input that changes their pixels must also join the
 * matching cache key.
 */
#include "charts/ui/series_line_painter.h"

#include "charts/ui/chart_drawing.h"
#include "text/localization.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

constexpr QRgb kRise = 0xFFFF453A;
constexpr QRgb kFall = 0xFF30D158;

QColor ink(bool dark, double a)
{
    return colorWithAlpha(dark ? 0xFFFFFFFF : 0xFF000000, a);
}

// The size is rounded to whole pixels, halves upwards: 9.5 becomes 10 and 8.5 becomes 9. The floor
// of 1 is there because Qt rejects a pixel size of zero.
QFont monoFont(double px, int weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A QFont carries no colour, so the black in the style has no effect; the pen decides the text
// colour.
QFont textFont(double px, int weight)
{
    return chartFont(ChartTextStyle{px, 0xFF000000, weight, 0});
}

// One series ready to draw. line points into the painter's own series list, so a DrawnLine must
// not outlive that list.
struct DrawnLine {
    const FlowSeriesLine* line;
    QPolygonF points;
    QRgb color;
    bool inflow;
    bool highlighted;
    bool dimmed;
};

// Turns both lists into drawable lines, inflow first. Empty series are left out, so points holds
// at least one entry; drawTheme and endLabels depend on that when they take first() and last().
QList<DrawnLine> drawnLines(const SeriesLinePainter& s, const MoneyFlowFrame& f, double scale)
{
    QList<DrawnLine> out;
    const auto add = [&](const FlowSeriesList& list, const FlowPalette& palette, bool inflow) {
        if (!list)
            return;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const FlowSeriesLine& line = (*list)[i];
            if (line.series.empty())
                continue;
            QPolygonF pts;
            // Minutes beyond the trading day's kFlowMinutes are cut off.
            const int n = int(std::min<std::size_t>(line.series.size(), kFlowMinutes));
            for (int m = 0; m < n; ++m)
                pts << QPointF(f.xOfMinute(m), f.yOf(line.series[std::size_t(m)], scale));
            const bool highlighted = s.highlightedKey && *s.highlightedKey == line.key;
            // The colour follows the position in the list, counting skipped empty series, so a
            // theme keeps its colour when a neighbour has no data; past the palette's end the
            // colours start over. Once a key is set, lines that don't match it are dimmed, which
            // is all of them if the key matches none.
            out.append({&line, pts, palette[i % palette.size()], inflow, highlighted, s.highlightedKey && !highlighted});
        }
    };
    add(s.inflowSeries, s.inflowColors, true);
    add(s.outflowSeries, s.outflowColors, false);
    return out;
}

void drawTheme(QPainter& p, const DrawnLine& d, const MoneyFlowFrame& f, double areaAlpha, double lineAlpha, double width)
{
    // The area as a polygon: the same fill as a path of lines, without building the path.
    QPolygonF area;
    // The two extra points drop the outline to the zero line at both ends, which closes the area
    // there.
    area.reserve(d.points.size() + 2);
    area << QPointF(d.points.first().x(), f.zeroY) << d.points << QPointF(d.points.last().x(), f.zeroY);
    // The gradient spans from the pane's outer edge to the zero line, not from the line's own
    // peak. With areaAlpha 0.2, a point halfway up is filled at about 0.1, so small flows stay
    // fainter than large ones.
    QLinearGradient g = d.inflow ? QLinearGradient(0, f.top, 0, f.zeroY) : QLinearGradient(0, f.bottom, 0, f.zeroY);
    g.setColorAt(0, colorWithAlpha(d.color, areaAlpha));
    g.setColorAt(1, colorWithAlpha(d.color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(area);
    drawRoundPolyline(p, d.points, colorWithAlpha(d.color, lineAlpha), width);
}

// The device pixel ratio an image drawn for this painter is copied at, or 0 when a copy would not
// land on whole device pixels as the painter's own drawing does (rotated, scaled or blended otherwise).
qreal wholePixelCopyRatio(const QPainter& p)
{
    // Opacity or another blend mode would act once on the flattened image, but separately on each
    // stroke when drawn directly, and overlaps would then look different.
    if (!p.device() || p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1)
        return 0;
    const QTransform t = p.deviceTransform();
    const qreal dpr = p.device()->devicePixelRatioF();
    // The offset is in device pixels: at ratio 1.5 a shift of 3 gives 4.5 and is refused, while a
    // shift of 4 gives 6 and passes.
    const bool whole = t.type() <= QTransform::TxScale && t.m11() == dpr && t.m22() == dpr && t.dx() == std::round(t.dx())
        && t.dy() == std::round(t.dy());
    return whole ? dpr : 0;
}

void drawGridAndAxes(QPainter& p, const MoneyFlowFrame& f, double scale, bool dark)
{
    // Background bands, grid and the zero line.
    const double band = dark ? 0.015 : 0.008;
    p.fillRect(QRectF(f.left, f.top, f.plotWidth, f.zeroY - f.top), colorWithAlpha(0xFFFF3B30, band));
    p.fillRect(QRectF(f.left, f.zeroY, f.plotWidth, f.bottom - f.zeroY), colorWithAlpha(0xFF34C759, band));
    p.setPen(QPen(ink(dark, 0.05), 0.8));
    for (double k : {-0.45, -0.225, 0.225, 0.45})
        p.drawLine(QPointF(f.left, f.zeroY + k * f.plotHeight), QPointF(f.column, f.zeroY + k * f.plotHeight));
    p.setPen(QPen(ink(dark, 0.08), 3));
    // A faint 3 px stroke lies under the dashed 1 px line that follows.
    p.drawLine(QPointF(f.left, f.zeroY), QPointF(f.column, f.zeroY));
    {
        QPen dash(ink(dark, 0.45), 1);
        // The default square cap would lengthen the dashes at both ends and eat into the 4 px
        // gaps.
        dash.setCapStyle(Qt::FlatCap);
        drawDashedSegment(p, QPointF(f.left, f.zeroY), QPointF(f.column, f.zeroY), dash, 4, 4);
    }

    // Value axis.
    const QStringList axis = moneyFlowAxisLabels(scale);
    // The same fractions of plotHeight as the grid lines above; the two must change together.
    // Index 2 is the zero line, the one label that is localized.
    const double axisY[5] = {f.zeroY - 0.45 * f.plotHeight, f.zeroY - 0.225 * f.plotHeight, f.zeroY, f.zeroY + 0.225 * f.plotHeight,
                             f.zeroY + 0.45 * f.plotHeight};
    for (int k = 0; k < 5; ++k) {
        const bool zero = k == 2;
        p.setFont(monoFont(9.5, zero ? 700 : 600));
        p.setPen(zero ? ink(dark, 0.55) : colorWithAlpha(k < 2 ? kRise : kFall, dark ? 0.75 : 0.85));
        const QString text = zero ? localizeText(axis.at(k)) : axis.at(k);
        p.drawText(QRectF(0, axisY[k] - 8, f.left - 6, 16), Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // Time axis.
    static const char* const kTimes[] = {"09:30", "10:30", "11:30/13:00", "14:00", "15:00"};
    p.setFont(monoFont(9.5, 400));
    for (int k = 0; k < 5; ++k) {
        // Each quarter of the width is 60 trading minutes. The midday break takes no width, so
        // 11:30 and 13:00 share the middle mark.
        const double x = f.left + 0.25 * k * f.plotWidth;
        p.setPen(QPen(ink(dark, 0.05), 0.8));
        p.drawLine(QPointF(x, f.top), QPointF(x, f.bottom));
        p.setPen(ink(dark, 0.45));
        p.drawText(QRectF(x - 40, f.bottom + 6, 80, 14), Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(kTimes[k]));
    }
}

// The bands, grid and axes change only with the size, the theme and the value scale: drawn once into
// an image and copied, as long as the painter only translates by whole device pixels.
void drawGridLayer(QPainter& p, const MoneyFlowFrame& f, double scale, bool dark, bool compact, const QSizeF& size)
{
    const qreal dpr = wholePixelCopyRatio(p);
    if (dpr <= 0) {
        drawGridAndAxes(p, f, scale, dark);
        return;
    }
    struct GridLayer {
        QSizeF size;
        qreal dpr = 0;
        double scale = 0;
        bool dark = false;
        bool compact = false;
        QString font; // the system font the axis texts were drawn in
        QImage image;
    };
    // One image per thread: charts that differ in size, theme or scale and paint in turn replace
    // each other's.
    thread_local GridLayer* cached = new GridLayer; // kept to the end of the thread, like the fonts it draws with
    // The localized zero label is part of the key so that a change of language redraws the axis.
    const QString font = QFontDatabase::systemFont(QFontDatabase::FixedFont).key() + localizeText(moneyFlowAxisLabels(scale).at(2));
    if (cached->image.isNull() || cached->size != size || cached->dpr != dpr || cached->scale != scale || cached->dark != dark
        || cached->compact != compact || cached->font != font) {
        // The image is sized in device pixels, but its pixel ratio lets drawGridAndAxes keep using
        // logical coordinates: 300 x 200 at ratio 2 is 600 x 400 pixels.
        QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        // A new QImage holds undefined pixels, so it must be cleared before drawing translucent
        // content.
        image.fill(Qt::transparent);
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing, true);
        drawGridAndAxes(ip, f, scale, dark);
        // The painter must let go of the image before it is moved into the cache.
        ip.end();
        *cached = {size, dpr, scale, dark, compact, font, std::move(image)};
    }
    // The origin is right because paint has already translated to the chart's corner.
    p.drawImage(QPointF(0, 0), cached->image);
}

// An end label's text, left-aligned and centred on `at`: the labels are the same few texts paint
// after paint, so their laid-out glyphs are kept instead of laying them out again each time.
void drawLabelText(QPainter& p, const QPointF& at, const QString& text, const QFont& font, const QFontMetricsF& metrics)
{
    struct FontTexts {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    thread_local QList<FontTexts>* cached = new QList<FontTexts>; // kept to the end of the thread, like the fonts
    auto fonts = std::find_if(cached->begin(), cached->end(), [&](const FontTexts& e) { return e.font == font; });
    if (fonts == cached->end()) {
        // Both limits empty the whole store instead of evicting single entries: amounts change
        // constantly, and without a limit old texts would pile up.
        if (cached->size() >= 8)
            cached->clear();
        cached->append({font, {}});
        // The append may move the list's storage, so the iterator is taken again.
        fonts = cached->end() - 1;
    }
    auto it = fonts->texts.constFind(text);
    if (it == fonts->texts.constEnd()) {
        if (fonts->texts.size() >= 512)
            fonts->texts.clear();
        QStaticText glyphs(text);
        // Without this, a name that looks like markup would be laid out as rich text.
        glyphs.setTextFormat(Qt::PlainText);
        glyphs.setPerformanceHint(QStaticText::AggressiveCaching);
        it = fonts->texts.insert(text, glyphs);
    }
    // drawStaticText takes the top left corner: with ascent 10 and descent 3 the text starts 6.5
    // above the centre. The painter's current font does the drawing, so callers must set the same
    // font beforehand; the parameter here just selects the cache entry.
    p.drawStaticText(QPointF(at.x(), at.y() - (metrics.ascent() + metrics.descent()) / 2), *it);
}

// With skipHighlighted the marked theme is left for paint to draw on top. The cached images pass
// false, since they must contain all the themes whichever one is marked.
void drawThemes(QPainter& p, const QList<DrawnLine>& lines, const MoneyFlowFrame& f, bool skipHighlighted)
{
    for (const DrawnLine& d : lines)
        if (!skipHighlighted || !d.highlighted)
            drawTheme(p, d, f, d.dimmed ? 0.027 : 0.108, d.dimmed ? 0.12 : 0.85, 1);
}

// The themes' areas and lines, all plain or all dimmed, change only with the data, the size and the
// palette, not with the marked theme: each state is drawn once into an image and copied. The marked
// theme is drawn over its own dimmed self, which its stronger area and wider lines cover.
void drawThemeLayer(QPainter& p, const SeriesLinePainter& s, const QList<DrawnLine>& lines, const MoneyFlowFrame& f,
                    const QSizeF& size)
{
    const qreal dpr = wholePixelCopyRatio(p);
    if (dpr <= 0) {
        drawThemes(p, lines, f, true);
        return;
    }
    struct ThemeLayer {
        FlowSeriesList inflow;
        FlowSeriesList outflow;
        FlowPalette inflowColors{};
        FlowPalette outflowColors{};
        QSizeF size;
        qreal dpr = 0;
        bool compact = false;
        QImage plain;
        QImage dimmed;
    };
    thread_local ThemeLayer* cached = new ThemeLayer; // kept to the end of the thread, like the other layers
    // Any difference drops both images. The cache keeps hold of the lists it compares with, so a
    // new list can't appear at an old one's address and be taken for it.
    if (cached->inflow != s.inflowSeries || cached->outflow != s.outflowSeries || cached->inflowColors != s.inflowColors
        || cached->outflowColors != s.outflowColors || cached->size != size || cached->dpr != dpr || cached->compact != s.compact)
        *cached = {s.inflowSeries, s.outflowSeries, s.inflowColors, s.outflowColors, size, dpr, s.compact, {}, {}};
    const bool dim = s.highlightedKey.has_value();
    // With separate plain and dimmed images, setting, moving or clearing the highlight reuses what
    // is already drawn.
    QImage& image = dim ? cached->dimmed : cached->plain;
    if (image.isNull()) {
        // The copy overrides the current marking: whichever key is set, all lines become dimmed,
        // the marked one included, so the image also serves the next key.
        QList<DrawnLine> state = lines;
        for (DrawnLine& d : state) {
            d.highlighted = false;
            d.dimmed = dim;
        }
        image = QImage((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing, true);
        drawThemes(ip, state, f, false);
    }
    p.drawImage(QPointF(0, 0), image);
}

} // namespace

// Colours are handed out by list position, so reordering them recolours the themes.
const FlowPalette& inflowPalette()
{
    static const FlowPalette p = {0xFF00E5FF, 0xFFFF2D55, 0xFFFFD600, 0xFF00E676, 0xFFAF52DE, 0xFFFF9500, 0xFF5856D6,
                                  0xFFFF375F, 0xFF30D158, 0xFF64D2FF, 0xFFFF69B4, 0xFF00B0FF, 0xFFFF7A00, 0xFFBF5AF2,
                                  0xFF1DE9B6, 0xFFFFAB40, 0xFFE040FB, 0xFF69F0AE, 0xFFFF5252, 0xFF76FF03};
    return p;
}

const FlowPalette& outflowPalette()
{
    static const FlowPalette p = {0xFFFF3D00, 0xFF26C6DA, 0xFFFFAB00, 0xFF29B6F6, 0xFFAB47BC, 0xFF00BFA5, 0xFFFF7043,
                                  0xFF5C6BC0, 0xFF66BB6A, 0xFFEC407A, 0xFF80DEEA, 0xFFFFA726, 0xFF7E57C2, 0xFF26A69A,
                                  0xFFFF8A65, 0xFF42A5F5, 0xFFD4E157, 0xFF8D6E63, 0xFF009688, 0xFF90A4AE};
    return p;
}

bool SeriesLinePainter::shouldRepaint(const SeriesLinePainter& o) const
{
    return times != o.times || inflowSeries != o.inflowSeries || outflowSeries != o.outflowSeries
        || highlightedKey != o.highlightedKey || isDark != o.isDark || compact != o.compact;
}

// Places the labels at the line ends. Compact mode gives at most one, for the highlighted theme;
// wide mode gives as many as fit, spread apart vertically. paint calls this with its own size, and
// the positions are relative to the chart's corner.
QList<FlowEndLabel> SeriesLinePainter::endLabels(const QSizeF& size) const
{
    const MoneyFlowFrame f = MoneyFlowFrame::make(size.width(), size.height(), compact);
    const double scale = moneyFlowScale(inflowSeries.get(), outflowSeries.get());
    QList<FlowEndLabel> entries;
    for (const DrawnLine& d : drawnLines(*this, f, scale))
        entries.append({d.line->key, d.line->name, d.line->latestNetAmount, d.points.last(), d.color, d.highlighted, d.dimmed, 0});
    if (compact) {
        if (!highlightedKey || entries.isEmpty())
            return {};
        auto it = std::find_if(entries.begin(), entries.end(), [&](const FlowEndLabel& e) { return e.key == *highlightedKey; });
        // A key that has no drawn line, for example because its series is empty, falls back to the
        // first line.
        FlowEndLabel one = it == entries.end() ? entries.first() : *it;
        // Keeps the label between 26 and bottom - 8. The inner max matters on very low charts, as
        // std::clamp requires ordered limits: with bottom 30 the upper one would be 22 and becomes
        // 26.
        one.labelY = std::clamp(one.end.y(), 26.0, std::max(26.0, f.bottom - 8));
        return {one};
    }
    // Top to bottom, so the spread positions can be handed back by index. Ties keep the
    // inflow-first order instead of swapping between paints, and cutting the list keeps the
    // uppermost labels.
    std::stable_sort(entries.begin(), entries.end(), [](const FlowEndLabel& a, const FlowEndLabel& b) { return a.end.y() < b.end.y(); });
    const int n = maxWideFlowLabels(f.bottom);
    if (entries.size() > n)
        entries.resize(n);
    std::vector<double> ys;
    for (const FlowEndLabel& e : entries)
        ys.push_back(e.end.y());
    ys = spreadFlowLabels(std::move(ys), f.top, f.bottom);
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i].labelY = ys[std::size_t(i)];
    return entries;
}

void SeriesLinePainter::paint(QPainter& p, const QRectF& rect) const
{
    const MoneyFlowFrame f = MoneyFlowFrame::make(rect.width(), rect.height(), compact);
    const double scale = moneyFlowScale(inflowSeries.get(), outflowSeries.get());
    p.save();
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing, true);

    drawGridLayer(p, f, scale, isDark, compact, rect.size());

    // Lines: the plain and dimmed themes first, the highlighted one on top.
    const QList<DrawnLine> lines = drawnLines(*this, f, scale);
    drawThemeLayer(p, *this, lines, f, rect.size());
    for (const DrawnLine& d : lines) {
        if (!d.highlighted)
            continue;
        // A wide faint stroke forms the glow, with the solid 1.8 px line on top. Both cover the
        // dimmed copy of this theme in the layer below.
        drawTheme(p, d, f, 0.2, 0.22, 3.2);
        drawRoundPolyline(p, d.points, QColor::fromRgba(d.color), 1.8);
    }

    // End labels, their fonts and metrics made once for all of them.
    const QColor boxFill = QColor::fromRgba(isDark ? 0xFF14171F : 0xFFFFFFFF);
    const QFont wideName = textFont(10, 500);
    const QFont wideNameBold = textFont(10, 700);
    const QFont wideAmount = monoFont(9, 700);
    const QFontMetricsF wideNameMetrics(wideName);
    const QFontMetricsF wideNameBoldMetrics(wideNameBold);
    const QFontMetricsF wideAmountMetrics(wideAmount);
    for (const FlowEndLabel& e : endLabels(rect.size())) {
        // The trailing space is measured as part of the name and so makes the gap before the
        // amount.
        const QString name = e.name + QLatin1Char(' ');
        const QString amount = flowAmountText(e.amount);
        const QRgb amountColor = e.amount < 0 ? kFall : kRise;
        if (compact) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(e.color));
            p.drawEllipse(e.end, 3.5, 3.5);
            const QFont nameFont = textFont(9.5, 700);
            const QFont amountFont = monoFont(8.5, 700);
            const double nameW = QFontMetricsF(nameFont).horizontalAdvance(name);
            const double amountW = QFontMetricsF(amountFont).horizontalAdvance(amount);
            const double textH = std::max(QFontMetricsF(nameFont).height(), QFontMetricsF(amountFont).height());
            const double boxW = nameW + amountW + 8;
            // Placed inside the plot, ending 4 px before the column. Name 40 and amount 30 wide
            // give a box of 78, from column - 82 to column - 4.
            const QRectF box(f.column - 4 - boxW, e.labelY - (textH + 4) / 2, boxW, textH + 4);
            p.setPen(QPen(colorWithAlpha(e.color, 0.7), 0.8));
            QColor fill = boxFill;
            fill.setAlphaF(0.92f);
            p.setBrush(fill);
            p.drawRoundedRect(box, 4, 4);
            p.setFont(nameFont);
            p.setPen(QColor::fromRgba(e.color));
            p.drawText(QRectF(box.left() + 4, box.top(), nameW, box.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
            p.setFont(amountFont);
            p.setPen(QColor::fromRgba(amountColor));
            p.drawText(QRectF(box.left() + 4 + nameW, box.top(), amountW + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, amount);
            continue;
        }
        const double dotAlpha = e.dimmed ? 0.15 : 1.0;
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithAlpha(e.color, dotAlpha));
        p.drawEllipse(e.end, e.highlighted ? 3 : 1.8, e.highlighted ? 3 : 1.8);

        QPainterPath leader(e.end);
        const QPointF bend(f.column + 4, e.labelY);
        // With room left, an S-curve leaves the line end and reaches the label horizontally, as
        // both control points share the middle x: from 100 to a column at 300 they sit at 200.
        // Closer than 4 px to the column there is no room to bend, so a straight line is used.
        if (e.end.x() < f.column - 4) {
            const double cx = (e.end.x() + f.column) / 2;
            leader.cubicTo(QPointF(cx, e.end.y()), QPointF(cx, e.labelY), bend);
        } else {
            leader.lineTo(bend);
        }
        leader.lineTo(f.column + 10, e.labelY);
        const double leaderAlpha = e.highlighted ? 0.8 : (e.dimmed ? 0.08 : 0.35);
        p.setPen(QPen(colorWithAlpha(e.color, leaderAlpha), e.highlighted ? 1.4 : 0.7));
        // The dot's brush is still set and would fill the curve's inside.
        p.setBrush(Qt::NoBrush);
        p.drawPath(leader);

        const QFont& nameFont = e.highlighted ? wideNameBold : wideName;
        const QFontMetricsF& nameMetrics = e.highlighted ? wideNameBoldMetrics : wideNameMetrics;
        const QFont& amountFont = wideAmount;
        const double nameW = nameMetrics.horizontalAdvance(name);
        const double amountW = wideAmountMetrics.horizontalAdvance(amount);
        const double textH = std::max(nameMetrics.height(), wideAmountMetrics.height());
        // The text starts at column + 10.5, which is 2.5 px inside the box, and the 5 px of extra
        // width leaves the same on the right. The box also covers the last 2 px of the leader.
        const QRectF box(f.column + 8, e.labelY - textH / 2 - 1.5, nameW + amountW + 5, textH + 3);
        QColor fill = boxFill;
        fill.setAlphaF(e.dimmed ? 0.4f : 0.85f);
        p.setBrush(fill);
        p.setPen(e.highlighted ? QPen(colorWithAlpha(e.color, 0.6), 0.7) : QPen(Qt::NoPen));
        p.drawRoundedRect(box, 3, 3);
        const double textAlpha = e.dimmed ? 0.25 : 1.0;
        p.setFont(nameFont);
        p.setPen(colorWithAlpha(e.color, textAlpha));
        // Relies on the setFont just above, as does the amount below.
        drawLabelText(p, QPointF(f.column + 10.5, box.center().y()), name, nameFont, nameMetrics);
        p.setFont(amountFont);
        p.setPen(colorWithAlpha(amountColor, textAlpha));
        drawLabelText(p, QPointF(f.column + 10.5 + nameW, box.center().y()), amount, amountFont, wideAmountMetrics);
    }
    p.restore();
}

} // namespace tavo
