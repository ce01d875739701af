/*
 * Turns wheel, drag and click input into whole-row steps and joins three such columns into one
 * bounded date. A column knows only its strings and an index; when the user turns it,
 * currentChanged leads to columnsChanged, which works out a date from the three indices. setDate
 * clamps that date, rebuild lists the years, months and days allowed around it, and dateChanged
 * goes out last. Because the lists may begin at the first date's month or day, an index is an
 * offset and not a month or day number.
 */
#include "widgets/ui/wheel_date_picker.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tavo {

WheelColumn::WheelColumn(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
    setMinimumWidth(60);
}

// Does not emit currentChanged, unlike setCurrent, so refilling a column does not count as a turn.
// An empty list leaves the index at 0.
void WheelColumn::setItems(const QStringList& items, int current)
{
    m_items = items;
    m_current = items.isEmpty() ? 0 : std::clamp(current, 0, int(items.size()) - 1);
    m_dragRows = 0;
    update();
}

void WheelColumn::setCurrent(int index)
{
    if (m_items.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_items.size()) - 1);
    if (index == m_current)
        return;
    m_current = index;
    update();
    // Emitted last, because a listener may refill this very column through setItems and thereby
    // change m_current.
    Q_EMIT currentChanged(index);
}

void WheelColumn::step(int rows)
{
    setCurrent(m_current + rows);
}

void WheelColumn::wheelEvent(QWheelEvent* event)
{
    // One row per notch (120), touchpads add up their smaller steps.
    m_wheelRest += event->angleDelta().y();
    // The division cuts towards zero and the rest keeps its sign: three touchpad steps of -50 add
    // up to -150, which gives one row and leaves -30. A positive delta moves to an earlier item,
    // hence the minus below.
    const int rows = m_wheelRest / 120;
    m_wheelRest -= rows * 120;
    if (rows != 0)
        step(-rows);
    event->accept();
}

void WheelColumn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressY = event->position().y();
    m_dragged = false;
    m_dragRows = 0;
}

void WheelColumn::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressY)
        return;
    const qreal dy = event->position().y() - *m_pressY;
    // Stays set until the next press, even if the pointer returns, so that the release of a drag
    // is not taken for a click.
    if (std::abs(dy) > 4)
        m_dragged = true;
    // Moving down by 50 px gives one row of 40: the column steps to the item before, the press
    // point moves on by 40, and the remaining 10 px become an offset of 0.25 rows.
    const int rows = int(dy / kRowHeight);
    if (rows != 0) {
        step(-rows);
        *m_pressY += rows * kRowHeight;
    }
    // Must follow the step, since a step can lead to setItems, which resets the offset to 0.
    m_dragRows = (event->position().y() - *m_pressY) / kRowHeight;
    update();
}

void WheelColumn::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressY)
        return;
    const bool dragged = m_dragged;
    m_pressY.reset();
    m_dragRows = 0;
    update();
    if (!dragged) {
        // A click on a row above or below the centre turns it there.
        const qreal offset = (event->position().y() - height() / 2.0) / kRowHeight;
        step(int(std::lround(offset)));
    }
}

void WheelColumn::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal mid = height() / 2.0 + m_dragRows * kRowHeight;
    // Half the rows that fit, plus two for partly visible rows and the drag offset: a height of
    // 200 gives 5 / 2 + 2 = 4 rows on each side.
    const int reach = height() / kRowHeight / 2 + 2;
    for (int d = -reach; d <= reach; ++d) {
        const int i = m_current + d;
        if (i < 0 || i >= m_items.size())
            continue;
        const qreal y = mid + d * kRowHeight;
        // Rows fade with their distance from the middle: at height 200, a row 40 px away gets 1 -
        // 40 / 140, about 0.71. The lower limit keeps far rows faintly visible.
        const qreal fade = std::clamp(1.0 - std::abs(y - height() / 2.0) / (height() / 2.0 + kRowHeight), 0.15, 1.0);
        const bool centre = d == 0;
        p.setFont(t.numberFont(centre ? 17 : 15, centre ? 600 : 400));
        p.setPen(withOpacity(centre ? t.text : t.textMuted, fade));
        p.drawText(QRectF(0, y - kRowHeight / 2.0, width(), kRowHeight), Qt::AlignCenter, m_items.at(i));
    }
}

