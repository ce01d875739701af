/*
 * Lays out a stock's title and figures as one or two rows of chips and paints them with sideways
 * scrolling. chips() turns the current bar and user settings into texts and colours, layoutRows()
 * measures and places them, and painting, hit testing and scroll limits all work from that
 * geometry. Nothing measured is cached, so a change in settings or theme shows at the next layout.
 * The scroll offsets in m_offset are the shared state: whatever changes content or width has to
 * clamp or reset them, or a row could stay scrolled past its end.
 */
#include "stocks/ui/stock_info_header.h"

#include "base/stock_code_helpers.h"
#include "charts/moving_average_line.h"
#include "config/signal_tags.h"
#include "store/user_data.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/label_value_chip.h"
#include "widgets/ui/privacy_text.h"
#include "widgets/ui/pixel_cache.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// The shortest text that reads back to the value, with at least one decimal (10 -> "10.0").
QString realText(double v)
{
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // Exponent forms, nan and inf are left alone, as "inf.0" or "1e+20.0" would not be numbers.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1String("nan"))
        && !s.contains(QLatin1String("inf")))
        s += QStringLiteral(".0");
    return s;
}

QString signedFixed(double v, int decimals)
{
    // Zero counts as positive and gets a plus; a minus comes from the formatted number itself. 1.5
    // with two decimals gives "+1.50%".
    return (v >= 0 ? QStringLiteral("+") : QString()) + formatFixed(v, decimals) + QStringLiteral("%");
}

const QColor kBlue(0xFF2196F3);
const QColor kOrange(0xFFFF9800);
const QColor kPink(0xFFE91E63);
const QColor kIndigo(0xFF536DFE);

constexpr double kRowGap = 4;
constexpr double kFadeWidth = 18;
constexpr double kWheelStep = 48; // per notch
// Pointer travel, in pixels, below which a press does not yet count as a drag.
constexpr double kDragSlop = 3;

double maValue(const BarIndicators& ti, int period)
{
    // A period without a field of its own yields 0, which chips() shows as "--". A new moving
    // average line therefore needs a case here as well.
    switch (period) {
    case 5: return ti.ma5;
    case 10: return ti.ma10;
    case 20: return ti.ma20;
    case 30: return ti.ma30;
    case 60: return ti.ma60;
    case 90: return ti.ma90;
    case 120: return ti.ma120;
    case 250: return ti.ma250;
    default: return 0;
    }
}

} // namespace

StockInfoHeader::StockInfoHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StockInfoHeader"));
    // No backdrop is painted, so what lies behind the strip shows between the chips and through
    // the faded row ends.
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    RefreshHub::instance().add(this, this);
}

void StockInfoHeader::setStock(const QString& name, const QString& code, const std::optional<KlineBar>& bar,
                               std::optional<double> marketCap)
{
    if (m_name == name && m_code == code && m_bar == bar && m_marketCap == marketCap)
        return;
    // Another stock starts at the beginning of its rows; another bar of the same stock keeps the
    // place the user scrolled to.
    if (m_name != name || m_code != code)
        m_offset = {0, 0};
    m_name = name;
    m_code = code;
    m_bar = bar;
    m_marketCap = marketCap;
    // Needed even for the same stock, because another bar can have shorter texts. With an offset
    // of 120 and a new limit of 90 the row moves back to 90.
    clampOffsets();
    update();
}

void StockInfoHeader::setTwoRows(bool twoRows)
{
    if (m_twoRows == twoRows)
        return;
    m_twoRows = twoRows;
    // Switching modes moves chips between rows, so an old offset would point at unrelated content.
    m_offset = {0, 0};
    update();
}

bool StockInfoHeader::isCompact() const
{
    // The size of the whole window decides, not that of the strip, which is low in any window.
    const QWidget* w = window();
    return w->width() < 600 || w->height() < 600;
}

