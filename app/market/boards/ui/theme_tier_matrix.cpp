/*
 * Shows the tier ladder of one market theme as three columns of stocks, below a bar of theme chips
 * with a search field and a header of key figures. A chip click or a submitted search sets the
 * theme name, drops the old symbol and starts a request. The answer goes through applyAnswer(),
 * which stores the ladder and runs the sync functions that push it into the chips, header, columns
 * and stacked body. Items report hover, tap and menu through callbacks that the matrix wires when
 * it makes them, and hover and the K-line dialog share one highlighted code. Resize events of the
 * bar and the column area switch between wide and narrow layouts.
 */
#include "market/boards/ui/theme_tier_matrix.h"

#include "config/app_config_store.h"
#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/theme_tier_parts.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_context_menu.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "store/user_data.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/privacy_blur.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tavo {

namespace {

constexpr int kItemGap = 7;
constexpr int kColumnGap = 12;
constexpr int kColumnRadius = 12;
constexpr int kItemRadius = 8;

// Stands between the bar's label and the chips in the wide layout. The colour is read at each
// paint, so a theme change needs no more than a repaint.
class VerticalRule : public QWidget {
public:
    explicit VerticalRule(QWidget* parent) : QWidget(parent) { setFixedSize(1, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), borderColor(ThemeTokens::current().dark));
    }
};

// The bordered card the theme bar and the header sit on.
class MatrixPanelCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(borderColor(t.dark), 0.8));
        p.setBrush(t.dark ? withOpacity(QColor(0x4A, 0x55, 0x68), 0.35) : QColor(0xF8, 0xFA, 0xFC));
        // The pen is centred on the path, so an inset of half its 0.8 width keeps the whole border
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 10, 10);
    }
};

// Fields not set here, such as the radius, keep the defaults of TierPill::Look; a caller that
// needs another radius changes the returned look.
TierPill::Look pillLook(const QFont& font, const QColor& text, const QColor& fill, const QColor& border = QColor())
{
    TierPill::Look l;
    l.font = font;
    l.text = text;
    l.fill = fill;
    l.border = border;
    return l;
}

// The number is joined before localizing, so localizeText() gets the whole phrase: 1 gives 首板 and
// 3 gives 3连板. The item calls this only for counts above zero.
QString boardsText(int limitTimes)
{
    return localizeText(limitTimes == 1 ? QStringLiteral("首板") : QString::number(limitTimes) + QStringLiteral("连板"));
}

} // namespace

// --- Theme chip ------------------------------------------------------------------------------------

ThemeChoiceChip::ThemeChoiceChip(const QString& name, QWidget* parent) : QAbstractButton(parent)
{
    // The button's text stays the raw theme name; it is localized only when measured and painted.
    // syncChips() compares text() with the theme name, so a translated text here would break the
    // selection.
    setText(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(28);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // m_level is the blend between the resting look (0) and the selected look (1); paintEvent()
    // mixes every colour by it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_level = v.toReal();
        update();
    });
}

void ThemeChoiceChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_animation->stop();
    // A chip that is not on screen jumps straight to its end level. The first sync in the matrix's
    // constructor takes this path, so the initial theme shows as selected without an animation.
    if (!isVisible()) {
        m_level = selected ? 1 : 0;
        update();
        return;
    }
    // Starting from the current level lets a change of mind midway run back smoothly: deselected
    // at 0.4 on the way to 1, the chip fades from 0.4 to 0.
    m_animation->setStartValue(m_level);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

QSize ThemeChoiceChip::sizeHint() const
{
    const QFont f = ThemeTokens::current().bodyFont(11.5, 600);
    // Uses the same font and localized text as paintEvent(), plus 12 pixels on each side. A text
    // 46.5 wide is cut to 46 and gives a chip 70 wide.
    return QSize(int(QFontMetricsF(f).horizontalAdvance(localizeText(text()))) + 24, 28);
}

void ThemeChoiceChip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor restFill = t.dark ? QColor(255, 255, 255, 12) : QColor(0, 0, 0, 8);
    const QColor onFill = withOpacity(t.primary, t.dark ? 0.22 : 0.12);
    const QColor restBorder = withOpacity(borderColor(t.dark), 0.8);
    const QColor onBorder = withOpacity(t.primary, 0.6);
    const QColor restText = t.textMuted;
    const QColor onText = t.dark ? QColor(Qt::white) : t.primary;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Colours blend gradually, but the border width steps from 0.8 to 1.0 once the blend passes
    // the middle.
    p.setPen(QPen(mixColor(restBorder, onBorder, m_level), m_level > 0.5 ? 1.0 : 0.8));
    p.setBrush(mixColor(underMouse() && !m_selected ? restFill.darker(110) : restFill, onFill, m_level));
    // The radius is half the fixed height of 28, which makes the ends round; change the two
    // together.
    p.drawRoundedRect(box, 14, 14);
    p.setFont(t.bodyFont(11.5, 600));
    p.setPen(mixColor(restText, onText, m_level));
    p.drawText(rect(), Qt::AlignCenter, localizeText(text()));
}

// --- Search field ----------------------------------------------------------------------------------

ThemeSearchField::ThemeSearchField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("themeSearchField"));
    setFixedHeight(kHeight);
    setFrame(false);
    // The left margin clears the search icon, which paintEvent() draws from x = 9 to 25, and
    // leaves 3 pixels before the text.
    setTextMargins(28, 0, 8, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // No fill, border or padding of the app's fields: the field paints its own box.
    setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { background: transparent; border: none; padding: 0; }"));
}

