/*
 * Shows portfolio curves under a header with a percent/amount toggle and a legend of stock chips.
 * EquityCurveChart owns the input, the computed series and the hover state; EquityCurvePlot asks
 * it for a painter and a tooltip at each paint and sends pointer positions back. setInput() and
 * the toggle lead to rebuild(), which recomputes the series, while hovering only changes the
 * highlight and card over a cached image of the curves. A tap on a chip does not change the
 * selection here: it goes to the host, which answers with a new input.
 */
#include "charts/ui/equity_curve_chart.h"

#include "charts/ui/chart_drawing.h"
#include "platform/clock.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/pixel_cache.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {

constexpr double kHeaderHeight = 30;

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 with a = 0.3 ends at
// 0.15.
QColor alpha(const QColor& c, double a)
{
    QColor out = c;
    out.setAlphaF(float(c.alphaF() * a));
    return out;
}

QColor accentColor()
{
    return ThemeTokens::current().primary;
}

// One option of the value-mode toggle.
class ModeOption : public QWidget {
public:
    ModeOption(QString text, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_text(std::move(text)), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(24);
    }
    void setSelected(bool on)
    {
        m_selected = on;
        updateGeometry();
        update();
    }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override
    {
        // Measures with the widget's own font, which refresh() sets to the bold weight. The text
        // is painted bold only when selected, so the width fits both states and the toggle does
        // not shift when the choice moves.
        const QFontMetricsF fm(font());
        return {int(std::ceil(fm.horizontalAdvance(localizeText(m_text)) + 16)), 24};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = t.bodyFont(11, m_selected ? 700 : 400);
        p.setFont(f);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(accentColor(), 0.12));
            p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
        p.setPen(m_selected ? accentColor() : t.textMuted);
        p.drawText(rect(), Qt::AlignCenter, localizeText(m_text));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QString m_text;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

// The rounded box around the two options.
class ModeToggleBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = ThemeTokens::current().dark;
        p.setPen(QPen(borderColor(dark), 1));
        p.setBrush(dark ? QColor(255, 255, 255, 8) : QColor(0, 0, 0, 6));
        // The half-pixel inset puts the middle of the 1 px pen on pixel centres, so the border is
        // sharp and not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    }
};

// A stock's legend chip: a dot and its name; dimmed when the stock is not selected.
class LegendChip : public QWidget {
public:
    // The selection is fixed for the chip's lifetime, as rebuildLegend() makes new chips for each
    // input. The two dynamic properties let other code read a chip's code and state without
    // knowing this local class.
    LegendChip(QString code, QString label, QRgb color, bool selected, std::function<void(const QString&)> onTap, QWidget* parent)
        : QWidget(parent), m_code(std::move(code)), m_label(std::move(label)), m_color(color), m_selected(selected),
          m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(22);
        setToolTip(plainToolTipText(m_code));
        setProperty("code", m_code);
        setProperty("selectedChip", m_selected);
    }
    QSize sizeHint() const override
    {
        QFont f = ThemeTokens::current().bodyFont(11, m_selected ? 700 : 400);
        const QFontMetricsF fm(f);
        // The 26 px cover the 19 px before the text, 5 px after it and 2 px to spare: a name 40 px
        // wide gives a chip of 66, whose text area is 66 - 24 = 42.
        return {int(std::ceil(fm.horizontalAdvance(localizeName(m_label)) + 26)), 22};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = QColor::fromRgba(m_color);
        const QColor grey(0xFF9E9E9E);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_selected ? alpha(c, 0.3) : borderColor(t.dark), 1));
        p.setBrush(m_selected ? alpha(c, 0.08) : (t.dark ? QColor(255, 255, 255, 6) : QColor(0, 0, 0, 4)));
        p.drawRoundedRect(box, 11, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(m_selected ? c : alpha(grey, 0.4));
        p.drawEllipse(QPointF(11, height() / 2.0), 3.5, 3.5);
        p.setFont(t.bodyFont(11, m_selected ? 700 : 400));
        p.setPen(m_selected ? t.text : alpha(grey, 0.4));
        p.drawText(QRectF(19, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, localizeName(m_label));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The callback can lead the host to replace the whole legend, this chip included, while
        // the handler is still running; rebuildLegend() therefore defers the deletion.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap(m_code);
    }

private:
    QString m_code;
    QString m_label;
    QRgb m_color;
    bool m_selected;
    std::function<void(const QString&)> m_onTap;
};

} // namespace

