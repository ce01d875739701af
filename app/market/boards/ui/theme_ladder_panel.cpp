/*
 * Builds the sheet that shows one theme's stocks in tiers and keeps it current. fetchTierLadder()
 * asks for the data, applyAnswer() stores a ladder or an error, and rebuild() redraws header and
 * list from m_loading, m_error, m_ladder and m_tier, with body() choosing the page. Tab changes,
 * revision signals and refresh() end in the same rebuild(). Cards report taps and long presses
 * through callbacks, which the panel routes to openStock() and offerActions().
 */
#include "market/boards/ui/theme_ladder_panel.h"

#include "config/app_config_store.h"
#include "market/boards/ui/board_palette.h"
#include "market/boards/ui/theme_tier_parts.h"
#include "platform/haptics.h"
#include "stocks/stock_item.h"
#include "stocks/ui/kline_browser_page.h"
#include "stocks/ui/stock_action_row.h"
#include "store/user_data.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/privacy_blur.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/sheet_drag_handle.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {

// kCardGap is the spacing of the list layout; kSectionGap is added before a section that follows
// another.
constexpr int kCardGap = 8;
constexpr int kSectionGap = 12;
constexpr int kSideMargin = 16;

const QColor kHeightOrange(0xFF, 0x6B, 0x00);
const QColor kVolumePurple(0x9C, 0x27, 0xB0);

QColor amber(bool dark)
{
    return dark ? QColor(0xFB, 0xBF, 0x24) : QColor(0xD9, 0x77, 0x06);
}

// The dark theme needs a lighter purple for text. Badge fill and border stay on kVolumePurple in
// both themes, with their own opacity.
QColor purpleText(bool dark)
{
    return dark ? QColor(0xEA, 0x80, 0xFC) : kVolumePurple;
}

// Sets font and colours only; radius and padding keep the defaults of TierPill::Look, unlike
// headerChip(), which sets them.
TierPill::Look badgeLook(const QColor& text, const QColor& fill, const QColor& border)
{
    TierPill::Look l;
    l.font = ThemeTokens::current().bodyFont(10, 700);
    l.text = text;
    l.fill = fill;
    l.border = border;
    return l;
}

// The board count: "首板" below two, else the count and "连板".
TierPill* boardCountBadge(int boards, QWidget* parent)
{
    const bool dark = ThemeTokens::current().dark;
    const QColor up = upColor(dark);
    const QString text = boards < 2 ? localizeText(QStringLiteral("首板")) : QString::number(boards) + localizeText(QStringLiteral("连板"));
    return new TierPill(text, badgeLook(up, withOpacity(up, dark ? 0.20 : 0.10), withOpacity(up, 0.5)), parent);
}

TierPill* volumeCoreBadge(QWidget* parent)
{
    const bool dark = ThemeTokens::current().dark;
    return new TierPill(localizeText(QStringLiteral("容量中军")),
                        badgeLook(purpleText(dark), withOpacity(kVolumePurple, dark ? 0.20 : 0.10), withOpacity(kVolumePurple, 0.4)),
                        parent);
}

// A header chip: the text in its colour on that colour, bold when emphasised.
TierPill* headerChip(const QString& text, const QColor& color, bool emphasised, QWidget* parent)
{
    // The theme is read when the chip is made, so a theme change reaches header chips because
    // rebuildHeader() makes new ones.
    const bool dark = ThemeTokens::current().dark;
    TierPill::Look l;
    l.font = ThemeTokens::current().bodyFont(11, emphasised ? 700 : 500);
    l.text = color;
    l.fill = withOpacity(color, dark ? 0.15 : 0.08);
    l.border = withOpacity(color, 0.3);
    l.radius = 10;
    l.padX = 8;
    l.padY = 3;
    return new TierPill(text, l, parent);
}

// The radius of 1.5 is half the width of 3, so the bar has round ends.
class AccentBar : public QWidget {
public:
    AccentBar(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color)) { setFixedSize(3, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(rect()), 1.5, 1.5);
    }

private:
    QColor m_color;
};