void ThemeSearchField::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLineEdit::paintEvent() opens its own on the
        // same widget, since a widget takes one active painter at a time. The box goes first
        // because the base class draws the text and cursor over it.
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = hasFocus();
        const qreal w = focused ? 1.2 : 0.8;
        p.setPen(QPen(focused ? t.primary : borderColor(t.dark), w));
        p.setBrush(t.dark ? QColor(255, 255, 255, 10) : QColor(Qt::white));
        // The inset follows the pen width, 0.6 with focus and 0.4 without, so the thicker focus
        // border is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 8, 8);
        paintMaterialIcon(p, QRectF(9, (height() - 16) / 2.0, 16, 16), "search", t.textMuted);
    }
    QLineEdit::paintEvent(event);
}

void ThemeSearchField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The border's colour and width depend on the focus, so the whole field has to be repainted,
    // here and when the focus leaves.
    update();
}

void ThemeSearchField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

// --- Item ------------------------------------------------------------------------------------------

ThemeTierItem::ThemeTierItem(const ThemeTierStock& stock, QWidget* parent) : ThemeTierStockView(stock, parent)
{
    setObjectName(QStringLiteral("ThemeTierItem"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Fonts, colours and localized words are read once, here. An existing item therefore does not
    // follow a change of theme or language, which is why ThemeTierMatrix::refresh() discards the
    // items and has them made again.
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = t.dark;
    const QColor grey = boardSecondaryGrey(dark);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 8);
    col->setSpacing(5);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    ElidedLabel* name = tierNameLabel(stock, t.bodyFont(13, 700), this);
    first->addWidget(privacyBlur(name), 1);
    // m_first and m_second collect the labels of the two rows from left to right. Their length
    // varies, because the board badge, the turnover and the seal amount are added only when their
    // value is above zero; don't rely on fixed positions.
    m_first << name;
    QLabel* code = tierLabel(stock.bareCode(), t.monoFont(10), grey, this);
    first->addWidget(privacyBlur(code));
    m_first << code;
    if (stock.limitTimes > 0) {
        const QColor up = upColor(dark);
        auto* badge = new TierPill(boardsText(stock.limitTimes),
                                   pillLook(t.bodyFont(10, 700), up, withOpacity(up, dark ? 0.15 : 0.10)), this);
        first->addWidget(badge);
        m_first << badge;
    }
    const QColor change = tierChangeColor(dark, stock.pctChg);
    auto* chip = new TierPill(tierChangeText(stock.pctChg),
                              pillLook(t.monoFont(11, 700), change, withOpacity(change, dark ? 0.16 : 0.10)), this);
    first->addWidget(chip);
    m_first << chip;
    col->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    auto* strip = new TierStrip(8, this);
    const QFont small = t.bodyFont(11);
    // Adds one text to the strip and records it in m_second, so the record keeps the order shown.
    const auto add = [&](const QString& text, const QFont& font, const QColor& color) { m_second << strip->addText(text, font, color); };
    add(QStringLiteral("¥") + formatFixed(stock.price, 2), t.monoFont(11, 600), t.text);
    add(localizeText(QStringLiteral("额")) + QStringLiteral(": ") + formatTierAmount(stock.amount), small, grey);
    if (stock.turnoverRate > 0)
        add(localizeText(QStringLiteral("换")) + QStringLiteral(": ") + formatFixed(stock.turnoverRate, 1) + QStringLiteral("%"),
            small, grey);
    strip->row()->addStretch(1);
    second->addWidget(strip, 1);
    // The seal amount sits beside the strip rather than in it. The strip takes all the spare
    // width, which pushes this label to the right end of the row.
    if (stock.fdAmount > 0) {
        QLabel* seal = tierLabel(localizeText(QStringLiteral("封")) + QStringLiteral(": ") + formatTierAmount(stock.fdAmount),
                                 t.bodyFont(11, 600), withOpacity(upColor(dark), 0.9), this);
        second->addWidget(seal);
        m_second << seal;
    }
    col->addLayout(second);

    // Without a reason no box is made and m_reason keeps its initial value, so check it before
    // use.
    if (!stock.reason.isEmpty())
        m_reason = addTierReason(col, this, stock.reason, t.bodyFont(10), QMargins(6, 4, 6, 4), QStringLiteral("themeTierReason"));
}

void ThemeTierItem::setHighlighted(bool highlighted)
{
    // syncHighlight() calls this for all items at every change of highlight; the early return
    // limits repainting to the items whose state really changes.
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void ThemeTierItem::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra pixel at the bottom is room for the shadow, which is the same box moved down by
    // 1.5. In an item 60 high the box ends at 58 and the shadow at 59.5.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
    if (m_highlighted) {
        // A small shadow under the highlighted item.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, t.dark ? 60 : 18));
        p.drawRoundedRect(box.translated(0, 1.5), kItemRadius, kItemRadius);
        p.setBrush(t.dark ? QColor(0x1E, 0x24, 0x33) : QColor(0xF1, 0xF5, 0xFD));
        p.setPen(QPen(withOpacity(t.primary, 0.5), 1));
    } else {
        p.setBrush(t.dark ? QColor(0x16, 0x1B, 0x26) : QColor(0xF9, 0xFA, 0xFC));
        p.setPen(QPen(withOpacity(borderColor(t.dark), 0.5), 0.6));
    }
    p.drawRoundedRect(box, kItemRadius, kItemRadius);
}

void ThemeTierItem::enterEvent(QEnterEvent* event)
{
    // Passes the bare code, which is what the matrix compares, so the same stock lights up in
    // another column too. leaveEvent() passes no value, which clears the highlight.
    if (onHover)
        onHover(m_stock.bareCode());
    QWidget::enterEvent(event);
}

void ThemeTierItem::leaveEvent(QEvent* event)
{
    if (onHover)
        onHover(std::nullopt);
    QWidget::leaveEvent(event);
}

void ThemeTierItem::mousePressEvent(QMouseEvent* event)
{
    // Any other button resets the flag, so a right press during a left press cancels the tap.
    // Accepting the event keeps the press from going on to the parent widget.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ThemeTierItem::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap is a left press and a left release that both happen on the item; dragging off before
    // letting go cancels it.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    // The callback runs last, after the flag is cleared, so the handler reads nothing of the item
    // once it returns.
    if (tap && onTap)
        onTap();
}

void ThemeTierItem::contextMenuEvent(QContextMenuEvent* event)
{
    if (onMenu)
        onMenu(event->globalPos());
    // Accepted even without a callback, so the request doesn't travel up to the parents.
    event->accept();
}

// --- Column ----------------------------------------------------------------------------------------

ThemeTierColumn::ThemeTierColumn(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("ThemeTierColumn"));
    const ThemeTokens& t = ThemeTokens::current();
    auto* col = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the border that paintEvent() draws.
    col->setContentsMargins(1, 1, 1, 1);
    col->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("themeTierColumnHeader"));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(6);
    const MaterialIconName icon = kind == Kind::Leading ? MaterialIconName("military_tech")
                                  : kind == Kind::Following ? MaterialIconName("bolt")
                                                            : MaterialIconName("account_balance");
    row->addWidget(new TierIcon(icon, accent(), 18, m_header), 0, Qt::AlignVCenter);
    m_title = new ElidedLabel(2, m_header);
    m_title->setTextFont(t.bodyFont(13, 700));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_title, 1);
    m_count = new TierPill(QStringLiteral("0"), pillLook(t.monoFont(11, 700), accent(), withOpacity(accent(), 0.15)), m_header);
    // pillLook() has no parameter for the radius, so the look is copied, changed and handed back.
    m_count->setLook([&] {
        TierPill::Look l = m_count->look();
        l.radius = 9;
        return l;
    }());
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    m_subtitle = new ElidedLabel(2, m_header);
    m_subtitle->setTextFont(t.bodyFont(10.5));
    m_subtitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_subtitle, 1);
    col->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(10, 10, 10, 10);
    m_listLayout->setSpacing(kItemGap);
    // The stretch stays last in the layout: setStocks() inserts the items in front of it, and it
    // takes up the free height so that a short list stays packed at the top.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // setWidget turns it on
    col->addWidget(m_scroll, 1);
    // The message and the scroll area both have stretch 1 and take turns in the same space;
    // setStocks() shows exactly one of them.
    m_empty = tierLabel(QString(), t.bodyFont(12), QColor(), this);
    m_empty->setAlignment(Qt::AlignCenter);
    col->addWidget(m_empty, 1);
    m_empty->hide();
    restyle();
}