QList<StockInfoHeader::Chip> StockInfoHeader::chips() const
{
    const bool dark = ThemeTokens::current().dark;
    // The bar's code stands in when none was set, so price decimals and the index test below still
    // have a code to work with.
    const QString code = m_code.isEmpty() && m_bar ? m_bar->code : m_code;
    const int decimals = priceDecimals(code);
    const QString none = QStringLiteral("--");
    QList<Chip> out;
    // A missing, zero or negative market cap drops the chip altogether instead of showing "--".
    if (m_marketCap && *m_marketCap > 0)
        out << Chip{localizeText(QStringLiteral("市值")), formatFixed(*m_marketCap, 1) + localizeText(QStringLiteral("亿")),
                    ThemeTokens::current().primary};
    // Shared by both branches below: a null pointer means no bar and gives dimmed "--" chips. With
    // a bar, an average that is not above zero also reads "--", but at full opacity. These chips
    // keep the default row 0.
    const auto maChips = [&](const BarIndicators* ti) {
        for (const MovingAverageLine& line : movingAverageLines()) {
            if (!(UserData::enabledMaMask & line.maskBit))
                continue;
            const double v = ti ? maValue(*ti, line.period) : 0;
            out << Chip{line.captionText(), v > 0 ? formatFixed(v, decimals) : none,
                        QColor::fromRgba(line.color(dark)), ti ? 1.0 : 0.55};
        }
    };
    // The placeholders follow the order, rows and setting switches of the filled strip, so the
    // chips keep their places when a bar arrives. The last initializer, where given, is the row: 1
    // puts a chip in the second row. The 0AMV and tag chips have no placeholder, since they depend
    // on the bar.
    if (!m_bar) {
        const QColor grey = colorBySign(dark, 0);
        out << Chip{localizeText(QStringLiteral("涨幅")), none, grey, 0.45}
            << Chip{localizeText(QStringLiteral("收")), none, grey, 0.45}
            << Chip{localizeText(QStringLiteral("量")), none, grey, 0.45};
        if (UserData::showZhixingShort)
            out << Chip{localizeText(QStringLiteral("知行短")), none, kBlue, 0.55};
        maChips(nullptr);
        if (UserData::showZhixingLong)
            out << Chip{localizeText(QStringLiteral("知行长")), none, kOrange, 0.55, 1};
        out << Chip{QStringLiteral("J"), none, kPink, 0.55, 1}
            << Chip{localizeText(QStringLiteral("异动")), none, kIndigo, 0.55, 1}
            << Chip{localizeText(QStringLiteral("倍量")), none, kIndigo, 0.55, 1};
        return out;
    }
    const BarIndicators& ti = m_bar->indicators;
    // The sign of the day's change colours change, close and volume alike, so volume is not
    // coloured by its own movement.
    const QColor sign = colorBySign(dark, ti.change);
    out << Chip{localizeText(QStringLiteral("涨幅")), realText(ti.change) + QStringLiteral("%"), sign}
        << Chip{localizeText(QStringLiteral("收")), formatPrice(m_bar->close, decimals), sign}
        << Chip{localizeText(QStringLiteral("量")),
                realText(ti.volumePercent) + QStringLiteral("%[") + QString::number(ti.volumeLevel) + QStringLiteral("]"),
                sign};
    if (UserData::showZhixingShort)
        out << Chip{localizeText(QStringLiteral("知行短")),
                    realText(ti.zxShort) + QStringLiteral("[") + realText(ti.zxShortAux) + QStringLiteral("][")
                        + realText(ti.zxShortPercent) + QStringLiteral("%]"),
                    kBlue};
    maChips(&ti);
    if (UserData::showZhixingLong)
        out << Chip{localizeText(QStringLiteral("知行长")),
                    realText(ti.zxLong) + QStringLiteral("[") + realText(ti.zxLongAux) + QStringLiteral("][")
                        + realText(ti.zxLongPercent) + QStringLiteral("%]"),
                    kOrange, 1, 1};
    out << Chip{QStringLiteral("J"),
                realText(ti.j) + QStringLiteral("[") + QString::number(ti.jsd) + QStringLiteral("][") + realText(ti.jl)
                    + QStringLiteral("]"),
                kPink, 1, 1}
        << Chip{localizeText(QStringLiteral("异动")),
                QString::number(ti.yd) + QStringLiteral("[") + realText(ti.ydRatio) + QStringLiteral("]"), kIndigo, 1, 1}
        << Chip{localizeText(QStringLiteral("倍量")), QString::number(ti.doubleVolumeCount), kIndigo, 1, 1};
    // A hit takes precedence and is shown for any stock; without one, only an index with a
    // non-zero percentage gets the chip. The two-day suffix explains a hit whose own day is below
    // 4: amvPercent 3.2 with amvPercent2 5.1 reads "+3.20%(2日+5.1%)", while 4.5 reads just
    // "+4.50%".
    if (UserData::showAmvMarks) {
        const double amvp = ti.amvPercent;
        if (ti.amvHit == 1) {
            QString text = signedFixed(amvp, 2);
            if (amvp < 4 && ti.amvPercent2 >= 4)
                text += localizeText(QStringLiteral("(2日+")) + formatFixed(ti.amvPercent2, 1) + QStringLiteral("%)");
            out << Chip{QStringLiteral("0AMV"), text, QColor::fromRgba(dark ? 0xFFFBBF24 : 0xFFD97706), 1, 1};
        } else if (amvp != 0 && isIndexCode(code, m_name)) {
            out << Chip{QStringLiteral("0AMV"), signedFixed(amvp, 2), colorBySign(dark, amvp), 1, 1};
        }
    }
    // Every tag of the bar: hiding tags is the chart's setting, not the strip's.
    for (qint64 bit : splitTagMaskBits(ti.tagMask))
        out << Chip{QString(), signalTagName(bit), signalTagColor(bit), 1, 1};
    return out;
}