// The plot: paints the curves and the tooltip card, and reports the pointer to the chart. The
// curves are kept as an image, made again only when what they show changes (the data, the size,
// the theme, the legend's choice, the value mode): a pointer move draws the highlight and the
// card over it.
class EquityCurvePlot : public QWidget {
public:
    EquityCurvePlot(EquityCurveChart* chart, EquityCurveChart::Layout layout) : QWidget(chart), m_chart(chart), m_layout(layout)
    {
        // Without tracking, Qt sends move events only while a button is held, and hovering would
        // show nothing.
        setMouseTracking(true);
        setMinimumHeight(60);
    }
    // The next frame draws the curves again (what they look like changed without their data).
    void dropCurves()
    {
        // Without a remembered painter the next paint cannot match and has to draw the image
        // again.
        m_curvesOf.reset();
        update();
    }
    int curveImagesMade() const { return m_curvesMade; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const EquityCurvePainter painter = m_chart->painter();
        const QRectF box(rect());
        // When the target is not made of pixels, everything is drawn straight to it and the cached
        // image is left alone.
        if (!paintsOnPixels(p)) {
            painter.paint(p, box);
            paintTooltip(p);
            return;
        }
        const qreal dpr = devicePixelRatioF();
        // The image is sized in device pixels: a 400 by 200 plot at ratio 1.5 needs 600 by 300.
        const QSize pixels = (QSizeF(size()) * dpr).toSize();
        // The ratio is checked apart from the size, since a different widget size at another ratio
        // can come to the same pixel count.
        if (!m_curvesOf || !m_curvesOf->sameCurves(painter) || m_curves.size() != pixels || m_curves.devicePixelRatio() != dpr) {
            if (m_curves.size() != pixels)
                m_curves = QPixmap(pixels);
            // The ratio has to be set before the painter opens on the image, so that drawing uses
            // the same logical coordinates as the widget. The fill clears what a reused pixmap
            // still holds.
            m_curves.setDevicePixelRatio(dpr);
            m_curves.fill(Qt::transparent);
            QPainter q(&m_curves);
            painter.paintCurves(q, box);
            // Kept as the key for the next comparison, and set only once the image has been drawn.
            m_curvesOf = painter;
            ++m_curvesMade;
        }
        p.drawPixmap(0, 0, m_curves);
        painter.paintHighlight(p, box);
        paintTooltip(p);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Without a button this is a hover (both layouts); with one it is a drag (editor only).
        if (e->buttons() == Qt::NoButton || m_layout == EquityCurveChart::Layout::Editor)
            m_chart->pointerAt(e->position().x());
    }
    // In the editor a press moves the highlight at once, before any drag; in the other layout a
    // press does nothing.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_layout == EquityCurveChart::Layout::Editor)
            m_chart->pointerAt(e->position().x());
    }
    void leaveEvent(QEvent*) override { m_chart->clearHover(); }

private:
    void paintTooltip(QPainter& p) const;

    EquityCurveChart* m_chart;
    EquityCurveChart::Layout m_layout;
    QPixmap m_curves;
    std::optional<EquityCurvePainter> m_curvesOf; // what m_curves shows
    int m_curvesMade = 0;
    // Everything the card's image depends on. A new colour or measure used in drawBack has to be
    // added here, or an outdated image would go on being shown.
    struct CardBackKey {
        QSizeF size;
        qreal dpr = 0;
        bool dark = false;
        QRgb surface = 0, border = 0;
        bool operator==(const CardBackKey&) const = default;
    };
    // Mutable because paintTooltip() is const and fills this cache while it paints.
    mutable QPixmap m_cardBack; // the tooltip card's shadow and ground
    mutable CardBackKey m_cardBackOf;
};

