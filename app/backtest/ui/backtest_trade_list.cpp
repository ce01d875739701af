#include "backtest/ui/backtest_trade_list.h"

#include "backtest/backtest_trade_model.h"
#include "backtest/trade_reasons.h"
#include "backtest/ui/trade_reason_views.h"
#include "base/toast.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace tavo {

namespace {

constexpr int kRowPadX = 12;
constexpr int kRowPadY = 10;
constexpr int kLineGap = 6;
constexpr int kWrapGap = 4;
constexpr int kRuleWidth = 12;
const QColor kClearedColor(0xFF, 0xAB, 0x40);

// Measured as a label measures its text, so the rows keep the sizes they had as labels.
QSizeF textSize(const QFont& font, const QString& text)
{
    return QFontMetrics(font).boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).size();
}

// A boxed label's text sits inside room of an 'x' more than the text.
qreal boxIndent(const QFont& font) { return QFontMetrics(font).horizontalAdvance(QLatin1Char('x')); }

} // namespace

// The fonts of a row's parts and what follows from them alone, read from the theme when the
// list takes its rows (a theme change makes them again).
struct TradeRowFonts {
    QFont badge, created, chip, quantity, hold, holdCleared, price, amountBuy, amount, rate, caption;
    qreal badgeIndent = 0, rateIndent = 0;
    QSizeF chipSize;
    QString chipLabel;

    static TradeRowFonts current()
    {
        const ThemeTokens& t = ThemeTokens::current();
        TradeRowFonts f;
        f.badge = t.titleFont(11, 700);
        f.created = t.titleFont(12);
        f.chip = t.titleFont(10, 600);
        f.quantity = t.titleFont(11);
        f.hold = t.titleFont(11);
        f.holdCleared = t.titleFont(11, 700);
        f.price = t.titleFont(12);
        f.amountBuy = t.titleFont(12, 700);
        f.amount = t.titleFont(14, 800);
        f.rate = t.titleFont(10, 600);
        f.caption = t.titleFont(10);
        f.badgeIndent = boxIndent(f.badge);
        f.rateIndent = boxIndent(f.rate);
        f.chipLabel = localizeText(QStringLiteral("理由"));
        const QFontMetrics fm(f.chip);
        f.chipSize = QSizeF(6 + 10 + 3 + fm.horizontalAdvance(f.chipLabel) + 6, std::max(18, fm.height() + 4));
        return f;
    }
};

// Where the editor's rows break their two left lines: before which pieces a row goes on to a
// new line. One decision for the whole list at its width, so that every row of a kind has one
// height.
struct TradeRowBreaks {
    // badge, created, chip, then quantity, rule, hold.
    std::array<bool, 6> before{};
};

// The parts of one row inside its box (from the box's top-left corner) and the row's height.
// The badge and the chip also keep their whole boxes: the workbench may cut them.
struct TradeRowGeometry {
    QRectF badge, created, chip, quantity, rule, hold, price, amount, rate, caption;
    QRectF badgeBox, chipBox;
    qreal leftClip = 0; // the workbench cuts the left block there; 0: nothing is cut
    qreal height = 0;
};

namespace {

// What a row's sizes are for: its places, or only its height (which follows the fonts and where
// the rows break, not the texts' widths).
enum class TradeRowMeasure { Places, Height };

// The sizes of a row's parts, as the labels they once were measured them: the badge with its
// padding and border, the chip with its icon, the rate with its padding.
struct TradeRowSizes {
    QSizeF badge, created, chip, quantity, rule, hold, price, amount, rate, caption;

    static TradeRowSizes of(const TradeRowLook& look, const TradeRowFonts& f, TradeRowMeasure measure = TradeRowMeasure::Places)
    {
        auto size = [measure](const QFont& font, const QString& text) {
            if (measure == TradeRowMeasure::Places || text.isEmpty())
                return textSize(font, text);
            return QSizeF(1, std::ceil(QFontMetricsF(font).height()));
        };
        TradeRowSizes s;
        s.badge = size(f.badge, look.badge) + QSizeF(14 + f.badgeIndent, 4);
        s.created = size(f.created, look.created);
        if (look.reason)
            s.chip = f.chipSize;
        s.quantity = size(f.quantity, look.quantity);
        s.rule = QSizeF(kRuleWidth, 1);
        s.hold = size(look.cleared ? f.holdCleared : f.hold, look.hold);
        s.price = size(f.price, look.price);
        s.amount = size(look.buy ? f.amountBuy : f.amount, look.amount);
        if (!look.rate.isEmpty())
            s.rate = size(f.rate, look.rate) + QSizeF(8 + f.rateIndent, 0);
        s.caption = size(f.caption, look.caption);
        return s;
    }

