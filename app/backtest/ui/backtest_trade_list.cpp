#include "backtest/ui/backtest_trade_list.h"

#include "backtest/trade_reasons.h"
#include "backtest/ui/trade_reason_views.h"
#include "base/toast.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kRowPadX = 12;
constexpr int kRowPadY = 10;
constexpr int kLineGap = 6;
const QColor kClearedColor(0xFF, 0xAB, 0x40);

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

// --- Reason chip ------------------------------------------------------------------------------------

TradeReasonChip::TradeReasonChip(BacktestLayout layout, QWidget* parent) : QWidget(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("tradeReasonChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (layout == BacktestLayout::Editor)
        setCursor(Qt::PointingHandCursor);
}

void TradeReasonChip::setToolTipSource(std::function<QString()> text)
{
    if (!m_toolTip)
        m_toolTip = TradeReasonToolTip::install(this, std::move(text));
}

QSize TradeReasonChip::sizeHint() const
{
    const QFontMetrics fm(ThemeTokens::current().titleFont(10, 600));
    return QSize(6 + 10 + 3 + fm.horizontalAdvance(localizeText(QStringLiteral("理由"))) + 6, std::max(18, fm.height() + 4));
}

void TradeReasonChip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = t.primary;
    p.setPen(QPen(withOpacity(c, 0.35), 1));
    p.setBrush(withOpacity(c, 0.10));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    paintMaterialIcon(p, QRectF(6, (height() - 10) / 2.0, 10, 10), "info_outline", c);
    p.setPen(c);
    p.setFont(t.titleFont(10, 600));
    p.drawText(QRectF(19, 0, width() - 19, height()), Qt::AlignVCenter | Qt::AlignLeft, localizeText(QStringLiteral("理由")));
}

void TradeReasonChip::mousePressEvent(QMouseEvent* event)
{
    // The workbench's chip is part of its row's tap.
    if (m_layout == BacktestLayout::Workbench) {
        event->ignore();
        return;
    }
    event->accept();
}

void TradeReasonChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_layout == BacktestLayout::Workbench) {
        event->ignore();
        return;
    }
    event->accept();
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// --- Row ------------------------------------------------------------------------------------------

BacktestTradeRow::BacktestTradeRow(const BacktestTrade& trade, const QString& code, BacktestLayout layout, QWidget* parent)
    : QWidget(parent), m_trade(trade), m_code(code), m_layout(layout)
{
    setObjectName(QStringLiteral("backtestTradeRow"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const ThemeTokens& t = ThemeTokens::current();
    const TradeKind kind = tradeKind(trade.type);
    const TradeRowTexts texts = tradeRowTexts(trade, code);
    const bool buy = trade.type == QLatin1String("B");

    m_badge = plainLabel(this, QStringLiteral("tradeKindBadge"));
    m_badge->setText(localizeText(kind.label));
    m_badge->setFont(t.titleFont(11, 700));
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 4px; padding: 1px 6px; }")
                               .arg(kind.color.name(), rgba(withOpacity(kind.color, 0.12)), rgba(withOpacity(kind.color, 0.30))));
    m_created = plainLabel(this, QStringLiteral("tradeCreated"));
    m_created->setText(trade.created);
    m_created->setFont(t.titleFont(12));
    m_created->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    if (tradeHasReason(trade)) {
        m_reasonChip = new TradeReasonChip(layout, this);
        if (layout == BacktestLayout::Editor)
            connect(m_reasonChip, &TradeReasonChip::tapped, this, &BacktestTradeRow::reasonRequested);
        else
            m_reasonChip->setToolTipSource([trade] { return tradeReasonText(trade, true); });
    }

    const QString muted = QStringLiteral("color: %1;").arg(t.textMuted.name());
    m_quantity = plainLabel(this, QStringLiteral("tradeQuantity"));
    m_quantity->setText(localizeText(QStringLiteral("交易")) + QStringLiteral(": ") + QString::number(trade.quantity)
                        + QLatin1Char(' ') + localizeText(QStringLiteral("股")));
    m_quantity->setFont(t.titleFont(11));
    m_quantity->setStyleSheet(muted);
    m_rule = new QWidget(this);
    m_rule->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rule->setFixedSize(12, 1);
    m_rule->setAutoFillBackground(true);
    m_rule->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(t.border)));
    m_rule->setAttribute(Qt::WA_StyledBackground);
    m_hold = plainLabel(this, QStringLiteral("tradeHold"));
    m_hold->setFont(trade.hold == 0 ? t.titleFont(11, 700) : t.titleFont(11));
    if (trade.hold == 0) {
        m_holdColor = kClearedColor;
        m_hold->setText(localizeText(QStringLiteral("持仓")) + QStringLiteral(": ") + localizeText(QStringLiteral("清仓")));
    } else {
        m_holdColor = t.textMuted;
        m_hold->setText(localizeText(QStringLiteral("持仓")) + QStringLiteral(": ") + QString::number(trade.hold) + QLatin1Char(' ')
                        + localizeText(QStringLiteral("股")));
    }
    m_hold->setStyleSheet(QStringLiteral("color: %1;").arg(m_holdColor.name()));

    m_price = plainLabel(this, QStringLiteral("tradePrice"));
    m_price->setText(texts.price);
    m_price->setFont(t.titleFont(12));
    m_price->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    m_amount = plainLabel(this, QStringLiteral("tradeAmount"));
    m_amount->setText(texts.amount);
    m_caption = plainLabel(this, QStringLiteral("tradeAmountCaption"));
    m_caption->setFont(t.titleFont(10));
    m_caption->setStyleSheet(muted);
    if (buy) {
        m_amountColor = t.textMuted;
        m_amount->setFont(t.titleFont(12, 700));
        m_caption->setText(localizeText(QStringLiteral("成交总额")));
    } else {
        m_amountColor = tradeMoneyColor(trade.profit);
        m_amount->setFont(t.titleFont(14, 800));
        m_rate = plainLabel(this, QStringLiteral("tradeRate"));
        m_rate->setText(texts.rate);
        m_rate->setFont(t.titleFont(10, 600));
        m_rate->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 3px; padding: 0px 4px; }")
                                  .arg(m_amountColor.name(), rgba(withOpacity(m_amountColor, 0.12))));
        m_caption->setText(localizeText(QStringLiteral("单笔盈亏")));
    }
    m_amount->setStyleSheet(QStringLiteral("color: %1;").arg(m_amountColor.name()));
}

