/*
 * Draws the small tags, icon buttons and trigger chips of a card list, and runs the tabbed,
 * swipeable frame that holds the cards. A concrete list supplies the labels, the row count and
 * load(), and each page gets a builder that makes its cards. Data changes pass through
 * dataChanged(), which relabels the tabs, picks the loading mark or the body, and marks the pages
 * dirty; a dirty page builds its cards from the event loop if visible, otherwise when next shown.
 * The tabs and the pager share m_category, and m_categoryAnimating keeps a swipe from changing it
 * while a tab press is moving the pages. A load has to end in loadFinished(), which stops the pull
 * marks and realigns the pager.
 */
#include "alerts/ui/reminder_list_parts.h"

#include "platform/haptics.h"
#include "store/user_data.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/swipe_pager.h"
#include "widgets/ui/trading_maxim_empty_state.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace tavo {

namespace {
constexpr double kBadgePadH = 5;
constexpr double kBadgePadV = 1.5;
constexpr double kChipPadH = 7;
constexpr double kChipIcon = 12;
const QColor kTriggerAmber(0xF5, 0x9E, 0x0B);

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}
} // namespace

// --- TintBadge -----------------------------------------------------------------------------------

TintBadge::TintBadge(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks on the tag go to the widget beneath it, so a tag lying on a clickable card does not
    // block the press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    RefreshHub::instance().add(this, this);
}

void TintBadge::setText(const QString& text)
{
    m_text = text;
    refresh();
}

// A colour never changes the size, so a repaint is enough here, whereas text and icon go through
// refresh() to be measured again.
void TintBadge::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TintBadge::setIcon(MaterialIconName icon)
{
    m_icon = icon;
    refresh();
}

void TintBadge::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    update();
}

// Measures again as well as repainting, because the width depends on the theme's font and the size
// policy is fixed.
void TintBadge::refresh()
{
    setFixedSize(sizeHint());
    update();
}

// The icon is a square as tall as the font plus a gap of 2, and paintEvent() lays it out with the
// same figures, so change both together. For a text 20.3 wide in a font 12 high: 20.3 + 10 gives
// 31 without an icon, 20.3 + 14 + 10 gives 45 with one, and the height is 12 + 3 = 15.
QSize TintBadge::sizeHint() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const QFontMetricsF fm(t.bodyFont(m_fontSize, 600));
    const double icon = !m_icon.isNull() ? fm.height() + 2 : 0;
    return {int(std::ceil(fm.horizontalAdvance(m_text) + icon + 2 * kBadgePadH)), int(std::ceil(fm.height() + 2 * kBadgePadV))};
}

void TintBadge::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity multiplies the alpha of the fill too: a dimmed coloured tag in the light theme
    // has 0.12 × 0.6 = 0.072 of its colour behind the text.
    p.setOpacity(m_dimmed ? 0.6 : 1.0);
    const QColor ink = m_color.isValid() ? m_color : t.textMuted;
    const QColor fill = m_color.isValid() ? withAlpha(m_color, t.dark ? 0.22 : 0.12) : withAlpha(t.textMuted, t.dark ? 0.18 : 0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    const QFont font = t.bodyFont(m_fontSize, 600);
    p.setFont(font);
    QRectF box = QRectF(rect()).adjusted(kBadgePadH, 0, -kBadgePadH, 0);
    if (!m_icon.isNull()) {
        const double s = QFontMetricsF(font).height();
        paintMaterialIcon(p, QRectF(box.left(), (height() - s) / 2, s, s), m_icon, ink);
        // The text is centred in what remains to the right of the icon, not in the whole tag.
        box.setLeft(box.left() + s + 2);
    }
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, m_text);
}

// --- SquareIconButton ----------------------------------------------------------------------------

SquareIconButton::SquareIconButton(int size, QWidget* parent)
    : QAbstractButton(parent), m_size(size)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The lambda reads m_tip at each call, so setToolTipText() only has to store the new text.
    DelayedToolTip::install(this, 500, [this] { return m_tip; });
}

void SquareIconButton::setGlyph(MaterialIconName icon, const QColor& color)
{
    m_icon = icon;
    m_color = color;
    update();
}

void SquareIconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SquareIconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SquareIconButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_color.isValid() ? m_color : t.textMuted;
    p.setPen(hasFocus() ? QPen(t.primary, 1.2) : Qt::NoPen);
    p.setBrush(withAlpha(ink, (m_hovered || isDown()) ? (t.dark ? 0.26 : 0.16) : (t.dark ? 0.14 : 0.08)));
    // The inset is half the 1.2 focus pen, which keeps the ring inside the widget instead of being
    // cut at its edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 7, 7);
    // The glyph takes 60 % of the side and is centred: a button of 30 has a glyph of 18 with 6
    // around it.
    const double s = m_size * 0.6;
    paintMaterialIcon(p, QRectF((m_size - s) / 2, (m_size - s) / 2, s, s), m_icon, ink);
}

// --- TriggerChip ---------------------------------------------------------------------------------

TriggerChip::TriggerChip(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TriggerChip::setTexts(const QString& text, const QString& change, const QColor& changeColor)
{
    m_text = text;
    m_change = change;
    m_changeColor = changeColor;
    setFixedSize(sizeHint());
    update();
}

void TriggerChip::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    update();
}

// Adds up the same pieces that paintEvent() steps through with x. With a text 40.2 wide: 14 + 12 +
// 3 + 40.2 = 69.2, so 70; a change 25 wide adds 3 + 25, so 98. An empty change takes neither its
// width nor its gap.
QSize TriggerChip::sizeHint() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const QFontMetricsF fm(t.numberFont(11, 600));
    double w = kChipPadH * 2 + kChipIcon + 3 + fm.horizontalAdvance(m_text);
    if (!m_change.isEmpty())
        w += 3 + fm.horizontalAdvance(m_change);
    return {int(std::ceil(w)), int(std::ceil(fm.height() + 5))};
}

void TriggerChip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_dimmed ? 0.6 : 1.0);
    p.setPen(QPen(withAlpha(kTriggerAmber, 0.35), 0.8));
    p.setBrush(withAlpha(kTriggerAmber, t.dark ? 0.18 : 0.10));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 5, 5);
    const QFont font = t.numberFont(11, 600);
    const QFontMetricsF fm(font);
    double x = kChipPadH;
    paintMaterialIcon(p, QRectF(x, (height() - kChipIcon) / 2, kChipIcon, kChipIcon), "bolt", kTriggerAmber);
    x += kChipIcon + 3;
    p.setFont(font);
    // The text is amber on a tint of the same amber, so it is lightened on dark themes and
    // darkened on light ones to stay readable.
    p.setPen(t.dark ? kTriggerAmber.lighter(115) : kTriggerAmber.darker(135));
    const double w = fm.horizontalAdvance(m_text);
    // The extra 1 is slack, so that rounding of the measured width does not clip the last
    // character.
    p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    if (!m_change.isEmpty()) {
        x += w + 3;
        p.setPen(m_changeColor);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_change);
    }
}

// --- ReminderEmptyView ---------------------------------------------------------------------------

ReminderEmptyView::ReminderEmptyView(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(260);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addStretch(1);
    m_maxim = new TradingMaximEmptyState(this);
    m_maxim->setFixedHeight(170);
    col->addWidget(m_maxim);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("reminderEmptyMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    // Plain text keeps a message with angle brackets or ampersands from being read as markup.
    m_message->setTextFormat(Qt::PlainText);
    col->addWidget(m_message);
    col->addStretch(1);
    RefreshHub::instance().add(this, this);
    refresh();
}

// Keeps the text as given; refresh() localises it afresh each time, so a change of language starts
// from the source and not from an already converted text.
void ReminderEmptyView::setMessage(const QString& message)
{
    m_text = message;
    refresh();
}

void ReminderEmptyView::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_message->setFont(t.bodyFont(12));
    // HexArgb carries the alpha of the hint colour, which the default name() would drop.
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(t.hint.name(QColor::HexArgb)));
    m_message->setText(localizeText(m_text));
}

// --- ReminderCategoryPage ------------------------------------------------------------------------

ReminderCategoryPage::ReminderCategoryPage(QString key, int gap, QWidget* parent)
    : PullRefreshArea(parent)
{
    // The object name is the only place the key is stored: key() reads it back, so renaming the
    // page changes its key.
    setObjectName(std::move(key));
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(2, 4, 8, 12);
    m_column->setSpacing(gap);
    m_empty = new ReminderEmptyView(m_content);
    m_column->addWidget(m_empty);
    m_disclaimer = new DisclaimerBanner(m_content);
    m_column->addWidget(m_disclaimer);
    // The stretch takes the spare height, so a few cards stay at the top with the note right below
    // them.
    m_column->addStretch(1);
    setWidget(m_content);
    m_content->setAutoFillBackground(false); // setWidget turned it on: the card shows through
}

void ReminderCategoryPage::setBuilder(Builder builder)
{
    m_builder = std::move(builder);
    invalidate();
}

