/*
 * Draws a clickable date pill and the drop-down month calendar it opens. A click makes the field
 * build a dialog around a restyled QCalendarWidget; a chosen day passes the dialog's range and
 * repeat checks, is signalled, and reaches the owner as a midnight QDateTime. The field does not
 * store that day itself: the owner hands it back through setDate(), which works out the new label,
 * width and fill and animates towards them. Both widgets register with the refresh hub and apply
 * their theme and language in refresh(), so that method must stay repeatable.
 */
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/material_icon.h"

#include "widgets/ui/hover_bubble.h"

#include "theme/colors.h"
#include "widgets/responsive_layout.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// contentWidth() adds up these icon sizes and gaps and paintEvent() lays the pill out with them,
// so a change here moves both together.
constexpr int kCalendarIcon = 16;
constexpr int kArrowIcon = 18;
constexpr int kDateIconGap = 6;
constexpr int kArrowGap = 4;
constexpr int kPanelPadding = 16;
// Transparent margin on each side of the panel, where the dialog paints the shadow. It counts
// towards the dialog's size, so targetGeometry() takes it off twice: a dialog 372 px wide holds a
// 320 px panel.
constexpr int kPickerShadowRoom = 26;
constexpr int kFieldGap = 6;

QColor inkFor(bool dark) { return QColor::fromRgba(dark ? 0xFFA0AEC0 : 0xFF718096); }

QFont fieldFont(const ThemeTokens& t) { return t.bodyFont(13, 500); }

// Material's elevation 8: three soft layers.
BoxShadows elevation8()
{
    return {{QColor(0, 0, 0, 51), {0, 5}, 5, -3}, {QColor(0, 0, 0, 36), {0, 8}, 10, 1}, {QColor(0, 0, 0, 31), {0, 3}, 14, 2}};
}

// The calendar's panel: the theme's background gradient with extra-large corners, framed by a
// thin line in the theme's border colour as the app's menus are (the frame stays where a display
// without a compositor cannot draw the shadow).
class PickerPanel : public QWidget, public CardOutline {
public:
    using QWidget::QWidget;
    // The panel fills its whole rectangle, because the shadow room belongs to the dialog's layout
    // margins and not to this widget.
    QPainterPath cardOutline() const override { return roundedCardOutline(QRectF(rect()), UiRadii::xlarge); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path, so the path runs half a pixel inside: on a 320 px
        // panel it goes from 0.5 to 319.5 and the line fills the outermost pixels. The corner
        // radius shrinks by the same half pixel to stay concentric with cardOutline().
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.backgroundGradient.toLinearGradient(r));
        p.drawRoundedRect(r, UiRadii::xlarge - 0.5, UiRadii::xlarge - 0.5);
    }
};

} // namespace

// A context that is itself a window is no field to drop down from, so the anchor stays null and
// targetGeometry() uses the base placement; a null context ends the same way.
DatePickerDialog::DatePickerDialog(QWidget* context, std::optional<QDate> initial, Range range)
    // A drop-down: nothing behind it is dimmed, a click beside it closes it.
    : BarrierDialog(context, BarrierOptions{QColor(0, 0, 0, 0), QStringLiteral("DatePicker"), 150, true, std::nullopt}),
      m_range(range), m_anchor(context && !context->isWindow() ? context : nullptr)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPickerShadowRoom, kPickerShadowRoom, kPickerShadowRoom, kPickerShadowRoom);
    m_panel = new PickerPanel(this);
    m_panel->setFixedWidth(kPanelWidth);
    outer->addWidget(m_panel);
    auto* col = new QVBoxLayout(m_panel);
    col->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    m_calendar = new QCalendarWidget(m_panel);
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // std::clamp() below requires first <= last, so an invalid or reversed range is replaced by
    // the default before the calendar or the clamp uses it.
    if (!m_range.first.isValid() || !m_range.last.isValid() || m_range.last < m_range.first)
        m_range = Range{};
    m_calendar->setDateRange(m_range.first, m_range.last);
    const QDate start = initial && initial->isValid() ? *initial : Clock::instance().now().date();
    // A date outside the range opens the calendar at the nearest selectable day.
    const QDate clamped = std::clamp(start, m_range.first, m_range.last);
    // With the default range an initial 2019-05-03 has become 2021-01-01 by now, and the calendar
    // opens on January 2021.
    m_calendar->setSelectedDate(clamped);
    m_calendar->setCurrentPage(clamped.year(), clamped.month());
    // The panel is 320 wide whatever the calendar's own wish.
    m_calendar->setFixedSize(kPanelWidth - 2 * kPanelPadding, 270);
    // The day grid is an internal child of QCalendarWidget, so it is looked up by type and left
    // alone if there is none. The calendar is 320 - 2 * 16 = 288 px wide, about 41 px a column.
    if (auto* view = m_calendar->findChild<QTableView*>()) {
        // Seven columns in the panel's width, and the panel's gradient through the grid.
        view->horizontalHeader()->setMinimumSectionSize(20);
        view->verticalHeader()->setMinimumSectionSize(20);
        // An opaque viewport would skip painting what lies behind it, and the gradient would not
        // show between the days.
        view->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
        view->viewport()->setAutoFillBackground(false);
    }
    col->addWidget(m_calendar);
    // One tap picks; so does Enter on the keyboard.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DatePickerDialog::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DatePickerDialog::pick);
    // The header reads "2025年12月" (year first, as Chinese writes it), not the month name and
    // then the year; the month button still opens the month menu.
    if (auto* year = m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
        year->hide();
    // QCalendarWidget writes its own month name on the button when the page turns, then emits this
    // signal, so the label is put back each time.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this] { updateHeader(); });
    setAnimatedWidget(m_panel);
    RefreshHub::instance().add(this, this);
    // The first refresh() fills in colours, icons and texts; it needs the calendar and its buttons
    // to exist already.
    refresh();
    m_calendar->setFocus();
}