QStringList BacktestTradeRow::texts() const
{
    return {m_badge->text(), m_created->text(), m_quantity->text(), m_hold->text(), m_price->text(), m_amount->text(),
            m_rate ? m_rate->text() : QString(), m_caption->text()};
}

QColor BacktestTradeRow::holdColor() const { return m_holdColor; }
QColor BacktestTradeRow::amountColor() const { return m_amountColor; }

int BacktestTradeRow::place(int width, bool apply) const
{
    auto hint = [](QWidget* w) { return w ? w->sizeHint() : QSize(); };
    const QSize price = hint(m_price), amount = hint(m_amount), rate = hint(m_rate), caption = hint(m_caption);
    const int rightWidth = std::max(price.width() + 8 + amount.width(), (m_rate ? rate.width() + 6 : 0) + caption.width());
    const int leftWidth = std::max(40, width - 2 * kRowPadX - rightWidth - 12);
    const bool wrap = m_layout == BacktestLayout::Editor;

    int y = kRowPadY;
    auto flow = [&](const QList<std::pair<QWidget*, int>>& pieces) {
        int x = 0;
        int lineHeight = 0;
        for (const auto& [w, gap] : pieces) {
            if (!w)
                continue;
            const QSize s = w->sizeHint();
            if (wrap && x > 0 && x + s.width() > leftWidth) {
                y += lineHeight + 4;
                x = 0;
                lineHeight = 0;
            }
            lineHeight = std::max(lineHeight, s.height());
            if (apply) {
                // Centred on the line once its height is known; a later piece may raise it.
                const int w0 = wrap ? s.width() : std::max(0, std::min(s.width(), leftWidth - x));
                w->setGeometry(kRowPadX + x, y, w0, s.height());
            }
            x += s.width() + gap;
        }
        y += lineHeight;
    };
    flow({{m_badge, 8}, {m_created, 8}, {m_reasonChip, 0}});
    y += kLineGap;
    flow({{m_quantity, 6}, {m_rule, 6}, {m_hold, 0}});
    const int leftBottom = y;

    const int rx = width - kRowPadX - rightWidth;
    const int line1 = std::max(price.height(), amount.height());
    const int line2 = std::max(rate.height(), caption.height());
    if (apply) {
        m_price->setGeometry(rx + rightWidth - amount.width() - 8 - price.width(), kRowPadY + (line1 - price.height()) / 2,
                             price.width(), price.height());
        m_amount->setGeometry(rx + rightWidth - amount.width(), kRowPadY, amount.width(), amount.height());
        const int y2 = kRowPadY + line1 + kLineGap;
        m_caption->setGeometry(rx + rightWidth - caption.width(), y2 + (line2 - caption.height()) / 2, caption.width(), caption.height());
        if (m_rate)
            m_rate->setGeometry(rx + rightWidth - caption.width() - 6 - rate.width(), y2 + (line2 - rate.height()) / 2,
                                rate.width(), rate.height());
        const QSize r = m_rule->size();
        m_rule->move(m_rule->x(), m_quantity->y() + m_quantity->height() / 2 - r.height() / 2);
    }
    const int rightBottom = kRowPadY + line1 + kLineGap + line2;
    return std::max(leftBottom, rightBottom) + kRowPadY;
}