    qreal rightWidth() const
    {
        return std::max(price.width() + 8 + amount.width(), (rate.isEmpty() ? 0 : rate.width() + 6) + caption.width());
    }
    qreal leftWidth(qreal rowWidth) const { return std::max<qreal>(40, rowWidth - 2 * kRowPadX - rightWidth() - 12); }
};

QString rgba(const QColor& c) { return c.name(QColor::HexArgb); }

QLabel* plainLabel(QWidget* parent, const QString& objectName)
{
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Posts fn twice: the reports a paint posts come before it.
void postAfterReports(QObject* context, std::function<void()> fn)
{
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, fn = std::move(fn)]() mutable {
            if (!guard)
                return;
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, fn = std::move(fn)] {
                    if (guard)
                        fn();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// Waits for the window's next paint request to be handled, once.
class FrameWaiter : public QObject {
public:
    FrameWaiter(QWidget* window, std::function<void()> fn) : QObject(window), m_fn(std::move(fn))
    {
        window->installEventFilter(this);
        // A window that paints nothing (hidden, minimised) still lets the work run.
        QTimer::singleShot(250, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The paint runs after this filter; what it posts is handled before the work.
            postAfterReports(this, [this] { fire(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fire()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_fn)
            m_fn();
        deleteLater();
    }

    std::function<void()> m_fn;
    bool m_done = false;
};

} // namespace

void runAfterNextFrame(QWidget* anchor, std::function<void()> fn)
{
    if (!anchor)
        return;
    new FrameWaiter(anchor->window(), std::move(fn));
}

// --- Row look and painter ----------------------------------------------------------------------

TradeRowLook TradeRowLook::of(const BacktestTrade& trade, const QString& code)
{
    const ThemeTokens& t = ThemeTokens::current();
    const TradeKind kind = tradeKind(trade.type);
    const TradeRowTexts texts = tradeRowTexts(trade, code);
    TradeRowLook l;
    l.buy = trade.type == QLatin1String("B");
    l.cleared = trade.hold == 0;
    l.reason = tradeHasReason(trade);
    l.badge = localizeText(kind.label);
    l.kindColor = kind.color;
    l.created = trade.created;
    l.quantity = localizeText(QStringLiteral("交易")) + QStringLiteral(": ") + QString::number(trade.quantity) + QLatin1Char(' ')
        + localizeText(QStringLiteral("股"));
    if (l.cleared) {
        l.holdColor = kClearedColor;
        l.hold = localizeText(QStringLiteral("持仓")) + QStringLiteral(": ") + localizeText(QStringLiteral("清仓"));
    } else {
        l.holdColor = t.textMuted;
        l.hold = localizeText(QStringLiteral("持仓")) + QStringLiteral(": ") + QString::number(trade.hold) + QLatin1Char(' ')
            + localizeText(QStringLiteral("股"));
    }
    l.price = texts.price;
    l.amount = texts.amount;
    if (l.buy) {
        l.amountColor = t.textMuted;
        l.caption = localizeText(QStringLiteral("成交总额"));
    } else {
        l.amountColor = tradeMoneyColor(trade.profit);
        l.rate = texts.rate;
        l.caption = localizeText(QStringLiteral("单笔盈亏"));
    }
    return l;
}

QStringList TradeRowLook::texts() const
{
    return {badge, created, quantity, hold, price, amount, rate, caption};
}

namespace {

// Where the editor's rows break, from the widest of each piece over the looks given (one per
// kind of row, with the longest texts of the list), at the list's width: the flow the rows once
// did one by one.
TradeRowBreaks tradeRowBreaks(const QList<TradeRowLook>& widest, const TradeRowFonts& fonts, qreal width)
{
    std::array<qreal, 6> w{};
    qreal right = 0;
    for (const TradeRowLook& look : widest) {
        const TradeRowSizes s = TradeRowSizes::of(look, fonts);
        const std::array<qreal, 6> piece{s.badge.width(), s.created.width(), s.chip.width(), s.quantity.width(),
                                         s.rule.width(), s.hold.width()};
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = std::max(w[i], piece[i]);
        right = std::max(right, s.rightWidth());
    }
    const qreal leftWidth = std::max<qreal>(40, width - 2 * kRowPadX - right - 12);
    const std::array<int, 6> gaps{8, 8, 0, 6, 6, 0};
    TradeRowBreaks b;
    for (std::size_t line : {std::size_t(0), std::size_t(3)}) {
        qreal x = 0;
        for (std::size_t i = line; i < line + 3; ++i) {
            if (w[i] <= 0)
                continue;
            if (x > 0 && x + w[i] > leftWidth) {
                b.before[i] = true;
                x = 0;
            }
            x += w[i] + gaps[i];
        }
    }
    return b;
}

TradeRowGeometry placeTradeRow(const TradeRowLook& look, const TradeRowFonts& fonts, qreal width, BacktestLayout layout,
                               const TradeRowBreaks& breaks, TradeRowMeasure measure = TradeRowMeasure::Places)
{
    const TradeRowSizes s = TradeRowSizes::of(look, fonts, measure);
    const qreal rightWidth = s.rightWidth();
    const qreal leftWidth = s.leftWidth(width);
    const bool wrap = layout == BacktestLayout::Editor;
    TradeRowGeometry g;

    qreal y = kRowPadY;
    auto flow = [&](std::size_t first, const std::array<std::pair<QRectF*, QSizeF>, 3>& pieces) {
        const std::array<int, 3> gaps = first == 0 ? std::array<int, 3>{8, 8, 0} : std::array<int, 3>{6, 6, 0};
        qreal x = 0;
        qreal lineHeight = 0;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const auto& [rect, size] = pieces[k];
            if (size.isEmpty())
                continue;
            if (wrap && x > 0 && breaks.before[first + k]) {
                y += lineHeight + kWrapGap;
                x = 0;
                lineHeight = 0;
            }
            lineHeight = std::max(lineHeight, size.height());
            // The workbench keeps one line and cuts what passes the left block.
            const qreal w0 = wrap ? size.width() : std::max<qreal>(0, std::min(size.width(), leftWidth - x));
            *rect = QRectF(kRowPadX + x, y, w0, size.height());
            x += size.width() + gaps[k];
        }
        y += lineHeight;
    };
    flow(0, {{{&g.badge, s.badge}, {&g.created, s.created}, {&g.chip, s.chip}}});
    y += kLineGap;
    flow(3, {{{&g.quantity, s.quantity}, {&g.rule, s.rule}, {&g.hold, s.hold}}});
    const qreal leftBottom = y;
    g.rule.moveTop(g.quantity.top() + std::floor(g.quantity.height() / 2) - std::floor(g.rule.height() / 2));
    g.badgeBox = QRectF(g.badge.topLeft(), s.badge);
    g.chipBox = QRectF(g.chip.topLeft(), s.chip);
    if (!wrap)
        g.leftClip = kRowPadX + leftWidth;

    const qreal rx = width - kRowPadX - rightWidth;
    const qreal line1 = std::max(s.price.height(), s.amount.height());
    const qreal line2 = std::max(s.rate.height(), s.caption.height());
    g.price = QRectF(rx + rightWidth - s.amount.width() - 8 - s.price.width(), kRowPadY + std::floor((line1 - s.price.height()) / 2),
                     s.price.width(), s.price.height());
    g.amount = QRectF(rx + rightWidth - s.amount.width(), kRowPadY, s.amount.width(), s.amount.height());
    const qreal y2 = kRowPadY + line1 + kLineGap;
    g.caption = QRectF(rx + rightWidth - s.caption.width(), y2 + std::floor((line2 - s.caption.height()) / 2), s.caption.width(),
                       s.caption.height());
    if (!s.rate.isEmpty())
        g.rate = QRectF(rx + rightWidth - s.caption.width() - 6 - s.rate.width(), y2 + std::floor((line2 - s.rate.height()) / 2),
                        s.rate.width(), s.rate.height());
    const qreal rightBottom = kRowPadY + line1 + kLineGap + line2;
    g.height = std::max(leftBottom, rightBottom) + kRowPadY;
    return g;
}

// One line of text in its box, centred on the box's height, drawn at its baseline: no text
// layout per piece.
void drawRowText(QPainter& p, const QRectF& box, const QFont& font, const QColor& color, const QString& text)
{
    if (box.width() <= 0)
        return;
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(box.left(), box.top() + (box.height() - fm.height()) / 2 + fm.ascent()), text);
}

void paintTradeRow(QPainter& p, const QRectF& box, const TradeRowLook& look, const TradeRowGeometry& g, const TradeRowFonts& f)
{
    const ThemeTokens& t = ThemeTokens::current();
    p.save();
    p.translate(box.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    auto text = [&p](const QRectF& r, const QFont& font, const QColor& color, const QString& s) { drawRowText(p, r, font, color, s); };

    p.save();
    if (g.leftClip > 0)
        p.setClipRect(QRectF(0, 0, g.leftClip, g.height), Qt::IntersectClip);
    // The kind badge: the label in bold on a tint of its colour, inside a border of it.
    if (g.badge.width() > 0) {
        p.setPen(QPen(withOpacity(look.kindColor, 0.30), 1));
        p.setBrush(withOpacity(look.kindColor, 0.12));
        p.drawRoundedRect(g.badgeBox.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const qreal indent = f.badgeIndent / 2;
        text(g.badgeBox.adjusted(7 + indent, 2, -7 - indent, -2), f.badge, look.kindColor, look.badge);
    }
    text(g.created, f.created, t.text, look.created);
    // The "理由" chip.
    if (look.reason && g.chip.width() > 0) {
        const QRectF& chip = g.chipBox;
        const QColor c = t.primary;
        p.setPen(QPen(withOpacity(c, 0.35), 1));
        p.setBrush(withOpacity(c, 0.10));
        p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        paintMaterialIcon(p, QRectF(chip.left() + 6, chip.top() + (chip.height() - 10) / 2.0, 10, 10), "info_outline", c);
        text(QRectF(chip.left() + 19, chip.top(), chip.width() - 19, chip.height()), f.chip, c, f.chipLabel);
    }
    text(g.quantity, f.quantity, t.textMuted, look.quantity);
    if (g.rule.width() > 0)
        p.fillRect(g.rule, t.border);
    text(g.hold, look.cleared ? f.holdCleared : f.hold, look.holdColor, look.hold);
    p.restore();

    text(g.price, f.price, t.text, look.price);
    text(g.amount, look.buy ? f.amountBuy : f.amount, look.amountColor, look.amount);
    if (!look.rate.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(look.amountColor, 0.12));
        p.drawRoundedRect(g.rate, 3, 3);
        const qreal indent = f.rateIndent / 2;
        text(g.rate.adjusted(4 + indent, 0, -4 - indent, 0), f.rate, look.amountColor, look.rate);
    }
    text(g.caption, f.caption, t.textMuted, look.caption);

    // A thin border under every row (a fill: a stroked line costs far more).
    p.fillRect(QRectF(0, box.height() - 1, box.width(), 1), t.border);
    p.restore();
}

} // namespace

// A row as it is painted, kept while it is near the screen.
struct PlacedTradeRow {
    TradeRowLook look;
    TradeRowGeometry geometry;
};

// --- The rows' view ----------------------------------------------------------------------------

class TradeListView : public QAbstractScrollArea {
public:
    TradeListView(BacktestTradeList* owner, BacktestTradeModel* model, BacktestLayout layout)
        : QAbstractScrollArea(owner), m_owner(owner), m_model(model), m_layout(layout)
    {
        setObjectName(QStringLiteral("tradeListScroll"));
        viewport()->setObjectName(QStringLiteral("tradeListBody"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        viewport()->setMouseTracking(true);
        if (layout == BacktestLayout::Workbench)
            m_tip = TradeReasonToolTip::installForAreas(viewport());
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            pointerAt(viewport()->mapFromGlobal(QCursor::pos()));
            viewport()->update();
        });
    }

    TradeReasonToolTip* tip() const { return m_tip; }
    int painted() const { return m_painted; }
    int rows() const { return m_model->rowCount(); }

    // The model holds a new list (or the looks changed): the editor's widest rows and the rows'
    // places are read again.
    void reset()
    {
        m_fonts = TradeRowFonts::current();
        m_kinds.clear();
        m_widest = m_layout == BacktestLayout::Editor ? widestLooks(m_model->trades(), m_model->code()) : QList<TradeRowLook>{};
        m_placedWidth = -1;
        relayout();
    }

    // The rows' tops at the current width. Rows of every kind are mostly as high as each other
    // (the editor's may break their lines otherwise): then a row's top is its number times that
    // height, and only otherwise are the rows' kinds read, once.
    void relayout()
    {
        const qreal width = viewport()->width();
        if (width == m_placedWidth)
            return;
        m_placedWidth = width;
        m_placed.clear();
        m_breaks = m_layout == BacktestLayout::Editor ? tradeRowBreaks(m_widest, m_fonts, width) : TradeRowBreaks{};
        for (int kind = 0; kind < 4; ++kind)
            m_kindHeights[std::size_t(kind)] =
                int(std::ceil(placeTradeRow(sampleLook(kind), m_fonts, width, m_layout, m_breaks, TradeRowMeasure::Height).height));
        const bool uniform = std::all_of(m_kindHeights.begin(), m_kindHeights.end(), [this](int h) { return h == m_kindHeights[0]; });
        m_uniformHeight = uniform ? m_kindHeights[0] : 0;
        m_tops.clear();
        if (!uniform) {
            const QList<BacktestTrade>& trades = m_model->trades();
            if (m_kinds.size() != std::size_t(trades.size())) {
                m_kinds.resize(std::size_t(trades.size()));
                for (qsizetype i = 0; i < trades.size(); ++i)
                    m_kinds[std::size_t(i)] = kindOf(trades[i]);
            }
            m_tops.resize(m_kinds.size() + 1);
            qint64 y = 0;
            for (std::size_t i = 0; i < m_kinds.size(); ++i) {
                m_tops[i] = y;
                y += m_kindHeights[m_kinds[i]];
            }
            m_tops[m_kinds.size()] = y;
        }
        updateScrollRange();
        viewport()->update();
    }

    qint64 rowTop(int row) const { return m_uniformHeight > 0 ? qint64(row) * m_uniformHeight : m_tops[std::size_t(row)]; }
    int rowHeight(int row) const { return m_uniformHeight > 0 ? m_uniformHeight : m_kindHeights[m_kinds[std::size_t(row)]]; }

    void updateScrollRange()
    {
        const qint64 content = rows() > 0 ? rowTop(rows() - 1) + rowHeight(rows() - 1) : 0;
        const qint64 max = std::max<qint64>(0, content - viewport()->height());
        verticalScrollBar()->setRange(0, int(std::min<qint64>(max, std::numeric_limits<int>::max())));
        verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
        verticalScrollBar()->setSingleStep(20);
    }

    qint64 offset() const { return verticalScrollBar()->value(); }

    int rowAt(const QPointF& pos) const
    {
        if (rows() == 0 || pos.x() < 0 || pos.x() >= viewport()->width() || pos.y() < 0)
            return -1;
        const qint64 y = qint64(std::floor(pos.y())) + offset();
        qint64 row = 0;
        if (m_uniformHeight > 0) {
            row = y / m_uniformHeight;
        } else {
            const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
            row = qint64(it - m_tops.begin()) - 1;
        }
        return row >= 0 && row < rows() ? int(row) : -1;
    }

    QRect rowRect(int row) const
    {
        if (row < 0 || row >= rows())
            return {};
        return QRect(0, int(rowTop(row) - offset()), viewport()->width(), rowHeight(row));
    }

    // A row's look and places, made when it first comes near the screen.
    const PlacedTradeRow& placed(int row) const
    {
        if (const PlacedTradeRow* kept = m_placed.object(row))
            return *kept;
        auto* made = new PlacedTradeRow;
        made->look = TradeRowLook::of(m_model->trade(row), m_model->code());
        made->geometry = placeTradeRow(made->look, m_fonts, m_placedWidth, m_layout, m_breaks);
        m_placed.insert(row, made);
        return *made;
    }

    TradeRowLook look(int row) const { return placed(row).look; }

    std::optional<QRect> chipRect(int row) const
    {
        if (row < 0 || row >= rows())
            return std::nullopt;
        const PlacedTradeRow& r = placed(row);
        if (!r.look.reason)
            return std::nullopt;
        const QRectF chip = r.geometry.chip;
        if (chip.width() <= 0)
            return std::nullopt;
        return chip.translated(rowRect(row).topLeft()).toAlignedRect();
    }

    void scrollToRow(int row)
    {
        const QRect r = rowRect(row);
        if (r.isNull())
            return;
        if (r.top() < 0)
            verticalScrollBar()->setValue(int(offset() + r.top()));
        else if (r.bottom() >= viewport()->height())
            verticalScrollBar()->setValue(int(offset() + r.bottom() + 1 - viewport()->height()));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        relayout();
        updateScrollRange();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        m_painted = 0;
        const int first = rowAt(QPointF(0, 0));
        if (first < 0)
            return;
        const int height = viewport()->height();
        for (int row = first; row < rows(); ++row) {
            const QRect box = rowRect(row);
            if (box.top() >= height)
                break;
            const PlacedTradeRow& r = placed(row);
            paintTradeRow(p, box, r.look, r.geometry, m_fonts);
            ++m_painted;
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        m_pressed = rowAt(event->position());
        m_pressedChip = m_layout == BacktestLayout::Editor && onChip(m_pressed, event->position().toPoint());
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int pressed = m_pressed;
        const bool chip = m_pressedChip;
        m_pressed = -1;
        m_pressedChip = false;
        event->accept();
        if (event->button() != Qt::LeftButton || pressed < 0 || rowAt(event->position()) != pressed)
            return;
        // In the editor the chip is a button of its own; in the workbench it is part of the row.
        if (chip) {
            if (onChip(pressed, event->position().toPoint()))
                m_owner->showTradeReasonSheet(m_model->trade(pressed));
            return;
        }
        m_owner->focusTradeOnKline(m_model->trade(pressed));
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        pointerAt(event->position().toPoint());
        QAbstractScrollArea::mouseMoveEvent(event);
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::Leave)
            viewport()->unsetCursor();
        return QAbstractScrollArea::viewportEvent(event);
    }

private:
    static quint8 kindOf(const BacktestTrade& trade)
    {
        return quint8((trade.type == QLatin1String("B") ? 1 : 0) | (tradeHasReason(trade) ? 2 : 0));
    }

    // A row of each kind, for its height (heights follow the fonts, not the texts).
    static TradeRowLook sampleLook(int kind)
    {
        BacktestTrade t;
        t.type = kind & 1 ? QStringLiteral("B") : QStringLiteral("S");
        t.quantity = 100;
        t.hold = 100;
        t.price = 1;
        t.created = QStringLiteral("2024-01-02");
        if (kind & 2)
            t.conditions.append(TradeConditionValue{});
        if (!(kind & 1) && !(kind & 2))
            t.type = QStringLiteral("X");
        TradeRowLook l = TradeRowLook::of(t, QString());
        l.reason = kind & 2;
        return l;
    }

    // Rows with the longest texts of the list, a buy and a sale: where the editor's rows break
    // is decided from them, for all rows alike. The widest numbers are those of the largest
    // magnitudes (with a minus sign when any is negative), over buys and sales together: one
    // pass over the trades' own fields, none of their texts but the first ones' kinds.
    static QList<TradeRowLook> widestLooks(const QList<BacktestTrade>& trades, const QString& code)
    {
        if (trades.isEmpty())
            return {};
        auto widest = [](double a, double b) { return std::fabs(b) > std::fabs(a) || (std::fabs(b) == std::fabs(a) && b < a) ? b : a; };
        BacktestTrade w;
        qsizetype createdLength = -1;
        bool anyReason = false;
        double rate = 0;
        for (const BacktestTrade& t : trades) {
            w.quantity = std::abs(t.quantity) > std::abs(w.quantity) ? t.quantity : w.quantity;
            w.hold = std::abs(t.hold) > std::abs(w.hold) ? t.hold : w.hold;
            w.price = widest(w.price, t.price);
            w.profit = widest(w.profit, t.profit);
            if (t.created.size() > createdLength) {
                createdLength = t.created.size();
                w.created = t.created;
            }
            anyReason = anyReason || tradeHasReason(t);
            if (t.avgPrice > 0 && t.quantity > 0)
                rate = widest(rate, t.profit / (t.avgPrice * double(t.quantity)) * 100);
        }
        BacktestTrade buy = w, sale = w;
        buy.type = QStringLiteral("B");
        sale.type = QStringLiteral("S");
        // The buy's total from the widest price and quantity is at least as wide as any row's.
        TradeRowLook b = TradeRowLook::of(buy, code);
        b.reason = anyReason;
        TradeRowLook s = TradeRowLook::of(sale, code);
        s.reason = anyReason;
        s.rate = tradeRowTexts([&] {
                     BacktestTrade r = sale;
                     r.avgPrice = 1;
                     r.quantity = 1;
                     r.profit = rate / 100;
                     return r;
                 }(), code)
                     .rate;
        return {b, s};
    }

    bool onChip(int row, const QPoint& pos) const
    {
        const std::optional<QRect> chip = chipRect(row);
        return chip && chip->contains(pos);
    }

    void pointerAt(const QPoint& pos)
    {
        const int row = viewport()->rect().contains(pos) ? rowAt(pos) : -1;
        if (row >= 0)
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
        if (!m_tip)
            return;
        const std::optional<QRect> chip = chipRect(row);
        if (!chip || !chip->contains(pos)) {
            m_tip->pointAt(std::nullopt, {});
            return;
        }
        const BacktestTrade trade = m_model->trade(row);
        m_tip->pointAt(chip, [trade] { return tradeReasonText(trade, true); });
    }

    BacktestTradeList* m_owner;
    BacktestTradeModel* m_model;
    BacktestLayout m_layout;
    TradeReasonToolTip* m_tip = nullptr;
    std::vector<quint8> m_kinds; // read only when kinds differ in height
    std::vector<qint64> m_tops;
    std::array<int, 4> m_kindHeights{};
    int m_uniformHeight = 0; // the height of every row; 0 when kinds differ
    QList<TradeRowLook> m_widest;
    TradeRowFonts m_fonts;
    TradeRowBreaks m_breaks;
    // Rows near the screen; a screenful is a few dozen at most.
    mutable QCache<int, PlacedTradeRow> m_placed{400};
    qreal m_placedWidth = -1;
    int m_pressed = -1;
    bool m_pressedChip = false;
    int m_painted = 0;
};

// --- List -----------------------------------------------------------------------------------------

BacktestTradeList::BacktestTradeList(BacktestViewState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_model(new BacktestTradeModel(this))
{
    setObjectName(QStringLiteral("backtestTradeList"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (state.layout() == BacktestLayout::Workbench) {
        m_headerBar = new QWidget(this);
        m_headerBar->setObjectName(QStringLiteral("tradeSectionHeader"));
        m_headerBar->setFixedHeight(40);
        auto* row = new QHBoxLayout(m_headerBar);
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(8);
        m_headerIcon = new QLabel(m_headerBar);
        row->addWidget(m_headerIcon);
        m_header = plainLabel(m_headerBar, QStringLiteral("tradeSectionTitle"));
        row->addWidget(m_header, 1);
        col->addWidget(m_headerBar);
    }
    m_view = new TradeListView(this, m_model, state.layout());
    col->addWidget(m_view, 1);
    m_empty = plainLabel(this, QStringLiteral("tradeListEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    col->addWidget(m_empty, 1);

    connect(&state, &BacktestViewState::changed, this, [this] { sync(); });
    RefreshHub::instance().add(this, this);
    refresh();
}

BacktestTradeList::~BacktestTradeList() = default;

QList<BacktestTrade> BacktestTradeList::listedTrades() const
{
    const std::optional<QString>& code = m_state.selectedCode();
    if (!code)
        return {};
    const BacktestResult* result = findBacktestResult(m_state.results(), *code);
    return result ? result->data : QList<BacktestTrade>{};
}

int BacktestTradeList::rowCount() const { return m_model->rowCount(); }
const BacktestTrade& BacktestTradeList::tradeAt(int row) const { return m_model->trade(row); }
TradeRowLook BacktestTradeList::rowLook(int row) const { return m_view->look(row); }
QRect BacktestTradeList::rowRect(int row) const { return m_view->rowRect(row); }
std::optional<QRect> BacktestTradeList::reasonChipRect(int row) const { return m_view->chipRect(row); }
QAbstractScrollArea* BacktestTradeList::rowsView() const { return m_view; }
QWidget* BacktestTradeList::rowsViewport() const { return m_view->viewport(); }
void BacktestTradeList::scrollToRow(int row) { m_view->scrollToRow(row); }
int BacktestTradeList::paintedRowCount() const { return m_view->painted(); }
TradeReasonToolTip* BacktestTradeList::reasonToolTip() const { return m_view->tip(); }

void BacktestTradeList::sync()
{
    // Rows come from the view state; only a new choice or a new result builds them again.
    const std::optional<QString>& code = m_state.selectedCode();
    const BacktestResult* result = code ? findBacktestResult(m_state.results(), *code) : nullptr;
    const BacktestTrade* data = result ? result->data.constData() : nullptr;
    const qsizetype count = result ? result->data.size() : 0;
    if (m_built && code == m_builtCode && data == m_builtData && count == m_builtCount)
        return;
    m_built = true;
    m_builtCode = code;
    m_builtData = data;
    m_builtCount = count;
    rebuildRows();
}

void BacktestTradeList::rebuildRows()
{
    ++m_rowBuilds;
    m_model->setTrades(listedTrades(), m_state.selectedCode().value_or(QString()));
    m_view->reset();
    m_view->verticalScrollBar()->setValue(0);
    const bool any = m_model->rowCount() > 0;
    m_view->setVisible(any);
    m_empty->setVisible(!any);
    if (m_header)
        m_header->setText(localizeText(QStringLiteral("个股交易明细")) + QStringLiteral(" (") + QString::number(m_model->rowCount())
                          + QLatin1Char(' ') + localizeText(QStringLiteral("笔")) + QLatin1Char(')'));
}

void BacktestTradeList::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_empty->setFont(t.titleFont(13));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    m_empty->setText(localizeText(QStringLiteral("该回测期间内未触发交易")));
    if (m_headerBar) {
        m_headerBar->setStyleSheet(QStringLiteral("#tradeSectionHeader { border-bottom: 1px solid %1; }").arg(rgba(t.border)));
        m_headerBar->setAttribute(Qt::WA_StyledBackground);
        m_headerIcon->setPixmap(materialIcon("confirmation_number", t.textMuted).pixmap(16, 16));
        m_header->setFont(t.titleFont(14, 700));
        m_header->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    }
    // Texts, fonts and colours are read when rows are painted: a theme or script change lays
    // them out again.
    m_built = false;
    sync();
}

void BacktestTradeList::showTradeReasonSheet(const BacktestTrade& trade) { TradeReasonSheet::show(this, trade); }

void BacktestTradeList::focusTradeOnKline(const BacktestTrade& trade)
{
    if (m_state.layout() == BacktestLayout::Editor) {
        hapticSelectionClick();
        m_state.openKlineReview();
    }
    const CandleList& candles = m_state.reviewCandles();
    if (!candles || candles->empty())
        return;
    const CandlePtr candle = findTradeCandle(candles, trade.created);
    if (!candle) {
        showInfoToast(localizeText(QStringLiteral("在K线中未找到对应日期")));
        return;
    }
    m_state.focusReviewCandle(candle);
    QPointer<BacktestViewState> state(&m_state);
    runAfterNextFrame(this, [state] {
        if (state && state->isShown())
            state->endFocusPending();
    });
}

} // namespace tavo