void ThemeTierColumn::restyle()
{
    // Covers the parts that outlive a change of stocks. The icon and the count pill need no new
    // colour, because accent() depends on the column's kind alone.
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setColor(t.text);
    m_subtitle->setColor(boardSecondaryGrey(t.dark));
    setTierLabelColor(m_empty, boardSecondaryGrey(t.dark));
    m_empty->setText(localizeText(QStringLiteral("当前题材暂无该梯队标的")));
    update();
}

QColor ThemeTierColumn::accent() const
{
    switch (m_kind) {
    case Kind::Leading: return QColor(0xE5, 0x39, 0x35);
    case Kind::Following: return QColor(0x1E, 0x88, 0xE5);
    // Volume leaves the switch for the shared return below, so a value outside the three kinds
    // would still get a colour.
    case Kind::Volume: break;
    }
    return QColor(0xFB, 0x8C, 0x00);
}

void ThemeTierColumn::setHeader(const QString& title, const QString& subtitle, int count)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_count->setText(QString::number(count));
}

void ThemeTierColumn::setHeaderVisible(bool visible)
{
    m_header->setVisible(visible);
}

bool ThemeTierColumn::isHeaderVisible() const
{
    // isHidden() tells whether the header itself was hidden. isVisible() would also be false while
    // the column or the window is not shown, which would give a wrong answer for a column behind
    // another tab.
    return !m_header->isHidden();
}

QString ThemeTierColumn::title() const
{
    return m_title->text();
}

QString ThemeTierColumn::subtitle() const
{
    return m_subtitle->text();
}

QString ThemeTierColumn::countText() const
{
    return m_count->text();
}

void ThemeTierColumn::setStocks(const QList<ThemeTierStock>& stocks, const std::function<void(ThemeTierItem*)>& wire)
{
    // The items are deleted at once rather than later, and a deleted widget leaves its layout by
    // itself, so the insertion below starts again at index 0 with only the stretch left. Don't
    // call this from within an item's own event handler, since it would destroy the item that is
    // still running.
    for (ThemeTierItem* item : std::as_const(m_items))
        delete item;
    m_items.clear();
    int at = 0;
    for (const ThemeTierStock& s : stocks) {
        auto* item = new ThemeTierItem(s, m_list);
        // The callbacks are set before the item enters the layout. An empty function is allowed
        // and leaves the item without reactions.
        if (wire)
            wire(item);
        m_listLayout->insertWidget(at++, item);
        m_items << item;
    }
    m_scroll->setVisible(!stocks.isEmpty());
    m_empty->setVisible(stocks.isEmpty());
}

