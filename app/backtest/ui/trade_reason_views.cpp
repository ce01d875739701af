/*
 * Shows the reason of a trade in two forms: a sheet opened by TradeReasonSheet::show, and a small
 * card that appears when the pointer rests on an anchor widget. Both format their text through
 * reasonHtml. The card hangs on a single-shot timer: Enter or pointAt starts it, its timeout runs
 * showNow, and leaving, hiding or pressing the anchor stops it and removes the card. In area mode
 * Enter starts nothing, so the owner has to report the area under the pointer through pointAt.
 */
#include "backtest/ui/trade_reason_views.h"

#include "backtest/trade_reasons.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/window_shape.h"
#include "widgets/ui/sheet_drag_handle.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {

// White, or dark slate in dark mode: the reason surfaces draw their own.
QColor reasonSurface(bool dark) { return dark ? QColor(0x1E, 0x29, 0x3B) : QColor(Qt::white); }

// Plain text with its leading blanks and line breaks kept, at a line height.
QString reasonHtml(const QString& text, int lineHeightPercent)
{
    // The text is escaped before the breaks go in, or the <br> tags would be escaped too. It is
    // also the last argument filled in, so a "%1" or "%2" inside a reason stays as it is.
    return QStringLiteral("<div style=\"line-height:%1%; white-space:pre-wrap;\">%2</div>")
        .arg(lineHeightPercent)
        .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

AdaptiveSheetParams sheetParams(bool dark)
{
    AdaptiveSheetParams p;
    p.maxWidth = 520;
    p.maxHeightFactor = 0.8;
    p.padding = QMarginsF(20, 8, 20, 24);
    p.dark = dark;
    return p;
}

BarrierOptions sheetBarrier()
{
    BarrierOptions o;
    o.label = QStringLiteral("TradeReasonSheet");
    o.transitionMs = 200;
    o.dismissible = true;
    return o;
}

} // namespace

TradeReasonSheet::TradeReasonSheet(QWidget* context, const BacktestTrade& trade, bool dark)
    : AdaptiveSheetDialog(context, new QWidget, sheetParams(dark), sheetBarrier()), m_trade(trade), m_dark(dark)
{
    setObjectName(QStringLiteral("TradeReasonSheet"));
    frame()->setDark(dark);
    // The empty widget given to the base constructor comes back as the frame's child and is filled
    // here.
    QWidget* content = frame()->child();
    content->setMinimumWidth(420);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_handle = new SheetDragHandle(withOpacity(ThemeTokens::current().textMuted, 0.35), 40, 4, 14, content);
    col->addWidget(m_handle);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("tradeReasonTitle"));
    m_title->setTextFormat(Qt::PlainText);
    col->addWidget(m_title);
    m_box = new QWidget(content);
    m_box->setObjectName(QStringLiteral("tradeReasonBox"));
    // Lets a plain QWidget draw the background and border that refresh sets through its style
    // sheet.
    m_box->setAttribute(Qt::WA_StyledBackground);
    auto* boxCol = new QVBoxLayout(m_box);
    boxCol->setContentsMargins(14, 12, 14, 12);
    m_text = new QLabel(m_box);
    m_text->setObjectName(QStringLiteral("tradeReasonText"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxCol->addWidget(m_text);
    col->addWidget(m_box);
    col->addStretch(1);
    refresh();
}

TradeReasonSheet* TradeReasonSheet::show(QWidget* context, const BacktestTrade& trade)
{
    hapticLightImpact();
    auto* sheet = new TradeReasonSheet(context, trade, ThemeTokens::current().dark);
    sheet->present();
    return sheet;
}

QString TradeReasonSheet::titleText() const
{
    // Any type other than "B" gets the sell title.
    return localizeText(m_trade.type == QLatin1String("B") ? QStringLiteral("买入理由详情") : QStringLiteral("卖出理由详情"));
}

QString TradeReasonSheet::reasonText() const { return tradeReasonText(m_trade, false); }

// Title and reason are fetched again along with fonts and colours, so a change of language reaches
// an open sheet as well as a change of theme.
void TradeReasonSheet::refresh()
{
    AdaptiveSheetDialog::refresh();
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(16, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(titleText());
    // The rule is bound to the object name, so the border and background do not spread to the
    // label inside the box.
    m_box->setStyleSheet(QStringLiteral("#tradeReasonBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(withOpacity(t.textMuted, 0.06).name(QColor::HexArgb), t.border.name(QColor::HexArgb)));
    m_text->setFont(t.titleFont(13));
    m_text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_text->setText(reasonHtml(reasonText(), 150));
}

// The tooltip is a QObject child of the anchor and is deleted with it, so the caller need not keep
// the pointer.
TradeReasonToolTip* TradeReasonToolTip::install(QWidget* anchor, Text text)
{
    return new TradeReasonToolTip(anchor, std::move(text), false);
}

TradeReasonToolTip* TradeReasonToolTip::installForAreas(QWidget* anchor)
{
    return new TradeReasonToolTip(anchor, {}, true);
}

void TradeReasonToolTip::pointAt(std::optional<QRect> area, Text text)
{
    // Repeated calls for the same area, as from mouse moves, neither restart the wait nor close an
    // open card. A new text for an unchanged area is ignored too.
    if (area == m_area)
        return;
    // Ends the old area's wait and card first; no area at all leaves it at that, with the text
    // cleared.
    hide();
    m_area = area;
    m_text = area ? std::move(text) : Text();
    if (m_area)
        m_timer->start();
}

bool TradeReasonToolTip::isPending() const
{
    return m_timer->isActive();
}

TradeReasonToolTip::TradeReasonToolTip(QWidget* anchor, Text text, bool areas)
    : QObject(anchor), m_anchor(anchor), m_text(std::move(text)), m_areas(areas), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kWaitMs);
    connect(m_timer, &QTimer::timeout, this, &TradeReasonToolTip::showNow);
    anchor->installEventFilter(this);
}

bool TradeReasonToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor) {
        switch (event->type()) {
        case QEvent::Enter:
            if (!m_areas)
                m_timer->start();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            hide();
            // Forgetting the area makes a return to the same one count as new, so pointAt starts
            // the wait again.
            if (m_areas) {
                m_area.reset();
                m_text = {};
            }
            break;
        // The area is kept here, unlike on leaving: after a press the card stays away until the
        // pointer reaches another area or leaves and comes back.
        case QEvent::MouseButtonPress: hide(); break;
        default: break;
        }
    }
    // The filter just watches; the anchor still receives its events.
    return QObject::eventFilter(watched, event);
}