// The colour is looked up at each paint, so a theme change needs no more than a repaint.
class FaintDivider : public QWidget {
public:
    explicit FaintDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), withOpacity(borderColor(ThemeTokens::current().dark), 0.5));
    }
};

} // namespace

// --- Card ------------------------------------------------------------------------------------------

ThemeTierStockCard::ThemeTierStockCard(const ThemeTierStock& stock, bool volumeForm, QWidget* parent)
    : ThemeTierStockView(stock, parent), m_volumeForm(volumeForm)
{
    setObjectName(QStringLiteral("ThemeTierStockCard"));
    setCursor(Qt::PointingHandCursor);
    // A single-shot timer tells a long press from a tap: mousePressEvent() starts it, and a
    // release or a drag stops it before it fires.
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (!m_pressed)
            return;
        // Set before the callback runs, so the release that ends this press is not also taken as a
        // tap.
        m_longPressed = true;
        if (onLongPress)
            onLongPress();
    });
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = t.dark;
    const QColor grey = boardSecondaryGrey(dark);
    const QColor change = tierChangeColor(dark, stock.pctChg);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    ElidedLabel* name = tierNameLabel(stock, t.bodyFont(14.5, 700), this);
    // The layout gets the blur wrapper, while m_first keeps the label inside it. Of the card's
    // texts, the name and the code are wrapped this way.
    first->addWidget(privacyBlur(name), 1);
    m_first << name;
    // A board count wins over the volume badge: a stock with limitTimes 2 shows "2连板" even in the
    // volume form, and one with 0 gets a badge only in that form.
    if (stock.limitTimes > 0) {
        TierPill* badge = boardCountBadge(stock.limitTimes, this);
        first->addWidget(badge);
        m_first << badge;
    } else if (volumeForm) {
        TierPill* badge = volumeCoreBadge(this);
        first->addWidget(badge);
        m_first << badge;
    }
    QLabel* price = tierLabel(formatFixed(stock.price, 2), t.numberFont(14, 700), t.text, this);
    first->addWidget(price);
    m_first << price;
    TierPill::Look chipLook;
    chipLook.font = t.numberFont(12, 700);
    chipLook.text = change;
    chipLook.fill = withOpacity(change, dark ? 0.20 : 0.10);
    chipLook.radius = 6;
    chipLook.padX = 7;
    auto* chip = new TierPill(tierChangeText(stock.pctChg),
                              chipLook, this);
    first->addWidget(chip);
    m_first << chip;
    col->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    auto* strip = new TierStrip(8, this);
    const QFont small = t.bodyFont(11);
    // Appends to the strip and to m_second together, so the list keeps the order in which the
    // texts stand on the row.
    const auto add = [&](const QString& text, const QFont& font, const QColor& color) { m_second << strip->addText(text, font, color); };
    QLabel* code = tierLabel(stock.bareCode(), t.numberFont(11), grey, strip->widget());
    strip->row()->addWidget(privacyBlur(code));
    m_second << code;
    // Five characters are kept, so "09:31:05" reads "09:31"; a shorter text is shown whole.
    if (!stock.firstTime.isEmpty())
        add((stock.firstTime.size() >= 5 ? stock.firstTime.left(5) : stock.firstTime) + QStringLiteral(" ") + localizeText(QStringLiteral("首封")),
            small, grey);
    if (stock.fdAmount > 0)
        add(localizeText(QStringLiteral("封单")) + QStringLiteral(" ") + formatTierAmount(stock.fdAmount), t.bodyFont(11, 600), amber(dark));
    // Outside the volume form the traded amount only fills in for a missing sealed amount: with
    // fdAmount above 0 it is left out, with fdAmount 0 it appears in grey. The volume form shows
    // it in purple either way, as long as it is above 0.
    if (stock.amount > 0 && (volumeForm || stock.fdAmount <= 0))
        add(localizeText(QStringLiteral("成交")) + QStringLiteral(" ") + formatTierAmount(stock.amount), small,
            volumeForm ? purpleText(dark) : grey);
    strip->row()->addStretch(1);
    second->addWidget(strip, 1);
    // Stands beside the strip rather than in it, so the strip's stretch pushes it to the right
    // edge.
    if (stock.turnoverRate > 0) {
        QLabel* turnover = tierLabel(localizeText(QStringLiteral("换手")) + QStringLiteral(" ") + formatFixed(stock.turnoverRate, 1)
                                         + QStringLiteral("%"),
                                     small, grey, this);
        second->addWidget(turnover);
        m_second << turnover;
    }
    col->addLayout(second);

    if (!stock.reason.isEmpty())
        m_reason = addTierReason(col, this, stock.reason, t.bodyFont(11), QMargins(8, 5, 8, 5), QStringLiteral("themeTierCardReason"));
}