// A last date before the first is raised to it, leaving a range of one day; std::clamp needs the
// bounds in order. An invalid start date falls back to the last date.
WheelDatePicker::WheelDatePicker(QDate date, QDate first, QDate last, QWidget* parent)
    : QWidget(parent), m_first(first), m_last(std::max(first, last))
{
    setObjectName(QStringLiteral("WheelDatePicker"));
    auto* row = new QHBoxLayout(this);
    // No vertical margins, so the columns share the picker's middle and the centre row lies over
    // the band painted in paintEvent.
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    m_year = new WheelColumn(this);
    m_year->setObjectName(QStringLiteral("wheelYear"));
    m_month = new WheelColumn(this);
    m_month->setObjectName(QStringLiteral("wheelMonth"));
    m_day = new WheelColumn(this);
    m_day->setObjectName(QStringLiteral("wheelDay"));
    row->addWidget(m_year, 1);
    row->addWidget(m_month, 1);
    row->addWidget(m_day, 1);
    for (WheelColumn* c : {m_year, m_month, m_day})
        connect(c, &WheelColumn::currentChanged, this, [this] { columnsChanged(); });
    m_date = std::clamp(date.isValid() ? date : m_last, m_first, m_last);
    rebuild();
}

void WheelDatePicker::setDate(QDate date)
{
    const QDate d = std::clamp(date.isValid() ? date : m_last, m_first, m_last);
    if (d == m_date)
        return;
    m_date = d;
    rebuild();
    Q_EMIT dateChanged(m_date);
}

void WheelDatePicker::rebuild()
{
    m_rebuilding = true;
    const QString y = localizeText(QStringLiteral("%1年"));
    const QString m = localizeText(QStringLiteral("%1月"));
    const QString d = localizeText(QStringLiteral("%1日"));
    QStringList years;
    for (int i = m_first.year(); i <= m_last.year(); ++i)
        years << y.arg(i);
    m_year->setItems(years, m_date.year() - m_first.year());
    // The month list is cut short only in the years of the bounds. If the first date is 15 March
    // 2020, the 2020 list begins at 03 and May has index 5 - 3 = 2.
    const int firstMonth = m_date.year() == m_first.year() ? m_first.month() : 1;
    const int lastMonth = m_date.year() == m_last.year() ? m_last.month() : 12;
    QStringList months;
    for (int i = firstMonth; i <= lastMonth; ++i)
        months << m.arg(i, 2, 10, QLatin1Char('0'));
    m_month->setItems(months, m_date.month() - firstMonth);
    const bool firstMonthShown = m_date.year() == m_first.year() && m_date.month() == m_first.month();
    const bool lastMonthShown = m_date.year() == m_last.year() && m_date.month() == m_last.month();
    const int firstDay = firstMonthShown ? m_first.day() : 1;
    const int lastDay = lastMonthShown ? m_last.day() : m_date.daysInMonth();
    QStringList days;
    for (int i = firstDay; i <= lastDay; ++i)
        days << d.arg(i, 2, 10, QLatin1Char('0'));
    m_day->setItems(days, m_date.day() - firstDay);
    m_rebuilding = false;
}

void WheelDatePicker::columnsChanged()
{
    if (m_rebuilding)
        return;
    const int year = m_first.year() + m_year->current();
    // The month and day columns as they stood before this turn.
    const int oldFirstMonth = m_date.year() == m_first.year() ? m_first.month() : 1;
    // The index is read against the list still on show, so the first month comes from the old
    // m_date and not from the new year. With that same first date, turning from 31 January 2021 to
    // 2020 yields 31 January 2020, which setDate then raises to 15 March.
    const int month = std::clamp(oldFirstMonth + m_month->current(), 1, 12);
    const bool oldFirstMonthShown = m_date.year() == m_first.year() && m_date.month() == m_first.month();
    const int oldFirstDay = oldFirstMonthShown ? m_first.day() : 1;
    int day = oldFirstDay + m_day->current();
    const QDate monthStart(year, month, 1);
    // Going from 31 January to February 2023 gives the 28th. Without this the date would be
    // invalid, and setDate would jump to the last date.
    day = std::min(day, monthStart.daysInMonth());
    setDate(QDate(year, month, day));
    // A turn that the bounds held back still puts the columns back on the date.
    rebuild();
}

void WheelDatePicker::refresh()
{
    rebuild();
    update();
    for (WheelColumn* c : {m_year, m_month, m_day})
        c->update();
}

void WheelDatePicker::paintEvent(QPaintEvent*)
{
    // The centre band the picked date stands in.
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF band(4, height() / 2.0 - WheelColumn::kRowHeight / 2.0, width() - 8, WheelColumn::kRowHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.primary, t.dark ? 0.14 : 0.07));
    p.drawRoundedRect(band, 8, 8);
}

} // namespace tavo