QString StockInfoHeader::titleText() const
{
    return localizeName(m_name) + (m_code.isEmpty() ? QString() : QStringLiteral("  ") + m_code);
}

double StockInfoHeader::chipHeight() const
{
    // Measured from a dummy value without a label, so that all chips and row bands share one
    // height whatever their texts are.
    return LabelValueChip::size({QString(), QStringLiteral("0"), QColor(), 1, isCompact()}).height();
}

std::array<StockInfoHeader::Row, 2> StockInfoHeader::layoutRows() const
{
    const bool compact = isCompact();
    const double gap = compact ? 4.5 : 6;
    const double h = chipHeight();
    std::array<Row, 2> rows;
    {
        const QFontMetricsF tm(ThemeTokens::current().bodyFont(LabelValueChip::fontSize(compact) + 1, 700));
        // The 22 is the space before the text that paintTitle() fills with the chart mark, and 10
        // is the right padding; a text 81.3 wide gives 114. Font size and weight must match those
        // in paintTitle(), or the title would be cut or leave a hole.
        rows[0].titleWidth = std::ceil(22 + tm.horizontalAdvance(titleText()) + 10);
        rows[0].width = rows[0].titleWidth;
    }
    for (const Chip& chip : chips()) {
        // In one-row mode the chip's own row is ignored and everything is appended to row 0 in
        // chips() order.
        Row& row = rows[m_twoRows ? chip.row : 0];
        const QSizeF s = LabelValueChip::size({chip.label, chip.value, chip.color, chip.opacity, compact});
        // Row 0 already holds the title, so its first chip is set off by a gap, while row 1 starts
        // flush at 0. With a title of 114 and the compact gap of 4.5, a first chip 60 wide sits at
        // 118.5 and brings the row to 178.5.
        const double x = row.width > 0 ? row.width + gap : 0;
        row.chips << Placed{QRectF(x, 0, s.width(), h), chip};
        row.width = x + s.width();
    }
    return rows;
}

QRectF StockInfoHeader::rowBand(int row) const
{
    const double h = chipHeight();
    const int n = rowCount();
    // The rows are centred as a block, and floor keeps the top on a whole logical pixel. In a
    // strip 60 high with chips 22 high, two rows take 48, so they start at 6 and 32. A strip that
    // is too low gives a negative top and cuts both sides.
    const double top = std::floor((height() - (n * h + (n - 1) * kRowGap)) / 2);
    return QRectF(0, top + row * (h + kRowGap), width(), h);
}

int StockInfoHeader::rowAt(const QPointF& pos) const
{
    if (!m_twoRows)
        return 0;
    // The border lies in the middle of the gap, so no position falls between rows; points above or
    // below the block go to the nearer row.
    return pos.y() >= rowBand(1).top() - kRowGap / 2 ? 1 : 0;
}

double StockInfoHeader::rowContentWidth(int row) const
{
    return layoutRows()[row == 1 && m_twoRows ? 1 : 0].width;
}