int BacktestTradeRow::heightForWidth(int width) const { return place(width, false); }

QSize BacktestTradeRow::sizeHint() const
{
    const int w = std::max(width(), 360);
    return QSize(w, heightForWidth(w));
}

QSize BacktestTradeRow::minimumSizeHint() const { return QSize(200, heightForWidth(200)); }

void BacktestTradeRow::resizeEvent(QResizeEvent*) { place(width(), true); }

void BacktestTradeRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(ThemeTokens::current().border, 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void BacktestTradeRow::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void BacktestTradeRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap)
        Q_EMIT tapped();
}

// --- List -----------------------------------------------------------------------------------------

BacktestTradeList::BacktestTradeList(BacktestViewState& state, QWidget* parent) : QWidget(parent), m_state(state)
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
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("tradeListScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBody = new QWidget;
    m_listBody->setObjectName(QStringLiteral("tradeListBody"));
    m_listLayout = new QVBoxLayout(m_listBody);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listBody);
    col->addWidget(m_scroll, 1);
    m_empty = plainLabel(this, QStringLiteral("tradeListEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    col->addWidget(m_empty, 1);

    connect(&state, &BacktestViewState::changed, this, [this] { sync(); });
    RefreshHub::instance().add(this, this);
    refresh();
}

QList<BacktestTrade> BacktestTradeList::listedTrades() const
{
    const std::optional<QString>& code = m_state.selectedCode();
    if (!code)
        return {};
    const BacktestResult* result = findBacktestResult(m_state.results(), *code);
    return result ? result->data : QList<BacktestTrade>{};
}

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
    for (BacktestTradeRow* r : std::as_const(m_rows))
        delete r;
    m_rows.clear();
    const QList<BacktestTrade> trades = listedTrades();
    const QString code = m_state.selectedCode().value_or(QString());
    for (const BacktestTrade& trade : trades) {
        auto* row = new BacktestTradeRow(trade, code, m_state.layout(), m_listBody);
        connect(row, &BacktestTradeRow::tapped, this, [this, row] { focusTradeOnKline(row->trade()); });
        connect(row, &BacktestTradeRow::reasonRequested, this, [this, row] { showTradeReasonSheet(row->trade()); });
        m_listLayout->insertWidget(m_listLayout->count() - 1, row);
        m_rows << row;
    }
    m_scroll->setVisible(!m_rows.isEmpty());
    m_empty->setVisible(m_rows.isEmpty());
    if (m_header)
        m_header->setText(localizeText(QStringLiteral("个股交易明细")) + QStringLiteral(" (") + QString::number(m_rows.size())
                          + QLatin1Char(' ') + localizeText(QStringLiteral("笔")) + QLatin1Char(')'));
}

void BacktestTradeList::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_empty->setFont(t.titleFont(13));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    m_empty->setText(localizeText(QStringLiteral("该回测期间内未触发交易")));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listBody->setAutoFillBackground(false);
    if (m_headerBar) {
        m_headerBar->setStyleSheet(QStringLiteral("#tradeSectionHeader { border-bottom: 1px solid %1; }").arg(rgba(t.border)));
        m_headerBar->setAttribute(Qt::WA_StyledBackground);
        m_headerIcon->setPixmap(materialIcon("confirmation_number", t.textMuted).pixmap(16, 16));
        m_header->setFont(t.titleFont(14, 700));
        m_header->setStyleSheet(QStringLiteral("color: %1;").arg(t.text.name()));
    }
    // Texts and colours are read when rows are made: a theme or script change makes them again.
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