void ThemeTierColumn::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(box, kColumnRadius, kColumnRadius);
    p.fillPath(card, t.dark ? withOpacity(QColor(0x4A, 0x55, 0x68), 0.6) : QColor(Qt::white));
    if (!m_header->isHidden()) {
        p.save();
        // The header tint is a plain rectangle; without the clip it would stick out of the card's
        // rounded upper corners.
        p.setClipPath(card);
        const QRect h = m_header->geometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A header at y = 1
        // with height 36 has bottom() 36, so the tint ends at 37, and the 0.8 line below starts at
        // 36.2 and ends at 37 as well.
        p.fillRect(QRectF(0, 0, width(), h.bottom() + 1), withOpacity(accent(), t.dark ? 0.08 : 0.04));
        p.fillRect(QRectF(0, h.bottom() + 0.2, width(), 0.8), borderColor(t.dark));
        p.restore();
    }
    // The border is drawn after the header tint so that the tint doesn't cover it.
    p.setPen(QPen(borderColor(t.dark), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
}

// --- Matrix ----------------------------------------------------------------------------------------

const QStringList& ThemeTierMatrix::defaultHotThemes()
{
    // Built on the first call and kept for the program's run, so the returned reference stays
    // valid. The names serve both as chip labels and as the theme name a click asks for.
    static const QStringList names = {QStringLiteral("低空经济"), QStringLiteral("半导体"),   QStringLiteral("人工智能"),
                                      QStringLiteral("固态电池"), QStringLiteral("华为概念"), QStringLiteral("新能源车"),
                                      QStringLiteral("算力租赁"), QStringLiteral("机器人"),   QStringLiteral("军工装备"),
                                      QStringLiteral("消费电子")};
    return names;
}

ThemeTierMatrix::ThemeTierMatrix(QString symbol, QString name, std::optional<QString> date, std::optional<QStringList> choices,
                                 QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_name(std::move(name)), m_date(std::move(date)), m_choices(std::move(choices))
{
    setObjectName(QStringLiteral("ThemeTierMatrix"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // The builders assign the widgets that syncAll() uses without checking them, so all of them
    // have to run before it. The order of the calls also sets the order from top to bottom.
    buildThemeBar();
    col->addWidget(m_bar);
    buildHeader();
    col->addWidget(m_header);
    m_stack = new QStackedWidget(this);
    m_spinnerBox = new QWidget(m_stack);
    auto* spinnerCol = new QVBoxLayout(m_spinnerBox);
    m_spinner = new ProgressSpinner(28, m_spinnerBox);
    spinnerCol->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerBox);
    buildColumns();
    m_stack->addWidget(m_columnsArea);
    buildEmptyView();
    m_stack->addWidget(m_emptyView);
    col->addWidget(m_stack, 1);
    col->addWidget(new DisclaimerBanner(this));

    // Setting the text starts no request, because only returnPressed is connected to the search.
    m_search->setText(m_name);
    // Remembered so that onRevisionChanged() can tell a change of user from other changes of the
    // user data.
    m_user = signedInUserId();
    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { onRevisionChanged(); });
    connect(&AppConfigStore::instance().revision(), &ChangeNotifier::changed, this, [this] { onRevisionChanged(); });
    RefreshHub::instance().add(this, this);
    syncAll();
    // Comes last because an answer runs applyAnswer(), which touches the widgets built above.
    fetchTierLadder(false);
}

ThemeTierMatrix::~ThemeTierMatrix() = default;

QStringList ThemeTierMatrix::themeChoices() const
{
    // A missing list and an empty one both fall back to the default themes, so the bar has chips
    // in either case.
    return m_choices && !m_choices->isEmpty() ? *m_choices : defaultHotThemes();
}

void ThemeTierMatrix::buildThemeBar()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_bar = new MatrixPanelCard(this);
    m_bar->setObjectName(QStringLiteral("themeBar"));
    // eventFilter() watches the bar's width through this and calls placeThemeBar() when the width
    // crosses the limit.
    m_bar->installEventFilter(this);
    m_barGrid = new QGridLayout(m_bar);
    m_barGrid->setContentsMargins(12, 8, 12, 8);
    m_barGrid->setHorizontalSpacing(8);
    m_barGrid->setVerticalSpacing(8);
    m_barIcon = new TierIcon("layers", t.primary, 18, m_bar);
    m_barLabel = tierLabel(localizeText(QStringLiteral("主线题材")), t.bodyFont(12.5, 700), t.text, m_bar);
    m_barDivider = new VerticalRule(m_bar);
    m_chipStrip = new TierStrip(8, m_bar);
    m_chipStrip->setObjectName(QStringLiteral("themeChips"));
    for (const QString& name : themeChoices()) {
        auto* chip = new ThemeChoiceChip(name, m_chipStrip->widget());
        // The name is copied into the lambda, as the loop's reference doesn't outlive the loop.
        connect(chip, &QAbstractButton::clicked, this, [this, name] { selectTheme(name); });
        m_chipStrip->row()->addWidget(chip);
        m_chips << chip;
    }
    m_chipStrip->row()->addStretch(1);
    m_search = new ThemeSearchField(m_bar);
    m_search->setPlaceholderText(localizeText(QStringLiteral("搜索题材或概念...")));
    connect(m_search, &QLineEdit::returnPressed, this, [this] { submitSearch(); });
    // Starts in the wide form and sets m_barWide to match; the first resize event changes it if
    // the bar turns out narrower.
    placeThemeBar(true);
}

void ThemeTierMatrix::placeThemeBar(bool wide)
{
    m_barWide = wide;
    // The widgets are moved rather than made again, so the typed search text and the chips' state
    // survive a switch. On the first call none is in the grid yet, and removeWidget() then has
    // nothing to do.
    for (QWidget* w : {static_cast<QWidget*>(m_barIcon), static_cast<QWidget*>(m_barLabel), m_barDivider, static_cast<QWidget*>(m_chipStrip),
                       static_cast<QWidget*>(m_search)})
        m_barGrid->removeWidget(w);
    // Stretch belongs to the grid's columns and not to the widgets. The wide form stretches column
    // 3 and the narrow one column 2, so the value left by the other form must be cleared first.
    for (int c = 0; c < 5; ++c)
        m_barGrid->setColumnStretch(c, 0);
    m_barGrid->addWidget(m_barIcon, 0, 0, Qt::AlignVCenter);
    m_barGrid->addWidget(m_barLabel, 0, 1, Qt::AlignVCenter);
    if (wide) {
        m_barGrid->addWidget(m_barDivider, 0, 2, Qt::AlignVCenter);
        m_barGrid->addWidget(m_chipStrip, 0, 3);
        m_barGrid->addWidget(m_search, 0, 4);
        m_barGrid->setColumnStretch(3, 1);
        m_search->setFixedWidth(kSearchWidth);
        m_barDivider->show();
    } else {
        // In the narrow form the search field spans columns 2 to 4 beside the label, and the chips
        // get a second row across all five.
        m_barGrid->addWidget(m_search, 0, 2, 1, 3);
        m_barGrid->addWidget(m_chipStrip, 1, 0, 1, 5);
        m_barGrid->setColumnStretch(2, 1);
        // Undoes setFixedWidth() of the wide form, which pins both the minimum and the maximum;
        // otherwise the field couldn't fill its columns.
        m_search->setMinimumWidth(0);
        m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        // In this form the divider is in no layout, so if it were not hidden it would stay at its
        // old place over other widgets.
        m_barDivider->hide();
    }
}

void ThemeTierMatrix::buildHeader()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_header = new MatrixPanelCard(this);
    m_header->setObjectName(QStringLiteral("themeTierHeader"));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 8, 10, 8);
    row->setSpacing(10);
    m_headerStrip = new TierStrip(14, m_header);
    m_headerName = tierLabel(QString(), t.bodyFont(14, 700), t.text, m_headerStrip->widget());
    m_headerStrip->row()->addWidget(m_headerName);
    m_headerSymbol = new TierPill(QString(), pillLook(t.monoFont(10.5), t.textMuted, withOpacity(t.textMuted, 0.12)),
                                  m_headerStrip->widget());
    m_headerStrip->row()->addWidget(m_headerSymbol);
    // The order fixes the indexes of m_figureLabels and m_figureValues: 0 is the limit-up count, 1
    // the greatest height and 2 the amount. syncHeader(), heightColor() and refresh() rely on it.
    for (const char* label : {"涨停家数", "最高连板", "题材成交额"}) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        QLabel* l = tierLabel(localizeText(QString::fromUtf8(label)) + QStringLiteral(": "), t.bodyFont(12),
                              boardSecondaryGrey(t.dark), m_headerStrip->widget());
        QLabel* v = tierLabel(QString(), t.bodyFont(12, 700), t.text, m_headerStrip->widget());
        pair->addWidget(l);
        pair->addWidget(v);
        m_headerStrip->row()->addLayout(pair);
        m_figureLabels << l;
        m_figureValues << v;
    }
    m_headerStrip->row()->addStretch(1);
    row->addWidget(m_headerStrip, 1);
    m_refresh = new RefreshIconButton(28, 14, 2, m_header);
    m_refresh->setObjectName(QStringLiteral("themeTierRefresh"));
    DelayedToolTip::install(m_refresh, 500, [] { return localizeText(QStringLiteral("刷新梯队数据")); });
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { fetchTierLadder(false); });
    row->addWidget(m_refresh);
}