double StockInfoHeader::maxRowOffset(int row) const
{
    // Rounding up lets the last fraction of a pixel be reached: content of 500.3 in a strip 400
    // wide can scroll by 101. A row that fits gives 0.
    return std::max(0.0, std::ceil(rowContentWidth(row) - width()));
}

bool StockInfoHeader::scrollRowBy(int row, double dx)
{
    const int r = row == 1 && m_twoRows ? 1 : 0;
    const double before = m_offset[r];
    // Positive dx moves towards the end of the row. Comparing after the clamp means that a push
    // against either end reports no change, which wheelEvent() relies on.
    m_offset[r] = std::clamp(before + dx, 0.0, maxRowOffset(r));
    if (m_offset[r] == before)
        return false;
    update();
    return true;
}

void StockInfoHeader::clampOffsets()
{
    // The hidden second row is forced to 0 explicitly, because maxRowOffset(1) answers for row 0
    // in one-row mode.
    for (int r = 0; r < 2; ++r)
        m_offset[r] = std::clamp(m_offset[r], 0.0, r < rowCount() ? maxRowOffset(r) : 0.0);
}

void StockInfoHeader::refresh()
{
    // Texts, fonts and the chosen averages are read afresh at each layout, so only the offsets can
    // be out of range after a refresh.
    clampOffsets();
    update();
}

void StockInfoHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A wider strip has less to scroll: content of 500 has a limit of 100 at width 400 but 50 at
    // width 450.
    clampOffsets();
}

void StockInfoHeader::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    double dx = 0;
    // Pixel deltas from a touchpad are used as they are; otherwise 120 angle units make one notch.
    // A horizontal component wins over a vertical one, so an ordinary wheel scrolls the row too:
    // one notch down is -120 and gives dx = 48, towards the end.
    if (!pixels.isNull())
        dx = -(pixels.x() != 0 ? pixels.x() : pixels.y());
    else
        dx = -(angle.x() != 0 ? angle.x() : angle.y()) / 120.0 * kWheelStep;
    // A row that cannot move leaves the wheel to the page around the strip.
    if (dx == 0 || !scrollRowBy(rowAt(event->position()), dx))
        event->ignore();
    else
        event->accept();
}

void StockInfoHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragRow = rowAt(event->position());
    // When the row fits, the press is left to the parent and m_dragFrom stays empty, so the move
    // and release handlers fall through to the base class.
    if (maxRowOffset(m_dragRow) <= 0) {
        event->ignore();
        return;
    }
    m_dragFrom = event->position();
    m_dragging = false;
    // The offset at the press is the fixed reference for the whole drag.
    m_dragStartOffset = rowOffset(m_dragRow);
    event->accept();
}

void StockInfoHeader::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking also delivers moves with no button held; an empty m_dragFrom tells them from
    // a drag.
    if (!m_dragFrom) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double dx = m_dragFrom->x() - event->position().x();
    // The threshold applies only until the drag has begun. After that, small distances are
    // followed too, so the row can be brought back to where it started.
    if (!m_dragging && std::abs(dx) < kDragSlop)
        return;
    if (!m_dragging) {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    // The target is computed from the start of the drag and then turned into a step, so clamped or
    // repeated moves do not add up. Starting at 20 with the pointer 50 to the left, the target is
    // 70; if the row is at 60, the step is 10.
    scrollRowBy(m_dragRow, m_dragStartOffset + dx - rowOffset(m_dragRow));
}

void StockInfoHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragFrom) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragFrom.reset();
    // The closed hand is set only once the threshold is passed, so a plain click has no cursor to
    // restore.
    if (m_dragging)
        unsetCursor();
    m_dragging = false;
}

void StockInfoHeader::paintTitle(QPainter& p, const QRectF& box) const
{
    const ThemeTokens& t = ThemeTokens::current();
    QLinearGradient g(box.topLeft(), box.topRight());
    g.setColorAt(0, withOpacity(t.primary, t.dark ? 0.28 : 0.16));
    g.setColorAt(1, withOpacity(t.primary, t.dark ? 0.10 : 0.05));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(box, LabelValueChip::cornerRadius(), LabelValueChip::cornerRadius());
    // Three rising bars: a small chart mark.
    p.setBrush(t.primary);
    // The bars share this baseline and are 4, 7 and 10 high. They start 8, 12 and 16 from the left
    // edge, and the last ends at 18.6, clear of the text at 22.
    const double base = box.center().y() + 5;
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(box.left() + 8 + i * 4, base - 4 - i * 3, 2.6, 4 + i * 3), 1, 1);
    p.setFont(t.bodyFont(LabelValueChip::fontSize(isCompact()) + 1, 700));
    p.setPen(t.text);
    drawPrivacyText(p, QRectF(box.left() + 22, box.top(), box.width() - 22, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    titleText());
}