// One board is enough for the up colour; a stock with none gets the neutral border, the volume
// form included.
QColor ThemeTierStockCard::borderColour() const
{
    const bool dark = ThemeTokens::current().dark;
    if (m_stock.limitTimes >= 1)
        return withOpacity(upColor(dark), dark ? 0.35 : 0.20);
    return withOpacity(borderColor(dark), 0.6);
}

void ThemeTierStockCard::paintEvent(QPaintEvent*)
{
    const bool dark = ThemeTokens::current().dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = dark ? QColor(0x26, 0x26, 0x38) : QColor(0xF8, 0xFA, 0xFC);
    // Pressed is tested before hover because the pointer is normally over the card during a press.
    // Dark fills get lighter and light fills darker, so both themes show a visible step.
    if (m_pressed)
        fill = dark ? fill.lighter(118) : fill.darker(106);
    else if (underMouse())
        fill = dark ? fill.lighter(110) : fill.darker(103);
    p.setBrush(fill);
    p.setPen(QPen(borderColour(), 1));
    // A one pixel pen is centred on its path, so the half pixel inset keeps the border from being
    // cut at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void ThemeTierStockCard::enterEvent(QEnterEvent* event)
{
    // paintEvent() reads underMouse(), so a hover change shows only after a repaint.
    update();
    QWidget::enterEvent(event);
}

void ThemeTierStockCard::leaveEvent(QEvent* event)
{
    update();
    QWidget::leaveEvent(event);
}

void ThemeTierStockCard::mousePressEvent(QMouseEvent* event)
{
    // Other buttons leave the press state and the timer untouched.
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // Clears the mark left by an earlier long press, which would otherwise block the next tap.
    m_longPressed = false;
    m_pressAt = event->position().toPoint();
    m_longPress->start();
    update();
    event->accept();
}

void ThemeTierStockCard::mouseMoveEvent(QMouseEvent* event)
{
    // A drag is no press.
    if (m_pressed && (event->position().toPoint() - m_pressAt).manhattanLength() > 12) {
        // Distance is the sum of both axes: a move of 7 and 5 makes 12 and still counts as a
        // press, 8 and 5 makes 13 and cancels it. Moving back does not restore the press, so the
        // release will not be a tap.
        m_pressed = false;
        m_longPress->stop();
        update();
    }
}

void ThemeTierStockCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Worked out first, because the next lines clear m_pressed. A release outside the card is no
    // tap, which lets the user slide off to cancel.
    const bool tap = m_pressed && !m_longPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    m_longPress->stop();
    update();
    // The callback comes last, with the press state already reset, so the card does no more work
    // of its own after it.
    if (tap && onTap)
        onTap();
}

// --- Panel -----------------------------------------------------------------------------------------