namespace {

struct CardMetrics {
    static constexpr double pad = 10;
    static constexpr double dateHeight = 16;
    static constexpr double rowHeight = 18;
    static constexpr double profitHeight = 15;
};

// Has to add up to the steps that paintTooltip() takes down the card; the 7 is the 3 px above and
// 4 px below the dividing line. The least height is 20 + 16 + 7 + 18 = 61, and with profit,
// benchmark and two stocks it is 61 + 15 + 18 + 36 = 130.
double cardHeight(const EquityTooltip& t)
{
    double h = CardMetrics::pad * 2 + CardMetrics::dateHeight + 7 + CardMetrics::rowHeight;
    if (t.profit)
        h += CardMetrics::profitHeight;
    if (t.benchmark)
        h += CardMetrics::rowHeight;
    h += CardMetrics::rowHeight * double(t.stocks.size());
    return h;
}

} // namespace

void EquityCurvePlot::paintTooltip(QPainter& p) const
{
    const auto tip = m_chart->tooltip();
    const QRectF card = m_chart->tooltipRect();
    if (!tip || card.isEmpty())
        return;
    const ThemeTokens& t = ThemeTokens::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Soft shadow, then the card: kept as an image of its size and colours, as the pointer
    // moves it along (four large antialiased fills a frame otherwise).
    const auto drawBack = [&t](QPainter& q, const QRectF& box) {
        q.setRenderHint(QPainter::Antialiasing);
        // Three translucent layers, largest first, add up to a shadow that darkens towards the
        // card. Each is moved 2 px down, so the outermost reaches 3 px to the sides, 1 px up and 5
        // px down.
        for (int i = 3; i >= 1; --i) {
            q.setPen(Qt::NoPen);
            q.setBrush(QColor(0, 0, 0, t.dark ? 18 : 10));
            q.drawRoundedRect(box.adjusted(-i, -i + 2, i, i + 2), 10 + i, 10 + i);
        }
        q.setPen(QPen(borderColor(t.dark), 1));
        QColor fill = t.surface;
        fill.setAlphaF(0.96f);
        q.setBrush(fill);
        q.drawRoundedRect(box, 10, 10);
    };
    // The image is used only where the painter merely shifts the drawing; under scaling or
    // rotation it would be resampled, so the card is then drawn directly.
    if (paintsOnPixels(p) && p.transform().type() <= QTransform::TxTranslate) {
        constexpr int kMargin = 6; // the shadow reaches 3 px out and 5 px down
        // Whole logical coordinates, so that the image is not placed between them and blurred as
        // the card moves.
        const QPointF at(std::round(card.left()), std::round(card.top()));
        const qreal dpr = p.device()->devicePixelRatioF();
        const CardBackKey key{card.size(), dpr, t.dark, t.surface.rgba(), borderColor(t.dark).rgba()};
        if (!(m_cardBackOf == key)) {
            // The margin is added on both sides before scaling: a 150 by 130 card at ratio 2 needs
            // (150 + 12) * 2 by (130 + 12) * 2, or 324 by 284 pixels.
            m_cardBack = QPixmap((QSizeF(card.width() + 2 * kMargin, card.height() + 2 * kMargin) * dpr).toSize());
            m_cardBack.setDevicePixelRatio(dpr);
            m_cardBack.fill(Qt::transparent);
            QPainter q(&m_cardBack);
            drawBack(q, QRectF(QPointF(kMargin, kMargin), card.size()));
            m_cardBackOf = key;
        }
        p.drawPixmap(at - QPointF(kMargin, kMargin), m_cardBack);
    } else {
        drawBack(p, card);
    }

    const double left = card.left() + CardMetrics::pad;
    const double right = card.right() - CardMetrics::pad;
    double y = card.top() + CardMetrics::pad;
    p.setFont(t.bodyFont(10, 700));
    p.setPen(t.textMuted);
    p.drawText(QRectF(left, y, right - left, CardMetrics::dateHeight), Qt::AlignLeft | Qt::AlignVCenter, tip->date);
    y += CardMetrics::dateHeight + 3;
    p.setPen(QPen(borderColor(t.dark), 0.8));
    p.drawLine(QPointF(left, y), QPointF(right, y));
    y += 4;

    // Draws one row at y and moves y on by its height. As y is shared by reference, the order of
    // the calls below is the order on the card.
    const auto row = [&](const EquityTooltipRow& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(r.dot));
        p.drawEllipse(QPointF(left + 3, y + CardMetrics::rowHeight / 2), 3, 3);
        p.setFont(t.bodyFont(11, 400));
        p.setPen(t.text);
        const QString label = r.stockRow ? localizeName(r.label) : localizeText(r.label);
        const QFontMetricsF fm(p.font());
        // Only stock names are shortened, at 70 px, since they can be of any length and would run
        // into the value at the right.
        const QString shown = r.stockRow ? fm.elidedText(label, Qt::ElideRight, 70) : label;
        p.drawText(QRectF(left + 10, y, right - left - 10, CardMetrics::rowHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
        p.setFont(t.numberFont(11, 600));
        p.setPen(QColor::fromRgba(r.valueColor));
        p.drawText(QRectF(left, y, right - left, CardMetrics::rowHeight), Qt::AlignRight | Qt::AlignVCenter, r.value);
        y += CardMetrics::rowHeight;
    };
    row(tip->strategy);
    if (tip->profit) {
        p.setFont(t.numberFont(9.5, 500));
        p.setPen(colorBySign(t.dark, tip->profit->second));
        p.drawText(QRectF(left, y, right - left, CardMetrics::profitHeight), Qt::AlignRight | Qt::AlignVCenter,
                   localizeText(QStringLiteral("收益")) + QStringLiteral(": ") + tip->profit->first);
        y += CardMetrics::profitHeight;
    }
    if (tip->benchmark)
        row(*tip->benchmark);
    for (const EquityTooltipRow& r : tip->stocks)
        row(r);
    p.restore();
}

// Builds the header (mode toggle, divider, scrolling legend) above the plot, which takes the
// remaining height.
EquityCurveChart::EquityCurveChart(Layout layout, QWidget* parent) : QWidget(parent), m_layout(layout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_header = new QWidget(this);
    m_header->setFixedHeight(int(kHeaderHeight));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* toggle = new ModeToggleBox(m_header);
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(2, 2, 2, 2);
    toggleRow->setSpacing(2);
    // Capturing this is fine for lifetime: the options are descendants of the chart and are
    // destroyed along with it.
    m_percentOption = new ModeOption(QStringLiteral("收益率(%)"), [this] { setShowPercent(true); }, toggle);
    m_amountOption = new ModeOption(QStringLiteral("净值额(¥)"), [this] { setShowPercent(false); }, toggle);
    toggleRow->addWidget(m_percentOption);
    toggleRow->addWidget(m_amountOption);
    row->addWidget(toggle);

    m_divider = new QWidget(m_header);
    m_divider->setFixedSize(1, 16);
    row->addWidget(m_divider);

    m_legendScroll = new QScrollArea(m_header);
    m_legendScroll->setFrameShape(QFrame::NoFrame);
    m_legendScroll->setWidgetResizable(true);
    m_legendScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_legendScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_legendScroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_legend = new QWidget;
    m_legendRow = new QHBoxLayout(m_legend);
    m_legendRow->setContentsMargins(0, 0, 0, 0);
    m_legendRow->setSpacing(6);
    m_legendScroll->setWidget(m_legend);
    m_legend->setAutoFillBackground(false); // setWidget turns it on
    row->addWidget(m_legendScroll, 1);
    column->addWidget(m_header);

    m_plot = new EquityCurvePlot(this, layout);
    column->addWidget(m_plot, 1);

    RefreshHub::instance().add(this, this);
    // There is no input yet, so this hides the header and the plot until setInput() brings
    // portfolio values. refresh() then sets the fonts that the mode options measure themselves
    // with.
    rebuild();
    refresh();
}

EquityCurveChart::~EquityCurveChart()
{
    // The timer's callback uses this object, so a pending one is cancelled before the object goes;
    // 0 means that none is running.
    if (m_hoverTimer)
        Clock::instance().cancel(m_hoverTimer);
}

// Replaces the input and the host's callback together, then remakes the chips and the curves, as
// both depend on the input. The value mode is the chart's own and stays as it was.
void EquityCurveChart::setInput(EquityCurveInput input, SelectionChanged onSelectedCodesChanged)
{
    m_input = std::move(input);
    m_onSelectionChanged = std::move(onSelectedCodesChanged);
    rebuildLegend();
    rebuild();
}

void EquityCurveChart::setShowPercent(bool on)
{
    // A tap on the mode already chosen ends here, without computing the series again.
    if (m_showPercent == on)
        return;
    m_showPercent = on;
    rebuild();
}

void EquityCurveChart::pointerAt(double x)
{
    const int n = int(m_shown.main().size());
    // The workbench measures against the chart's full width; the plot spans it in both layouts.
    const double w = m_layout == Layout::Workbench ? double(width()) : double(m_plot->width());
    const auto i = equityHoverIndex(x, w, n);
    // Where the position gives no index, the earlier highlight stays; only clearHover() removes
    // it.
    if (!i)
        return;
    m_hoverIndex = i;
    // The x of the data point, not of the pointer: at a step of 10 px, index 7 gives 70. The card
    // therefore moves from point to point.
    m_hoverX = *i * equityStepWidth(w, n);
    if (m_layout == Layout::Editor)
        restartHoverTimer();
    m_plot->update();
}

// Each pointer event in the editor pushes the deadline back, so the highlight goes kHoverClearMs
// after the last one.
void EquityCurveChart::restartHoverTimer()
{
    Clock& clock = Clock::instance();
    if (m_hoverTimer)
        clock.cancel(m_hoverTimer);
    m_hoverTimer = clock.singleShot(kHoverClearMs, this, [this] {
        // Reset first, because this timer has already fired and clearHover() would otherwise
        // cancel an id that is no longer pending.
        m_hoverTimer = 0;
        clearHover();
    });
}

void EquityCurveChart::clearHover()
{
    if (m_hoverTimer) {
        Clock::instance().cancel(m_hoverTimer);
        m_hoverTimer = 0;
    }
    // With nothing highlighted there is nothing to erase, so a leave event costs no repaint.
    if (!m_hoverIndex && !m_hoverX)
        return;
    m_hoverIndex.reset();
    m_hoverX.reset();
    m_plot->update();
}

// Returns a fresh painter holding the series, the hover and the colours of the moment. The plot
// compares it with the one behind its image to tell whether the curves still hold.
EquityCurvePainter EquityCurveChart::painter() const
{
    EquityCurvePainter painter = EquityCurvePainter::from(m_shown, m_hoverIndex, m_input.isDark, m_showPercent, accentColor().rgba());
    painter.surfaceColor = ThemeTokens::current().surface.rgba();
    return painter;
}

std::optional<EquityTooltip> EquityCurveChart::tooltip() const
{
    if (!m_hoverIndex)
        return std::nullopt;
    return equityTooltip(m_input, m_shown, m_showPercent, *m_hoverIndex, accentColor().rgba());
}

// In the plot's coordinates, always at its top edge; the height follows the rows that the current
// tooltip has. Empty when nothing is hovered, which paintTooltip() takes as nothing to draw.
QRectF EquityCurveChart::tooltipRect() const
{
    const auto tip = tooltip();
    if (!tip || !m_hoverX)
        return {};
    return QRectF(equityTooltipLeft(*m_hoverX), 0, kTooltipWidth, cardHeight(*tip));
}

QWidget* EquityCurveChart::plot() const
{
    return m_plot;
}

QList<QWidget*> EquityCurveChart::legendChips() const
{
    return m_chips;
}

QWidget* EquityCurveChart::modeOption(bool percent) const
{
    return percent ? m_percentOption : m_amountOption;
}

bool EquityCurveChart::headerShown() const
{
    // isHidden() tells whether the header itself was hidden, so the answer is also right before
    // the window is shown, when isVisible() would be false.
    return !m_header->isHidden();
}

// Works on a copy and leaves m_input alone, so the chips and curves change only when the host
// passes the new selection back through setInput(). A newly selected code goes to the end of the
// list; without a callback the tap has no effect.
void EquityCurveChart::toggleCode(const QString& code)
{
    QStringList next = m_input.selectedCodes;
    if (next.contains(code))
        next.removeAll(code);
    else
        next.append(code);
    if (m_onSelectionChanged)
        m_onSelectionChanged(next);
}

void EquityCurveChart::rebuild()
{
    m_shown = computeEquitySeries(m_input, m_showPercent);
    // Header and plot depend on the portfolio values alone: without them both are hidden, even if
    // there are stock series.
    const bool empty = m_input.portfolioValues.empty();
    m_header->setHidden(empty);
    m_plot->setHidden(empty);
    // The casts hold because the constructor puts a ModeOption in both members.
    static_cast<ModeOption*>(m_percentOption)->setSelected(m_showPercent);
    static_cast<ModeOption*>(m_amountOption)->setSelected(!m_showPercent);
    m_plot->update();
}

void EquityCurveChart::rebuildLegend()
{
    // Later: the host sets a new input from inside a chip's own tap.
    for (QWidget* chip : std::as_const(m_chips)) {
        // Hidden at once, since a chip marked with deleteLater() lives on until control is back in
        // the event loop and would show beside the new ones.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    // Removes the layout's items, among them the stretch that the previous call added, which would
    // otherwise pile up between the chips. Deleting an item does not delete its widget.
    while (m_legendRow->count() > 0)
        delete m_legendRow->takeAt(0);
    for (const auto& [code, values] : m_input.stockSeries) {
        auto* chip = new LegendChip(code, m_input.nameOf(code), equitySeriesColor(m_input, code), m_input.selectedCodes.contains(code),
                                    [this](const QString& c) { toggleCode(c); }, m_legend);
        m_legendRow->addWidget(chip);
        // Shown now, not on the layout's next turn, so the chart is whole at once.
        chip->show();
        m_chips.append(chip);
    }
    // Takes up the spare width, so that a few chips stay together at the left.
    m_legendRow->addStretch(1);
}

void EquityCurveChart::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The divider has no paint code of its own: it is a plain widget filled with its palette's
    // Window colour, so a theme change has to set that colour anew.
    QPalette pal = m_divider->palette();
    pal.setColor(QPalette::Window, borderColor(t.dark));
    m_divider->setAutoFillBackground(true);
    m_divider->setPalette(pal);
    for (QWidget* w : {m_percentOption, m_amountOption}) {
        // The bold weight is set for measuring, whichever option is selected; updateGeometry()
        // then makes the layout ask for the new size hint.
        w->setFont(t.bodyFont(11, 700));
        w->updateGeometry();
        w->update();
    }
    for (QWidget* chip : std::as_const(m_chips))
        chip->update();
    // Theme, script or text scale: the value labels may look different too.
    m_plot->dropCurves();
}

int EquityCurveChart::curveImagesMade() const
{
    return m_plot->curveImagesMade();
}

} // namespace tavo