void ReminderCategoryPage::setEmptyMessage(const QString& message)
{
    m_empty->setMessage(message);
}

// m_dirty merges repeated calls into one build: five keystrokes before the event loop turns queue
// one timer. If the page is hidden when the timer fires, the mark stays and showEvent() builds; if
// a build has already run by then, the timer finds the mark cleared and does nothing.
void ReminderCategoryPage::invalidate()
{
    // Built from the event loop: the press that changed the data may come from a card that the
    // build replaces.
    if (m_dirty)
        return;
    m_dirty = true;
    QPointer<ReminderCategoryPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_dirty && self->isVisible())
            self->buildNow();
    });
}

// Asks isHidden() and not isVisible(), so the answer also holds while the page itself is off
// screen.
bool ReminderCategoryPage::showsEmptyView() const
{
    return !m_empty->isHidden();
}

// Replaces all the cards at once, so it must not run from inside a handler of one of them; use
// invalidate() there. Updates are off meanwhile, so the half-filled column is not painted.
void ReminderCategoryPage::buildNow()
{
    m_dirty = false;
    m_content->setUpdatesEnabled(false);
    // Deleting a card also takes it out of the column, leaving the empty view, the note and the
    // stretch. New cards then go in from index 0: two cards take 0 and 1, and the empty view moves
    // to 2.
    for (QWidget* card : std::as_const(m_cards))
        delete card;
    m_cards = m_builder ? m_builder(m_content) : QList<QWidget*>{};
    for (int i = 0; i < m_cards.size(); ++i) {
        m_column->insertWidget(i, m_cards.at(i));
        // A hidden widget takes no room in a layout, so the cards are shown before activate()
        // computes the positions.
        m_cards.at(i)->show();
    }
    m_empty->setVisible(m_cards.isEmpty());
    m_column->activate();
    m_content->setUpdatesEnabled(true);
}

void ReminderCategoryPage::showEvent(QShowEvent* event)
{
    PullRefreshArea::showEvent(event);
    if (m_dirty)
        buildNow();
}

// --- ReminderCategoryList ------------------------------------------------------------------------

ReminderCategoryList::ReminderCategoryList(const QStringList& keys, int gap, QWidget* parent)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    auto* loading = new QWidget(this);
    auto* loadingCol = new QVBoxLayout(loading);
    m_spinner = new ProgressSpinner(24, loading);
    loadingCol->addStretch(1);
    loadingCol->addWidget(m_spinner, 0, Qt::AlignCenter);
    loadingCol->addStretch(1);
    // Added first, so the loading mark is index 0 and the body index 1; dataChanged() and
    // showsLoadingMarkOnly() rely on these numbers.
    m_stack->addWidget(loading);

    m_body = new QWidget(this);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(10);
    SegmentedTabs::Options o;
    // The labels start empty because categoryLabels() is pure virtual and cannot be called from
    // this constructor; dataChanged() fills them in. Each option's value is its page index, which
    // is what onChanged hands to selectCategory().
    for (int i = 0; i < keys.size(); ++i)
        o.options.append({i, QString()});
    o.selected = 0;
    o.height = 32;
    o.fontSize = 12.5;
    o.onChanged = [this](const QVariant& v) { selectCategory(v.toInt()); };
    m_tabs = new SegmentedTabs(o, m_body);
    m_tabs->setObjectName(QStringLiteral("reminderCategoryTabs"));
    m_bodyColumn->addWidget(m_tabs);
    m_pager = new SwipePager(m_body);
    m_pager->setBounceAtEnds(true);
    for (const QString& key : keys) {
        auto* page = new ReminderCategoryPage(key, gap);
        // A pull on one page reloads the whole list, which is why loadFinished() ends the mark on
        // every page.
        connect(page, &PullRefreshArea::refreshRequested, this, [this] { load(true); });
        m_pager->addPage(page);
        m_pages.append(page);
    }
    connect(m_pager, &SwipePager::swiped, this, &ReminderCategoryList::onSwiped);
    m_bodyColumn->addWidget(m_pager, 1);
    m_stack->addWidget(m_body);
    m_stack->setCurrentWidget(loading);

    // Another user, or a change of the user record: the list again, quietly.
    connect(&UserData::userRevision(), &RevisionNotifier::changed, this, [this] {
        dataChanged();
        load(true);
    });
    RefreshHub::instance().add(this, this);
}

ReminderCategoryPage* ReminderCategoryList::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