ThemeLadderPanel::ThemeLadderPanel(QString symbol, QString name, std::optional<QString> date, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_name(std::move(name)), m_date(std::move(date))
{
    setObjectName(QStringLiteral("ThemeLadderPanel"));
    const ThemeTokens& t = ThemeTokens::current();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new SheetDragHandle(withOpacity(t.textMuted, 0.4), 36, 8, 18, this));

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kSideMargin, 4, 10, 12);
    headerRow->setSpacing(8);
    auto* headerCol = new QVBoxLayout;
    headerCol->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new ElidedLabel(2, header);
    m_title->setObjectName(QStringLiteral("themeLadderTitle"));
    titleRow->addWidget(m_title, 1);
    // Made without text or look; rebuildHeader() sets both, so a theme or language change reaches
    // the badge by the same path as its first display.
    m_badge = new TierPill(QString(), TierPill::Look{}, header);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    headerCol->addLayout(titleRow);
    m_chipBox = new QWidget(header);
    // The layout is built on m_chipBox and fetched again through layout(), here and when
    // rebuildHeader() adds chips.
    new WrapLayout(m_chipBox, 6, 6);
    m_chipBox->layout()->setContentsMargins(0, 0, 0, 0);
    headerCol->addWidget(m_chipBox);
    headerRow->addLayout(headerCol, 1);
    auto* close = new DialogCloseButton(header);
    close->setObjectName(QStringLiteral("themeLadderClose"));
    // The explicit this-> is needed: a plain close here would name the local button instead of the
    // method.
    connect(close, &QAbstractButton::clicked, this, [this] { this->close(); });
    m_close = close;
    headerRow->addWidget(close, 0, Qt::AlignTop);
    col->addWidget(header);
    col->addWidget(new FaintDivider(this));

    auto* tabsBox = new QWidget(this);
    auto* tabsRow = new QHBoxLayout(tabsBox);
    tabsRow->setContentsMargins(kSideMargin, 10, kSideMargin, 10);
    SegmentedTabs::Options o;
    // The values 0 to 3 are what setSelectedTier() stores in m_tier: all tiers, leading,
    // following, volume. Labels stay empty until rebuildHeader() writes them with their counts.
    o.options = {{0, QString()}, {1, QString()}, {2, QString()}, {3, QString()}};
    o.selected = 0;
    o.onChanged = [this](const QVariant& v) { setSelectedTier(v.toInt()); };
    o.height = 36;
    o.fontSize = 11.5;
    m_tabs = new SegmentedTabs(o, tabsBox);
    m_tabs->setObjectName(QStringLiteral("themeLadderTabs"));
    tabsRow->addWidget(m_tabs);
    col->addWidget(tabsBox);

    m_stack = new QStackedWidget(this);
    m_loadingBox = new QWidget(m_stack);
    {
        auto* c = new QVBoxLayout(m_loadingBox);
        c->addStretch(1);
        auto* ring = new ProgressSpinner(28, m_loadingBox);
        c->addWidget(ring, 0, Qt::AlignHCenter);
        m_loadingText = tierLabel(localizeText(QStringLiteral("正在加载题材梯队全景...")), t.bodyFont(12.5), t.textMuted, m_loadingBox);
        m_loadingText->setAlignment(Qt::AlignCenter);
        c->addWidget(m_loadingText);
        c->addStretch(1);
    }
    m_stack->addWidget(m_loadingBox);
    // One view serves the error, the empty theme and the empty tier. rebuildList() must therefore
    // show or hide the icon and the reload button each time it switches to this page.
    m_messageBox = new TierMessageView("error_outline", 40, true, m_stack);
    m_messageBox->layout()->setContentsMargins(24, 12, 24, 12);
    m_errorIcon = m_messageBox->icon();
    m_message = m_messageBox->label();
    m_reload = m_messageBox->reloadButton();
    m_reload->setObjectName(QStringLiteral("themeLadderReload"));
    // A reload is not silent: it clears the old error and brings back the loading page.
    connect(m_reload, &QAbstractButton::clicked, this, [this] { fetchTierLadder(false); });
    m_stack->addWidget(m_messageBox);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("themeLadderList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so cards fit without the horizontal bar that
    // is turned off next.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);
    col->addWidget(m_stack, 1);
    auto* footer = new QWidget(this);
    auto* footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(kSideMargin, 8, kSideMargin, 12);
    footerRow->addWidget(new DisclaimerBanner(footer));
    col->addWidget(footer);

    // Remembered before the signals are connected, so onRevisionChanged() has a user to compare
    // with.
    m_user = signedInUserId();
    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { onRevisionChanged(); });
    connect(&AppConfigStore::instance().revision(), &ChangeNotifier::changed, this, [this] { onRevisionChanged(); });
    RefreshHub::instance().add(this, this);
    // rebuild() writes to the title, tabs, message view and stack, so it can run only once they
    // all exist. The fetch after it switches to the loading page.
    rebuild();
    fetchTierLadder(false);
}