// Both calendar signals end here, and one gesture can raise both. The first valid day wins:
// m_picked then blocks repeats, as does a dialog that is already closing.
void DatePickerDialog::pick(QDate date)
{
    if (m_picked || isClosing() || !date.isValid() || date < m_range.first || date > m_range.last)
        return;
    // Stored before the signal goes out, so a slot that leads back into pick() is turned away and
    // pickedDate() already answers. The dialog closes after the owner has been told.
    m_picked = date;
    Q_EMIT datePicked(date);
    closeWithResult(QDialog::Accepted);
}

void DatePickerDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // A new locale also resets the calendar's first weekday and its month button, so Monday is set
    // after it and updateHeader() runs near the end.
    m_calendar->setLocale(LanguageController::instance().locale());
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    QTextCharFormat header;
    header.setForeground(t.textMuted);
    header.setFont(t.bodyFont(12, 500));
    m_calendar->setHeaderTextFormat(header);
    header.setBackground(Qt::transparent);
    m_calendar->setHeaderTextFormat(header);
    // Every day on the panel's gradient, and no red weekends.
    QTextCharFormat day;
    day.setForeground(t.text);
    day.setBackground(Qt::transparent);
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(d), day);
    QTextCharFormat today;
    today.setForeground(t.primary);
    today.setFontWeight(QFont::Bold);
    // A null date clears the formats of single days. Without this, a refresh after midnight would
    // leave yesterday highlighted beside today.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    m_calendar->setDateTextFormat(Clock::instance().now().date(), today);
    // The navigation buttons are reached by the object names Qt gives them; a button that is not
    // found keeps its stock look.
    if (auto* prev = m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(materialIcon("chevron_left", t.textMuted));
    if (auto* next = m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(materialIcon("chevron_right", t.textMuted));
    m_calendar->setFont(t.bodyFont(13));
    updateHeader();
    update();
}

QString DatePickerDialog::headerText() const
{
    // The pattern is localised before the numbers go in, so a translation may swap %1 and %2.
    // Months are not padded: March 2025 gives "2025年3月".
    return localizeText(QStringLiteral("%1年%2月")).arg(m_calendar->yearShown()).arg(m_calendar->monthShown());
}

void DatePickerDialog::updateHeader()
{
    if (auto* month = m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
        month->setText(headerText());
}

// Returns the dialog's global rectangle, shadow room included, while the fitting is done on the
// visible panel. If the anchor has been destroyed, its QPointer is null and the base placement
// applies.
QRect DatePickerDialog::targetGeometry(const QRect& hostGlobal) const
{
    if (!m_anchor)
        return BarrierDialog::targetGeometry(hostGlobal);
    const QSize s = size();
    const QRect field(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    // The panel's left edge under the field's, 6 px below it; above the field where the room
    // below runs out, and never past the window's sides.
    QRect area = hostGlobal;
    // The drop-down must fit both the host window and the screen's usable area; an empty host
    // rectangle leaves just the screen.
    if (const QScreen* sc = m_anchor->screen())
        area = area.isEmpty() ? sc->availableGeometry() : area.intersected(sc->availableGeometry());
    // QRect::bottom() is the last row inside, hence the + 1. Take a field at y 700, 32 px high, a
    // 308 px panel and an area from 0 to 800: below, it would span 738 to 1046, so it moves up to
    // 700 - 6 - 308 = 386. If neither side has room it stays below.
    QPoint panel(field.left(), field.bottom() + 1 + kFieldGap);
    if (panel.y() + s.height() - 2 * kPickerShadowRoom > area.bottom() + 1
        && field.top() - kFieldGap - (s.height() - 2 * kPickerShadowRoom) >= area.top())
        panel.setY(field.top() - kFieldGap - (s.height() - 2 * kPickerShadowRoom));
    const int panelWidth = s.width() - 2 * kPickerShadowRoom;
    // The left edge is applied last, so it wins when the area is narrower than the panel. With an
    // area ending at 1280, a field at x 1100 gets its panel at 960.
    panel.setX(std::max(area.left(), std::min(panel.x(), area.right() + 1 - panelWidth)));
    return QRect(panel - QPoint(kPickerShadowRoom, kPickerShadowRoom), s);
}

// The shadow is painted by the dialog because the panel cannot draw outside its own rectangle; it
// falls into the layout margins.
void DatePickerDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBoxShadows(p, QRectF(m_panel->geometry()), UiRadii::xlarge, elevation8());
}

CompactDateField::CompactDateField(Options options, QWidget* parent)
    : QAbstractButton(parent), m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(m_options.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this]() {
        hapticLightImpact();
        openPicker();
    });
    // The fill needs a starting value before the first refresh(). The width is still -1 then,
    // which makes animateTo() set both directly.
    m_fill = targetFill();
    RefreshHub::instance().add(this, this);
    refresh();
}