void ThemeTierMatrix::buildColumns()
{
    m_columnsArea = new QWidget(m_stack);
    m_columnsArea->setObjectName(QStringLiteral("themeTierColumns"));
    m_columnsArea->installEventFilter(this);
    auto* col = new QVBoxLayout(m_columnsArea);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    SegmentedTabs::Options o;
    // The values 0 to 2 are indexes into m_columns. The texts are placeholders that syncColumns()
    // replaces with a title and a count.
    o.options = {{0, QString()}, {1, QString()}, {2, QString()}};
    o.selected = 0;
    o.onChanged = [this](const QVariant& v) { setSelectedColumn(v.toInt()); };
    o.height = 34;
    o.fontSize = 11.5;
    m_tabs = new SegmentedTabs(o, m_columnsArea);
    m_tabs->setObjectName(QStringLiteral("themeTierColumnTabs"));
    col->addWidget(m_tabs);
    m_columnRow = new QHBoxLayout;
    m_columnRow->setSpacing(kColumnGap);
    // This order has to match the tab values and the order of the stock lists in syncColumns().
    for (auto kind : {ThemeTierColumn::Kind::Leading, ThemeTierColumn::Kind::Following, ThemeTierColumn::Kind::Volume}) {
        auto* c = new ThemeTierColumn(kind, m_columnsArea);
        m_columnRow->addWidget(c, 1);
        m_columns << c;
    }
    col->addLayout(m_columnRow, 1);
}