// Clamps first, so -1 selects all tiers and 7 the volume tier. No request is made: each tier is a
// view of the ladder already held.
void ThemeLadderPanel::setSelectedTier(int tier)
{
    m_tier = std::clamp(tier, 0, 3);
    m_tabs->setSelected(m_tier);
    rebuild();
}

// A silent fetch leaves the current page up until the answer arrives; otherwise the old error is
// dropped and the loading page shows at once.
void ThemeLadderPanel::fetchTierLadder(bool silent)
{
    if (!silent) {
        m_loading = true;
        m_error.reset();
        rebuild();
    }
    // The answer may come after the sheet has been closed and the panel deleted; the QPointer is
    // then null and the answer is ignored.
    QPointer<ThemeLadderPanel> self(this);
    requestThemeTierLadder(this, themePanelQuery(m_symbol, m_name, m_date), [self](const ThemeTierOutcome& out) {
        if (self)
            self->applyAnswer(out);
    });
}

void ThemeLadderPanel::applyAnswer(const ThemeTierOutcome& out)
{
    // A ladder is preferred over an error, and an empty error text is replaced by a general
    // message. A failure does not discard an earlier ladder, so the header keeps its numbers. With
    // neither, only the loading flag changes.
    if (out.ladder)
        m_ladder = out.ladder;
    else if (out.error)
        m_error = !out.error->isEmpty() ? *out.error : localizeText(QStringLiteral("加载题材梯队全景失败，请稍后重试"));
    m_loading = false;
    rebuild();
}

QList<ThemeTierStock> ThemeLadderPanel::walkList() const
{
    return m_ladder ? themePanelWalkList(*m_ladder) : QList<ThemeTierStock>{};
}

KlineBrowserPage* ThemeLadderPanel::openStock(const ThemeTierStock& stock)
{
    hapticSelectionClick();
    // startIndex counts into params.stocks, so that list must be filled from this same walk, in
    // order and with no entry skipped.
    const QList<ThemeTierStock> walk = walkList();
    KlineBrowserParams params;
    for (const ThemeTierStock& s : walk)
        params.stocks << StockItem::plain(s.bareCode(), s.name, s.label());
    params.startIndex = themeWalkStart(walk, stock.bareCode());
    params.showTypeTag = true;
    params.fullScreen = true;
    params.stayOnWideLayout = true;
    // The page stands over the window; the sheet steps aside until it has gone.
    QPointer<BarrierDialog> sheet;
    // Climbs from the panel itself to the nearest dialog around it; without one, sheet stays null
    // and the panel's own window serves as context.
    for (QWidget* w = this; w; w = w->parentWidget())
        if (auto* d = qobject_cast<BarrierDialog*>(w)) {
            sheet = d;
            break;
        }
    QWidget* context = sheet && sheet->hostWindow() ? sheet->hostWindow() : window();
    if (sheet)
        sheet->setSuspended(true);
    KlineBrowserPage* page = showKlineBrowserPage(context, std::move(params));
    // The sheet returns when the page object is destroyed. Either may go first: the QPointer
    // covers a sheet that is already deleted, and using the panel as context drops the connection
    // when the panel dies.
    connect(page, &QObject::destroyed, this, [sheet] {
        if (sheet)
            sheet->setSuspended(false);
    });
    return page;
}

void ThemeLadderPanel::offerActions(const ThemeTierStock& stock)
{
    StockActionRowParams params;
    params.code = stock.bareCode();
    params.name = stock.name;
    // Takes the name the panel was opened with, not the ladder's themeName that the title may
    // show.
    params.industry = m_name;
    if (!stock.reason.isEmpty())
        params.extraText = stock.reason;
    showAddToWatchGroupSheet(this, std::move(params));
}