// The pending timer's callback captures the field, and the bubble is a widget of its own, so both
// are ended here.
CompactDateField::~CompactDateField()
{
    if (m_hoverTimer)
        Clock::instance().cancel(m_hoverTimer);
    hideBubble();
}

QString CompactDateField::displayText() const
{
    // An invalid QDate counts as no date and shows the placeholder.
    if (m_options.date && m_options.date->isValid())
        return m_options.date->toString(QStringLiteral("yyyy-MM-dd"));
    return localizeText(QStringLiteral("选择日期"));
}

// Changes the field without calling onChanged or emitting datePicked, so an owner may call it from
// its own handler without starting a loop.
void CompactDateField::setDate(std::optional<QDate> date)
{
    if (date == m_options.date)
        return;
    m_options.date = date;
    refresh();
}

void CompactDateField::setFieldTooltip(const QString& text)
{
    m_options.tooltip = text;
    setAccessibleDescription(localizeText(text));
}

QMargins CompactDateField::padding() const
{
    if (m_options.padding)
        return *m_options.padding;
    // With a given height sizeHint() ignores the vertical padding, so it is zero; otherwise 4 px
    // go above and below the content.
    const int v = m_options.height ? 0 : 4;
    return {8, v, 8, v};
}

QColor CompactDateField::targetFill() const
{
    if (m_options.background)
        return *m_options.background;
    const bool dark = ThemeTokens::current().dark;
    return dark ? withOpacity(QColor::fromRgba(0xFF4A5568), 0.3) : withOpacity(QColor::fromRgba(0xFFEDF2F7), 0.5);
}

// The natural width of the pill. With the default padding that is 8 + 16 + 6 + text + 4 + 18 + 8,
// so a 70 px date needs 130 px. It must match the layout in paintEvent(), or the text is elided.
int CompactDateField::contentWidth() const
{
    const QFontMetrics fm(fieldFont(ThemeTokens::current()));
    const QMargins pad = padding();
    return pad.left() + kCalendarIcon + kDateIconGap + fm.horizontalAdvance(displayText()) + kArrowGap + kArrowIcon + pad.right();
}

QSize CompactDateField::sizeHint() const
{
    const QFontMetrics fm(fieldFont(ThemeTokens::current()));
    const QMargins pad = padding();
    const int h = m_options.height.value_or(pad.top() + std::max({kArrowIcon, kCalendarIcon, fm.height()}) + pad.bottom());
    // While an animation runs m_width is an in-between value, so the layout follows the pill as it
    // grows or shrinks.
    return {m_width >= 0 ? m_width : contentWidth(), h};
}

QSize CompactDateField::minimumSizeHint() const
{
    return sizeHint();
}

// Moves fill and width together. Stopping a running animation leaves both at their current
// in-between values, and the next one starts from there without a jump.
void CompactDateField::animateTo(const QColor& fill, int width)
{
    if (m_anim)
        m_anim->stop();
    // A hidden field, a first call (width -1) and an unchanged target are applied at once. The
    // repaint is still needed in the last case, as the text or theme may have changed.
    if (!isVisible() || (fill == m_fill && width == m_width) || m_width < 0) {
        m_fill = fill;
        m_width = width;
        updateGeometry();
        update();
        return;
    }
    const QColor fromFill = m_fill;
    const int fromWidth = m_width;
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(kAnimationMs);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::Linear);
    // Start and target are captured by value, so later changes to the members do not bend the
    // curve. From 130 to 150 px, halfway gives 140. The label changes at once and is elided until
    // the pill is wide enough.
    connect(anim, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& v) {
        const double t = v.toDouble();
        m_fill = mixColor(fromFill, fill, t);
        m_width = int(std::lround(fromWidth + (width - fromWidth) * t));
        updateGeometry();
        update();
    });
    m_anim = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void CompactDateField::refresh()
{
    setAccessibleName(displayText());
    setAccessibleDescription(localizeText(m_options.tooltip));
    animateTo(targetFill(), contentWidth());
}