void ThemeTierMatrix::buildEmptyView()
{
    m_emptyView = new TierMessageView("info_outline", 36, false, m_stack);
    m_emptyView->setObjectName(QStringLiteral("themeTierEmpty"));
    m_emptyText = m_emptyView->label();
    m_reload = m_emptyView->reloadButton();
    m_reload->setObjectName(QStringLiteral("themeTierReload"));
    connect(m_reload, &QAbstractButton::clicked, this, [this] { fetchTierLadder(false); });
}

void ThemeTierMatrix::fetchTierLadder(bool silent)
{
    // A silent fetch leaves the loading and error state alone, so an empty view stays as it is
    // instead of turning into a spinner. The refresh button still shows as busy, because it
    // follows m_inFlight.
    if (!silent) {
        m_loading = true;
        m_error.reset();
    }
    // A count rather than a flag, because requests can overlap: with two under way, the first
    // answer lowers it to 1 and the button stays busy until the second. It is raised before the
    // request, so an answer that came within the call would still be counted.
    ++m_inFlight;
    syncAll();
    // The answer may come after the matrix is destroyed; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<ThemeTierMatrix> self(this);
    requestThemeTierLadder(this, themeMatrixQuery(m_symbol, m_name, m_date), [self](const ThemeTierOutcome& out) {
        if (!self)
            return;
        self->m_inFlight = std::max(0, self->m_inFlight - 1);
        self->applyAnswer(out);
    });
}

void ThemeTierMatrix::applyAnswer(const ThemeTierOutcome& out)
{
    m_loading = false;
    if (out.ladder) {
        m_ladder = out.ladder;
        // The answer's symbol and name replace what was asked for, so a typed search text turns
        // into the theme that was found, and later requests and the chip selection go by it.
        m_symbol = out.ladder->themeSymbol;
        m_name = out.ladder->themeName;
        m_search->setText(m_name);
        syncAll();
        // Called after the sync, so the listener finds the widgets already showing the new ladder.
        if (m_onThemeLoaded)
            m_onThemeLoaded(m_ladder->themeSymbol, m_ladder->themeName);
        return;
    }
    // An error with an empty text gets a message built from the theme name; for 半导体 that is
    // 未查询到题材【半导体】的梯队数据. m_ladder is not cleared on a failure, so columns already shown stay.
    if (out.error)
        m_error = !out.error->isEmpty() ? *out.error
                                        : localizeText(QStringLiteral("未查询到题材【") + m_name + QStringLiteral("】的梯队数据"));
    syncAll();
}

void ThemeTierMatrix::selectTheme(const QString& name)
{
    // Choosing the current theme again does nothing while idle. With a request under way it is let
    // through and asks again.
    if (name == m_name && m_inFlight == 0)
        return;
    hapticSelectionClick();
    m_name = name;
    // The symbol belongs to the previous theme and would otherwise go into the query next to the
    // new name. The answer fills it in again.
    m_symbol.clear();
    m_search->setText(name);
    // Moves the chip selection at once; the columns keep the previous ladder until the answer
    // arrives.
    syncAll();
    fetchTierLadder(false);
}

void ThemeTierMatrix::submitSearch()
{
    // Blanks around the text are dropped, and an input of blanks alone is ignored, so no request
    // with an empty name starts from here.
    const QString text = m_search->text().trimmed();
    if (text.isEmpty())
        return;
    selectTheme(text);
    m_search->clearFocus();
}

void ThemeTierMatrix::setHighlightedCode(const std::optional<QString>& bareCode)
{
    // Hover and the K-line dialog both set this code, and no value means no highlight. An
    // unchanged code skips the walk over all items.
    if (bareCode == m_highlight)
        return;
    m_highlight = bareCode;
    syncHighlight();
}

void ThemeTierMatrix::setSelectedColumn(int column)
{
    // Out-of-range values go to the nearest column: 5 becomes 2 and -1 becomes 0. The choice is
    // kept in the wide layout too, where it has no visible effect until the area becomes narrow.
    m_column = std::clamp(column, 0, 2);
    m_tabs->setSelected(m_column);
    syncColumnLayout();
}

void ThemeTierMatrix::openItemKline(const ThemeTierStock& stock)
{
    if (!m_ladder)
        return;
    // The references are built from the walk list in the same order, so the start index found in
    // the walk also holds for them. Filtering one list without the other would open the wrong
    // stock.
    const QList<ThemeTierStock> walk = themeMatrixWalkList(*m_ladder);
    QList<StockRef> refs;
    for (const ThemeTierStock& s : walk)
        refs.append({s.bareCode(), s.name});
    QPointer<ThemeTierMatrix> self(this);
    StockKlineDialogOptions options;
    options.startIndex = themeWalkStart(walk, stock.bareCode());
    // As the user steps through stocks in the dialog, the highlight in the columns follows. The
    // guarded pointer covers a matrix that is destroyed before the dialog reports.
    options.onStockChanged = [self](const QString& code) {
        if (self)
            self->setHighlightedCode(code);
    };
    showStockKlineDialog(this, stock.bareCode(), stock.name, refs, std::move(options));
}