// The order of the tests decides: loading hides an error, and an error hides a ladder still held.
// The last line is reached only with a ladder that is not empty, which rebuildList() relies on.
ThemeLadderPanel::Body ThemeLadderPanel::body() const
{
    if (m_loading)
        return Body::Loading;
    if (m_error)
        return Body::Error;
    if (!m_ladder || m_ladder->isEmpty())
        return Body::Empty;
    return m_tier == 0 ? Body::AllTiers : Body::SingleTier;
}

QString ThemeLadderPanel::titleText() const
{
    return m_title->text();
}

QStringList ThemeLadderPanel::chipTexts() const
{
    QStringList out;
    for (const TierPill* c : m_chips)
        out << c->text();
    return out;
}

// The labels belong to the list content and die with it, so entries that have become null are
// skipped; cards() does the same.
QStringList ThemeLadderPanel::sectionTitles() const
{
    QStringList out;
    for (const QPointer<ElidedLabel>& l : m_sections)
        if (l)
            out << l->text();
    return out;
}

QList<ThemeTierStockCard*> ThemeLadderPanel::cards() const
{
    QList<ThemeTierStockCard*> out;
    for (const QPointer<ThemeTierStockCard>& c : m_cards)
        if (c)
            out << c;
    return out;
}

// Tab changes, answers, revisions and refresh() all end here. Both halves read the members afresh,
// so callers must update the state first.
void ThemeLadderPanel::rebuild()
{
    rebuildHeader();
    rebuildList();
}

void ThemeLadderPanel::rebuildHeader()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool dark = t.dark;
    // Before the first answer an empty ladder stands in, so the header can be drawn during loading
    // with the title taken from m_name.
    const ThemeTierLadder l = m_ladder.value_or(ThemeTierLadder{});
    m_title->setText(m_ladder && !m_ladder->themeName.isEmpty() ? m_ladder->themeName : m_name);
    m_title->setTextFont(t.bodyFont(18, 700));
    m_title->setColor(t.text);
    TierPill::Look badge;
    badge.font = t.bodyFont(10.5, 600);
    badge.text = t.primary;
    badge.fill = withOpacity(t.primary, 0.15);
    badge.radius = 6;
    m_badge->setLook(badge);
    m_badge->setText(localizeText(QStringLiteral("题材梯队")));
    // Deleting a chip also takes it out of the wrap layout; the list is then cleared so that no
    // dangling pointer stays in m_chips.
    for (TierPill* c : std::as_const(m_chips))
        delete c;
    m_chips.clear();
    m_chips << headerChip(QString::number(l.limitUpCount) + QStringLiteral(" ") + localizeText(QStringLiteral("只涨停")), upColor(dark), true,
                          m_chipBox);
    // A height of 1 reads "首板" and 5 reads "5 连板"; at 0 the chip is left out, while the limit-up
    // count before it is always made.
    if (l.maxHeight > 0)
        m_chips << headerChip(l.maxHeight == 1 ? localizeText(QStringLiteral("首板"))
                                               : QString::number(l.maxHeight) + QStringLiteral(" ") + localizeText(QStringLiteral("连板")),
                              kHeightOrange, true, m_chipBox);
    if (l.totalAmount > 0)
        m_chips << headerChip(localizeText(QStringLiteral("成交")) + QStringLiteral(" ") + formatTierAmount(l.totalAmount),
                              dark ? QColor(255, 255, 255, qRound(255 * 0.7)) : QColor(0, 0, 0, qRound(255 * 0.54)), false, m_chipBox);
    for (TierPill* c : std::as_const(m_chips)) {
        m_chipBox->layout()->addWidget(c);
        // A child added to a parent that is already visible starts hidden, so each new chip is
        // shown explicitly.
        c->show();
    }
    // Without limit-ups the first two tabs change their wording, for example "前排(3)" instead of
    // "空间龙(3)"; the volume tab reads the same in both cases.
    const bool up = l.hasLimitUps();
    m_tabs->setEntries({{0, QStringLiteral("全部梯队")},
                        {1, localizeText(up ? QStringLiteral("空间龙") : QStringLiteral("前排")) + QStringLiteral("(%1)").arg(l.leadingStocks.size())},
                        {2, localizeText(up ? QStringLiteral("跟风") : QStringLiteral("活跃")) + QStringLiteral("(%1)").arg(l.followingStocks.size())},
                        {3, localizeText(QStringLiteral("中军")) + QStringLiteral("(%1)").arg(l.volumeLeaders.size())}});
}