bool ReminderCategoryList::showsLoadingMarkOnly() const
{
    return m_stack->currentIndex() == 0;
}

// Index 1 is right below the tabs; a second widget inserted this way lands above the first.
void ReminderCategoryList::insertAboveSections(QWidget* widget)
{
    m_bodyColumn->insertWidget(1, widget);
}

void ReminderCategoryList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set before load(), so later shows do not load again. The first load waits for the first
    // show, when the derived class that implements load() is complete.
    m_started = true;
    load(false);
}

void ReminderCategoryList::setSearchText(const QString& text)
{
    // Compared after trimming, so typing a trailing space after "abc" rebuilds nothing.
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    // invalidate() only queues the build, so the new empty message set below is in place before a
    // page is built.
    for (ReminderCategoryPage* p : std::as_const(m_pages))
        p->invalidate();
    for (ReminderCategoryPage* p : std::as_const(m_pages))
        p->setEmptyMessage(emptyMessage());
}

void ReminderCategoryList::setLoading(bool loading)
{
    m_loading = loading;
    dataChanged();
}

void ReminderCategoryList::dataChanged()
{
    const QList<QString> labels = categoryLabels();
    SegmentedTabs::Entries entries;
    for (int i = 0; i < labels.size(); ++i)
        entries.append({i, labels.at(i)});
    m_tabs->setEntries(entries);
    m_tabs->setSelected(m_category);
    // The loading mark shows only while a load runs with no rows held: loading with 0 rows gives
    // index 0, while loading with 5 rows, or 0 rows once loading is over, gives the body. A reload
    // therefore leaves existing cards on screen.
    m_stack->setCurrentIndex(m_loading && rowCount() == 0 ? 0 : 1);
    for (ReminderCategoryPage* p : std::as_const(m_pages)) {
        p->setEmptyMessage(emptyMessage());
        p->invalidate();
    }
}

void ReminderCategoryList::refresh()
{
    dataChanged();
}

// Moves to a category from a tab press or from code; the current index and one outside the pages
// are ignored, without haptics. m_category is set before the tabs and the pager are told, so a
// call back with the same index returns at the first check.
void ReminderCategoryList::selectCategory(int index)
{
    if (index == m_category || index < 0 || index >= m_pages.size())
        return;
    hapticSelectionClick();
    m_categoryAnimating = true;
    m_category = index;
    m_tabs->setSelected(index);
    // The pager reports the end of this move (or of a later one that replaced it); a hidden pager
    // reports it at once.
    QPointer<ReminderCategoryList> self(this);
    // Serves as the context of a single-use connection: deleting it disconnects the lambda. It is
    // connected before the move starts, since a hidden pager reports the end from within
    // setCurrentIndex().
    auto* once = new QObject(this);
    connect(m_pager, &SwipePager::animationFinished, once, [self, index, once] {
        once->deleteLater();
        // Only the latest target may clear the mark. Press tab 1 and then tab 2 during the move:
        // the handler for 1 finds m_category at 2 and leaves the mark for the handler of 2.
        if (self && self->m_category == index)
            self->m_categoryAnimating = false;
    });
    m_pager->setCurrentIndex(index, kCategoryAnimationMs, cubicBezierCurve(0.215, 0.61, 0.355, 1.0));
}

void ReminderCategoryList::onSwiped(int index)
{
    if (m_categoryAnimating) {
        // The tabs are moving the pages: the swipe does not change the category.
        m_pager->setCurrentIndex(m_category, kCategoryAnimationMs, cubicBezierCurve(0.215, 0.61, 0.355, 1.0));
        return;
    }
    if (index == m_category)
        return;
    hapticSelectionClick();
    m_category = index;
    m_tabs->setSelected(index);
}

// The pull marks end on failure too, otherwise a failed reload would leave them running; the
// realignment follows only a success.
void ReminderCategoryList::loadFinished(bool ok)
{
    for (ReminderCategoryPage* p : std::as_const(m_pages))
        p->finishRefresh();
    if (!ok)
        return;
    QPointer<ReminderCategoryList> self(this);
    // The checks run when the timer fires, not now, because a tab press or a swipe may have
    // started in between, and a jump would break off its animation.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible() || self->m_categoryAnimating || self->m_pager->isAnimating())
            return;
        // The position is fractional, so it is rounded to the nearest page: with category 1, 1.4
        // stays as it is, and 1.6 counts as page 2 and jumps back to 1.
        if (int(std::lround(self->m_pager->position())) != self->m_category)
            self->m_pager->setCurrentIndex(self->m_category);
    });
}

} // namespace tavo