QMenu* ThemeTierMatrix::showItemMenu(const ThemeTierStock& stock, const QPoint& globalPos)
{
    // popup() returns at once, so the menu has to live on after this function. It deletes itself
    // when closed, and the returned pointer is valid only until then.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The bare code: the watchlist, tracking and reminders key stocks by it.
    const QString code = stock.bareCode();
    buildCopyCodeMenuItems(this, *menu, code);
    // The date passed on is today's from Clock, not the ladder's m_date. The theme name goes in
    // both plain and with 梯队 added, such as 半导体梯队.
    buildAddToWatchlistMenuItem(this, *menu, code, Clock::instance().now().date().toString(QStringLiteral("yyyy-MM-dd")),
                                m_name, stock.name, m_name + QStringLiteral("梯队"));
    buildAddToTrackingMenuItem(this, *menu, code, stock.name, stock.price);
    buildSetAlertMenuItem(this, *menu, code, stock.name);
    menu->popup(globalPos);
    return menu;
}

ThemeTierMatrix::Body ThemeTierMatrix::body() const
{
    // A ladder wins over loading and error, so fetching again keeps the columns in view; the
    // spinner and the empty view appear only while there has been no ladder yet.
    if (m_ladder)
        return Body::Columns;
    return m_loading ? Body::Loading : Body::Empty;
}

QStringList ThemeTierMatrix::headerTexts() const
{
    // A hidden symbol gives an empty string instead of being left out, so the list keeps its
    // positions: name, symbol, then the three figures.
    QStringList out{m_headerName->text(), m_headerSymbol->isHidden() ? QString() : m_headerSymbol->text()};
    for (const QLabel* v : m_figureValues)
        out << v->text();
    return out;
}

QColor ThemeTierMatrix::heightColor() const
{
    return m_figureValues.at(1)->palette().color(QPalette::WindowText);
}

void ThemeTierMatrix::syncAll()
{
    syncChips();
    syncHeader();
    syncColumns();
    syncBody();
}

void ThemeTierMatrix::syncChips()
{
    // A theme found by search that is not among the chips leaves all of them unselected.
    for (ThemeChoiceChip* chip : std::as_const(m_chips))
        chip->setSelected(chip->text() == m_name);
}

void ThemeTierMatrix::syncHeader()
{
    m_header->setVisible(m_ladder.has_value());
    // The button's state is set before the early return, so it is already right when the first
    // ladder makes the header visible.
    m_refresh->setBusy(m_inFlight > 0);
    m_refresh->setEnabled(m_inFlight == 0);
    if (!m_ladder)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    const ThemeTierLadder& l = *m_ladder;
    m_headerName->setText(l.themeName);
    m_headerSymbol->setText(l.themeSymbol);
    m_headerSymbol->setVisible(!l.themeSymbol.isEmpty());
    const QColor grey = boardSecondaryGrey(t.dark);
    // A height of 5 gives 5 连板, 1 gives 首板 and 0 gives 无涨停. In the last case the figure is also
    // grey instead of the rising colour.
    const QString height = l.maxHeight >= 2 ? localizeText(QString::number(l.maxHeight) + QStringLiteral(" 连板"))
                           : l.maxHeight == 1 ? localizeText(QStringLiteral("首板"))
                                              : localizeText(QStringLiteral("无涨停"));
    const QStringList values{localizeText(QString::number(l.limitUpCount) + QStringLiteral(" 只")), height,
                             formatTierAmount(l.totalAmount)};
    const QList<QColor> colors{upColor(t.dark), l.maxHeight < 1 ? grey : upColor(t.dark), t.primary};
    for (int i = 0; i < 3; ++i) {
        m_figureValues[i]->setText(values[i]);
        setTierLabelColor(m_figureValues[i], colors[i]);
    }
}

void ThemeTierMatrix::syncColumns()
{
    // Without a ladder an empty one stands in, so the columns and tabs still get their titles and
    // a count of 0.
    const ThemeTierLadder l = m_ladder.value_or(ThemeTierLadder{});
    const bool up = l.hasLimitUps();
    const QString leadTitle = localizeText(up ? QStringLiteral("空间高度龙") : QStringLiteral("前排领涨先锋"));
    // Three cases: no limit-ups at all, limit-ups with a height below 2, and a height of 2 or
    // more. The last two share the title but not the subtitle.
    const QString leadSub = localizeText(!up ? QStringLiteral("板块前排 · 领涨抗跌")
                                         : l.maxHeight < 2 ? QStringLiteral("首板先锋 · 领涨标杆")
                                                           : QStringLiteral("核心标杆 · 连板领跑"));
    const QString followTitle = localizeText(up ? QStringLiteral("梯队跟风助攻") : QStringLiteral("板块活跃梯队"));
    const QString followSub = localizeText(l.followersAtLimit() ? QStringLiteral("首板换手 · 身位梯队") : QStringLiteral("前排活跃 · 梯队跟风"));
    const QString volumeTitle = localizeText(QStringLiteral("容量核心中军"));
    const QString volumeSub = localizeText(QStringLiteral("百亿大市值 · 主力博弈"));
    // Pointers into the local copy l, to avoid copying the lists again; they must not be kept
    // beyond this function.
    const QList<const QList<ThemeTierStock>*> lists{&l.leadingStocks, &l.followingStocks, &l.volumeLeaders};
    m_columns[0]->setHeader(leadTitle, leadSub, int(l.leadingStocks.size()));
    m_columns[1]->setHeader(followTitle, followSub, int(l.followingStocks.size()));
    m_columns[2]->setHeader(volumeTitle, volumeSub, int(l.volumeLeaders.size()));
    // The callbacks hold a bare pointer to their item. That works because the item owns them, so
    // they go when it goes.
    const auto wire = [this](ThemeTierItem* item) {
        item->onHover = [this](const std::optional<QString>& code) { setHighlightedCode(code); };
        item->onTap = [this, item] { openItemKline(item->stock()); };
        item->onMenu = [this, item](const QPoint& pos) { showItemMenu(item->stock(), pos); };
    };
    // Items are made again only for other stocks.
    for (int i = 0; i < 3; ++i) {
        QList<ThemeTierStock> current;
        for (const ThemeTierItem* item : m_columns[i]->items())
            current << item->stock();
        // An empty column must pass through setStocks() even when the new list is empty too,
        // because that call swaps the list for the message. The same test makes refresh() work,
        // which empties the columns to force new items for unchanged stocks.
        if (current != *lists[i] || m_columns[i]->items().isEmpty())
            m_columns[i]->setStocks(*lists[i], wire);
    }
    // The second and third tabs use shorter words than the column headers. With 12 leading stocks
    // the first tab reads as its title followed by (12).
    const QStringList words{leadTitle, localizeText(up ? QStringLiteral("梯队助攻") : QStringLiteral("活跃梯队")),
                            localizeText(QStringLiteral("容量中军"))};
    m_tabs->setEntries({{0, words[0] + QStringLiteral(" (%1)").arg(l.leadingStocks.size())},
                        {1, words[1] + QStringLiteral(" (%1)").arg(l.followingStocks.size())},
                        {2, words[2] + QStringLiteral(" (%1)").arg(l.volumeLeaders.size())}});
    // Newly made items start without a highlight, so the current code is applied to them again.
    syncHighlight();
    syncColumnLayout();
}