void ThemeLadderPanel::rebuildList()
{
    const ThemeTokens& t = ThemeTokens::current();
    // Cleared before the switch, so the pages that return early leave cards() and sectionTitles()
    // empty.
    m_sections.clear();
    m_cards.clear();
    switch (body()) {
    case Body::Loading: m_stack->setCurrentWidget(m_loadingBox); return;
    case Body::Error:
        m_errorIcon->show();
        m_reload->show();
        // body() gives Error only when m_error is set, so it can be read without a test.
        m_message->setText(*m_error);
        m_stack->setCurrentWidget(m_messageBox);
        return;
    case Body::Empty:
        m_errorIcon->hide();
        m_reload->hide();
        m_message->setText(localizeText(QStringLiteral("该题材暂无成分股梯队数据")));
        m_stack->setCurrentWidget(m_messageBox);
        return;
    case Body::SingleTier:
    case Body::AllTiers: break;
    }
    // Only the two tier pages get this far, and body() returns them only when a ladder is present.
    const ThemeTierLadder& l = *m_ladder;
    const bool up = l.hasLimitUps();
    // Has no parent until the scroll area takes it below, so a path that leaves earlier must
    // delete it.
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(kSideMargin, 4, kSideMargin, 8);
    col->setSpacing(kCardGap);
    const auto addCards = [&](const QList<ThemeTierStock>& stocks, bool volume) {
        for (const ThemeTierStock& s : stocks) {
            auto* card = new ThemeTierStockCard(s, volume, content);
            // The stock is copied into both callbacks, because a later answer can replace the
            // ladder while the card still stands.
            card->onTap = [this, s] { openStock(s); };
            card->onLongPress = [this, s] { offerActions(s); };
            col->addWidget(card);
            m_cards << card;
        }
    };
    const auto addSection = [&](const QString& title, const QColor& accent) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new AccentBar(accent, content), 0, Qt::AlignVCenter);
        auto* label = new ElidedLabel(2, content);
        label->setText(title);
        label->setTextFont(t.bodyFont(13, 700));
        label->setColor(t.text);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(label, 1);
        col->addLayout(row);
        m_sections << label;
    };
    if (m_tier == 0) {
        // Points at the ladder's lists instead of copying them; the pointers are used only within
        // this call, while the ladder stays in place.
        struct Section {
            const QList<ThemeTierStock>* stocks;
            QString title;
            QColor accent;
            bool volume;
        };
        // Three wordings: followers at the limit themselves, limit-ups in the theme but none among
        // the followers, and no limit-ups at all.
        const QString following = l.followersAtLimit() ? QStringLiteral("⚡ 梯队跟风助攻 (首板/二板)")
                                  : up               ? QStringLiteral("⚡ 梯队跟风助攻 (前排活跃)")
                                                     : QStringLiteral("⚡ 板块活跃梯队 (弹性跟风)");
        const QList<Section> sections{
            {&l.leadingStocks, up ? QStringLiteral("👑 空间高度龙 (连板标杆)") : QStringLiteral("👑 前排领涨先锋 (板块标杆)"),
             QColor(0xFF, 0x6B, 0x00), false},
            {&l.followingStocks, following, QColor(0x44, 0x8A, 0xFF), false},
            {&l.volumeLeaders, QStringLiteral("💰 容量核心中军 (大成交大市值)"), QColor(0xE0, 0x40, 0xFB), true},
        };
        bool first = true;
        for (const Section& s : sections) {
            // An empty tier gets neither title nor gap. If the leading list is empty, the
            // following section becomes the first one and starts without extra space.
            if (s.stocks->isEmpty())
                continue;
            if (!first)
                col->addSpacing(kSectionGap);
            first = false;
            addSection(localizeText(s.title), s.accent);
            addCards(*s.stocks, s.volume);
        }
    } else {
        const QList<ThemeTierStock>& stocks = m_tier == 1 ? l.leadingStocks : m_tier == 2 ? l.followingStocks : l.volumeLeaders;
        const QString title = m_tier == 1   ? (up ? QStringLiteral("空间高度龙头") : QStringLiteral("前排领涨先锋"))
                              : m_tier == 2 ? (up ? QStringLiteral("梯队跟风助攻") : QStringLiteral("板块活跃梯队"))
                                            : QStringLiteral("容量核心中军");
        // A chosen tier can be empty although the ladder is not, so it gets its own message with
        // the tier's title and no reload button. The unused content is deleted by hand.
        if (stocks.isEmpty()) {
            m_errorIcon->hide();
            m_reload->hide();
            m_message->setText(localizeText(QStringLiteral("暂无 ") + title));
            m_stack->setCurrentWidget(m_messageBox);
            delete content;
            return;
        }
        // The volume form belongs to tier 3 alone, matching the volume flag of the third section
        // above.
        addCards(stocks, m_tier == 3);
    }
    // Keeps the cards at the top when they do not fill the viewport.
    col->addStretch(1);
    // takeWidget() hands ownership back, so the old content and its cards must be deleted here. On
    // the first run it returns null, which delete accepts.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on
    m_stack->setCurrentWidget(m_scroll);
}