// Covers both stages, a wait still running and a card already shown, and does no harm when there
// is neither.
void TradeReasonToolTip::hide()
{
    m_timer->stop();
    if (m_card)
        m_card->deleteLater();
    m_card = nullptr;
}

void TradeReasonToolTip::showNow()
{
    m_timer->stop();
    // The anchor may have been hidden, or the area dropped, since the wait began.
    if (!m_anchor || !m_anchor->isVisible() || (m_areas && !m_area))
        return;
    // The text is asked for at the moment of showing, so it matches the current state; an empty
    // one shows no card.
    const QString text = m_text ? m_text() : QString();
    if (text.isEmpty())
        return;
    if (m_card)
        m_card->deleteLater();
    const ThemeTokens& t = ThemeTokens::current();
    auto* card = new QWidget(m_anchor->window(), Qt::ToolTip | Qt::FramelessWindowHint);
    card->setObjectName(QStringLiteral("tradeReasonToolTip"));
    // The shadow's margin is see-through where the display composites; else the card is cut to its box.
    prepareShapedWindow(card, roundedWindowShape(8, 8));
    card->setAttribute(Qt::WA_ShowWithoutActivating);
    card->setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* box = new QLabel(card);
    box->setObjectName(QStringLiteral("tradeReasonToolTipText"));
    box->setTextFormat(Qt::RichText);
    box->setMaximumWidth(360);
    box->setWordWrap(true);
    box->setFont(t.titleFont(11));
    box->setText(reasonHtml(text, 140));
    box->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 10px; }")
                           .arg(t.text.name(), reasonSurface(t.dark).name(), t.border.name(QColor::HexArgb)));
    auto* shadow = new QGraphicsDropShadowEffect(box);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, t.dark ? 90 : 40));
    box->setGraphicsEffect(shadow);
    outer->addWidget(box);
    card->adjustSize();
    // The area is in the anchor's coordinates; without one the card belongs to the whole anchor.
    const QRect under = m_area.value_or(m_anchor->rect());
    // QRect::bottom() is the last row inside the rectangle, hence + 1 to step past it and + 2 as a
    // gap: an area from y = 10 with height 20 ends at 29, and the card's window starts at 32.
    QPoint at = m_anchor->mapToGlobal(QPoint(under.left(), under.bottom() + 1 + 2));
    if (const QScreen* screen = m_anchor->screen()) {
        const QRect avail = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow; a card wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - card->width())));
        // Without enough room below, the card moves above the area with the same gap: an area top
        // at 700 and a card 60 high give y = 638.
        if (at.y() + card->height() > avail.bottom())
            at.setY(m_anchor->mapToGlobal(under.topLeft()).y() - card->height() - 2);
    }
    card->move(at);
    card->show();
    m_card = card;
}

} // namespace tavo