void ThemeTierMatrix::syncColumnLayout()
{
    m_tabs->setVisible(!m_columnsWide);
    // In the narrow layout only one column is shown, so no gap is needed.
    m_columnRow->setSpacing(m_columnsWide ? kColumnGap : 0);
    for (int i = 0; i < 3; ++i) {
        // The tabs already carry the title and count in the narrow layout, so the column's own
        // header would repeat them.
        m_columns[i]->setHeaderVisible(m_columnsWide);
        m_columns[i]->setVisible(m_columnsWide || i == m_column);
    }
}

void ThemeTierMatrix::syncHighlight()
{
    // All items with the code are lit, so a stock listed in two columns shows up in both. With no
    // code set, the test stops before the optional is read.
    for (ThemeTierColumn* c : std::as_const(m_columns))
        for (ThemeTierItem* item : c->items())
            item->setHighlighted(m_highlight && item->stock().bareCode() == *m_highlight);
}

void ThemeTierMatrix::syncBody()
{
    switch (body()) {
    case Body::Loading: m_stack->setCurrentWidget(m_spinnerBox); break;
    case Body::Columns: m_stack->setCurrentWidget(m_columnsArea); break;
    case Body::Empty:
        // The general text serves when no error was stored, for instance after an answer with
        // neither a ladder nor an error.
        m_emptyText->setText(m_error.value_or(localizeText(QStringLiteral("暂无题材梯队数据"))));
        m_stack->setCurrentWidget(m_emptyView);
        break;
    }
}

void ThemeTierMatrix::onRevisionChanged()
{
    // Both the user data and the app settings lead here. Each change restyles the view, but only
    // another user, including signing in or out, causes a new request, and a silent one.
    const std::optional<std::int64_t> user = signedInUserId();
    refresh();
    if (user != m_user) {
        // Stored before fetching, so further notices for the same user don't start more requests.
        m_user = user;
        fetchTierLadder(true);
    }
}

bool ThemeTierMatrix::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_bar) {
            // The layout changes only when the width crosses the limit, and a width equal to it
            // counts as wide. Without the comparison each resize would rebuild the grid, which can
            // itself cause further resizes.
            const bool wide = m_bar->width() >= kWideBar;
            if (wide != m_barWide)
                placeThemeBar(wide);
        } else if (watched == m_columnsArea) {
            const bool wide = m_columnsArea->width() >= kWideColumns;
            if (wide != m_columnsWide) {
                m_columnsWide = wide;
                syncColumnLayout();
            }
        }
    }
    // The event is only observed; the base class's result lets the watched widget handle its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

void ThemeTierMatrix::refresh()
{
    // Fixed texts and colours follow the theme and the language: the items are made again.
    for (ThemeTierColumn* c : std::as_const(m_columns)) {
        // Emptying the columns is what makes syncAll() below build new items: syncColumns() would
        // otherwise find the same stocks and keep items with the old colours and words.
        c->setStocks({}, {});
        c->restyle();
    }
    const ThemeTokens& t = ThemeTokens::current();
    m_barIcon->setColor(t.primary);
    m_barLabel->setText(localizeText(QStringLiteral("主线题材")));
    setTierLabelColor(m_barLabel, t.text);
    m_search->setPlaceholderText(localizeText(QStringLiteral("搜索题材或概念...")));
    setTierLabelColor(m_headerName, t.text);
    m_headerSymbol->setLook(pillLook(t.monoFont(10.5), t.textMuted, withOpacity(t.textMuted, 0.12)));
    for (int i = 0; i < m_figureLabels.size(); ++i) {
        // Must match the labels and their order in buildHeader(), since each is picked by the
        // index of its figure.
        static const char* const labels[] = {"涨停家数", "最高连板", "题材成交额"};
        m_figureLabels[i]->setText(localizeText(QString::fromUtf8(labels[i])) + QStringLiteral(": "));
        setTierLabelColor(m_figureLabels[i], boardSecondaryGrey(t.dark));
    }
    m_emptyView->restyle();
    update();
    // Last, because it refills the emptied columns and sets the figures, titles and tab texts in
    // the new language and colours.
    syncAll();
}

} // namespace tavo