// Redraws on each signal but fetches only when the user has changed, signing in or out included.
// The fetch is silent, so the list stays up instead of giving way to the loading page.
void ThemeLadderPanel::onRevisionChanged()
{
    const std::optional<std::int64_t> user = signedInUserId();
    rebuild();
    if (user != m_user) {
        m_user = user;
        fetchTierLadder(true);
    }
}

// Dismisses the nearest dialog around the panel, so the whole sheet goes and not just its content.
// A panel placed outside a dialog only hides itself.
void ThemeLadderPanel::close()
{
    for (QWidget* w = this; w; w = w->parentWidget())
        if (auto* d = qobject_cast<BarrierDialog*>(w)) {
            d->dismiss();
            return;
        }
    hide();
}

// The loading text and the message view are styled when they are built and rebuild() does not
// restyle them, so they are updated here before it runs.
void ThemeLadderPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_loadingText->setText(localizeText(QStringLiteral("正在加载题材梯队全景...")));
    setTierLabelColor(m_loadingText, t.textMuted);
    m_messageBox->restyle();
    rebuild();
}

// Asks for far more height than it needs, so the panel's height is left to the limit set by the
// sheet around it.
QSize ThemeLadderPanel::sizeHint() const
{
    return QSize(kMaxWidth, 10000);
}

// The panel is made without a parent and handed to the dialog. Its constructor has already started
// the first request, so the sheet opens on the loading page unless an answer is in by then. The
// sheet's background is chosen from the theme at this moment.
AdaptiveSheetDialog* showThemeLadderPanel(QWidget* context, const QString& symbol, const QString& name,
                                          const std::optional<QString>& date)
{
    const bool dark = ThemeTokens::current().dark;
    auto* panel = new ThemeLadderPanel(symbol, name, date);
    AdaptiveSheetParams params;
    params.maxWidth = ThemeLadderPanel::kMaxWidth;
    params.maxHeightFactor = ThemeLadderPanel::kHeightFactor;
    params.background = dark ? QColor(0x1E, 0x1E, 0x2E) : QColor(Qt::white);
    params.padding = QMarginsF(0, 0, 0, 0);
    params.dark = dark;
    BarrierOptions barrier;
    barrier.label = QStringLiteral("ThemeLadderPanelDismiss");
    auto* dialog = new AdaptiveSheetDialog(context, panel, params, barrier);
    dialog->setObjectName(QStringLiteral("ThemeLadderSheet"));
    dialog->present();
    return dialog;
}

} // namespace tavo