void CompactDateField::openPicker()
{
    // The guarded pointer clears itself when the dialog is deleted; until then further clicks open
    // no second calendar.
    if (m_picker)
        return;
    auto* picker = new DatePickerDialog(this, m_options.date);
    m_picker = picker;
    connect(picker, &DatePickerDialog::datePicked, this, [this](QDate day) {
        const QDateTime midnight(day, QTime(0, 0));
        if (m_options.onChanged)
            m_options.onChanged(midnight);
        Q_EMIT datePicked(midnight);
    });
    picker->present();
}

void CompactDateField::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The cap at half the height turns a large radius into a plain pill shape.
    const qreal radius = std::min<qreal>(m_options.cornerRadius.value_or(UiRadii::medium), r.height() / 2);
    QColor fill = m_fill;
    // The accent takes on the fill's own alpha, so hovering shifts the hue and does not make a
    // translucent pill more solid.
    if (underMouse() || isDown())
        fill = mixColor(fill, withOpacity(t.primary, fill.alphaF()), isDown() ? 0.16 : 0.08);
    p.setBrush(fill);
    if (m_options.bordered)
        p.setPen(QPen(borderColor(t.dark), 1));
    else if (hasFocus())
        p.setPen(QPen(withOpacity(t.primary, 0.7), 1));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, radius, radius);
    // A bordered field keeps its border and gets the focus line on top; without a border the focus
    // line was already the pen above.
    if (hasFocus() && m_options.bordered) {
        p.setPen(QPen(withOpacity(t.primary, 0.7), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    }

    const QColor ink = inkFor(t.dark);
    const QMargins pad = padding();
    const qreal cy = height() / 2.0;
    const QRectF calendar(pad.left(), cy - kCalendarIcon / 2.0, kCalendarIcon, kCalendarIcon);
    paintMaterialIcon(p, calendar, "calendar_today", ink);
    const QRectF arrow(width() - pad.right() - kArrowIcon, cy - kArrowIcon / 2.0, kArrowIcon, kArrowIcon);
    const QFont font = fieldFont(t);
    p.setFont(font);
    p.setPen(ink);
    const qreal textLeft = calendar.right() + kDateIconGap;
    const QFontMetricsF fm(font);
    // What is left between calendar icon and arrow. At 130 px wide the text starts at 30 and the
    // arrow at 104, leaving 104 - 4 - 30 = 70 px.
    const qreal free = arrow.left() - kArrowGap - textLeft;
    const QString text = fm.elidedText(displayText(), Qt::ElideRight, free);
    p.drawText(QRectF(textLeft, 0, free, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    paintMaterialIcon(p, arrow, "arrow_drop_down", ink);
}

void CompactDateField::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
    if (m_options.tooltip.isEmpty())
        return;
    // Entering again restarts the delay, so one timer at most is pending.
    if (m_hoverTimer)
        Clock::instance().cancel(m_hoverTimer);
    m_hoverTimer = Clock::instance().singleShot(kTooltipDelayMs, this, [this]() {
        // A fired timer must not be cancelled later, so its id is dropped first. The pointer may
        // have left during the delay, hence the second look.
        m_hoverTimer = 0;
        if (underMouse() || testAttribute(Qt::WA_UnderMouse))
            showBubble();
    });
}

void CompactDateField::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (m_hoverTimer)
        Clock::instance().cancel(m_hoverTimer);
    m_hoverTimer = 0;
    hideBubble();
    update();
}

void CompactDateField::mousePressEvent(QMouseEvent* event)
{
    // The press removes the bubble before the release opens the picker in the same place.
    hideBubble();
    QAbstractButton::mousePressEvent(event);
}

void CompactDateField::showBubble()
{
    // Closing the old bubble first keeps it to one per field.
    hideBubble();
    m_bubble = HoverBubble::showBelow(this, localizeText(m_options.tooltip));
}

void CompactDateField::hideBubble()
{
    // The bubble may have gone by itself, in which case the guarded pointer is null.
    if (m_bubble)
        m_bubble->close();
    m_bubble = nullptr;
}

} // namespace tavo