void StockInfoHeader::paintEvent(QPaintEvent*)
{
    const bool compact = isCompact();
    const std::array<Row, 2> rows = layoutRows();
    const qreal dpr = devicePixelRatioF();
    QPainter out(this);
    const auto paintRow = [&](QPainter& p, int r, const QRectF& band) {
        p.setRenderHint(QPainter::Antialiasing);
        // Shifts the content by the scroll offset and one pixel down. That pixel, together with
        // the two extra in the layer's height, leaves room above and below for antialiased edges;
        // the -1 where the row is placed cancels it.
        p.translate(-m_offset[r], 1);
        if (r == 0)
            paintTitle(p, QRectF(0, 0, rows[0].titleWidth, band.height()));
        for (const Placed& placed : rows[r].chips) {
            // Chips wholly outside the visible part are skipped; boxes are in row coordinates, so
            // they are compared with the offset rather than with the band.
            if (placed.box.right() < m_offset[r] || placed.box.left() > m_offset[r] + band.width())
                continue;
            LabelValueChip::paint(p, placed.box, {placed.chip.label, placed.chip.value, placed.chip.color, placed.chip.opacity, compact});
        }
    };
    for (int r = 0; r < rowCount(); ++r) {
        const QRectF band = rowBand(r);
        // Besides saving work, this keeps the width from being zero in the division that sizes the
        // fade.
        if (band.width() <= 0 || band.height() <= 0)
            continue;
        if (!paintsOnPixels(out)) {
            out.save();
            // The clip is set before the translation because band is in widget coordinates. Such a
            // target gets the row drawn directly, without the fades.
            out.setClipRect(band);
            out.translate(band.left(), band.top() - 1);
            paintRow(out, r, band);
            out.restore();
            continue;
        }
        // Each row is drawn on a layer of its own so that its scrolled edges can fade out.
        QImage layer(QSize(int(std::ceil(band.width() * dpr)), int(std::ceil((band.height() + 2) * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        // The image is sized in device pixels; setting the ratio before the painter opens lets the
        // row be drawn in logical units. At a ratio of 1.5, a band 401 wide needs 602 pixels.
        layer.setDevicePixelRatio(dpr);
        // A new QImage has undefined contents, which would show between the chips.
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            paintRow(p, r, band);
            // Drops the scroll shift so that the mask lies over the visible band rather than over
            // the start of the row.
            p.resetTransform();
            const double w = band.width();
            const bool fadeLeft = m_offset[r] > 0.5;
            // Half a pixel of tolerance at both ends keeps rounding remainders from raising a fade
            // where there is practically nothing more to see.
            const bool fadeRight = m_offset[r] < std::max(0.0, rows[r].width - w) - 0.5;
            if (fadeLeft || fadeRight) {
                QLinearGradient mask(0, 0, w, 0);
                // The cap keeps the two inner stops in order on narrow strips. At width 400 they
                // are 0.045 and 0.955; at width 30, 18/30 would be 0.6 and cross over, so 0.45 and
                // 0.55 are used.
                const double f = std::min(0.45, kFadeWidth / w);
                mask.setColorAt(0, fadeLeft ? QColor(0, 0, 0, 0) : QColor(0, 0, 0));
                mask.setColorAt(f, QColor(0, 0, 0));
                mask.setColorAt(1 - f, QColor(0, 0, 0));
                mask.setColorAt(1, fadeRight ? QColor(0, 0, 0, 0) : QColor(0, 0, 0));
                // DestinationIn keeps the pixels already drawn and scales them by the mask's
                // alpha, so the black in the mask never appears. The painter's scope ends before
                // the layer is drawn, so its work on the image is finished by then.
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.fillRect(QRectF(0, 0, w, band.height() + 2), mask);
            }
        }
        out.drawImage(QPointF(band.left(), band.top() - 1), layer);
    }
}

} // namespace tavo
