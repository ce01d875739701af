/*
 * Shows a tooltip once the pointer has stayed on a widget, or on one of its areas, for a set wait.
 * An event filter on the widget drives a single-shot timer, whose timeout runs showNow. Enter
 * starts the wait, and Leave, Hide or a press ends it. When m_areaAt is set, pointer moves go
 * through pointerAt, which keeps the current area in m_area and restarts the wait when that area
 * changes.
 */
#include "widgets/ui/delayed_tooltip.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace tavo {

QString plainToolTipText(const QString& text)
{
    if (text.isEmpty())
        return {};
    // The paragraph tag makes Qt read the result as rich text, so the escaped characters come out
    // literally and the pre style keeps the spacing.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

DelayedToolTip* DelayedToolTip::install(QWidget* widget, int waitMs, Text text, Qt::TextFormat format)
{
    return new DelayedToolTip(widget, waitMs, std::move(text), format);
}

DelayedToolTip* DelayedToolTip::installForAreas(QWidget* widget, AreaAt areaAt)
{
    // The zero wait and empty text are never used: pointerAt sets each area's wait before starting
    // the timer, and currentText reads the area.
    auto* tip = new DelayedToolTip(widget, 0, {}, Qt::PlainText);
    tip->m_areaAt = std::move(areaAt);
    return tip;
}

DelayedToolTip::DelayedToolTip(QWidget* widget, int waitMs, Text text, Qt::TextFormat format)
    : QObject(widget), m_widget(widget), m_text(std::move(text)), m_format(format), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(waitMs);
    connect(m_timer, &QTimer::timeout, this, &DelayedToolTip::showNow);
    widget->installEventFilter(this);
    widget->setAttribute(Qt::WA_Hover);
}

void DelayedToolTip::setWait(int waitMs)
{
    // With areas this lasts only until pointerAt sets the next area's wait.
    m_timer->setInterval(waitMs);
}

QString DelayedToolTip::currentText() const
{
    if (m_areaAt)
        return m_area ? m_area->text : QString();
    return m_text ? m_text() : QString();
}

bool DelayedToolTip::isPending() const
{
    return m_timer->isActive();
}

void DelayedToolTip::showNow()
{
    if (!m_widget || !m_widget->isVisible() || !m_widget->underMouse())
        return;
    const QString text = currentText();
    if (text.isEmpty())
        return;
    if (m_areaAt) {
        // The content may have moved under a resting pointer (a scroll, a reload).
        const auto now = m_areaAt(m_widget->mapFromGlobal(QCursor::pos()));
        // The text is not empty here, so currentText found an area and m_area can be dereferenced.
        if (!now || now->rect != m_area->rect || now->text != text)
            return;
        QToolTip::showText(QCursor::pos(), m_area->format == Qt::RichText ? text : plainToolTipText(text), m_widget,
                           m_area->rect);
        return;
    }
    QToolTip::showText(QCursor::pos(), m_format == Qt::RichText ? text : plainToolTipText(text), m_widget);
}

void DelayedToolTip::pointerAt(const QPoint& pos)
{
    std::optional<Area> area = m_areaAt(pos);
    // An area without text counts as no area, so moving onto it hides the tooltip and starts no
    // wait.
    if (area && area->text.isEmpty())
        area.reset();
    // Moves inside one area must not restart the wait. A change of only waitMs or format counts as
    // the same area.
    const bool same = area.has_value() == m_area.has_value()
        && (!area || (area->rect == m_area->rect && area->text == m_area->text));
    if (same)
        return;
    stop();
    m_area = std::move(area);
    if (m_area) {
        m_timer->setInterval(m_area->waitMs);
        m_timer->start();
    }
}

void DelayedToolTip::stop()
{
    m_timer->stop();
    QToolTip::hideText();
}

bool DelayedToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Enter:
            if (m_areaAt)
                pointerAt(m_widget->mapFromGlobal(QCursor::pos()));
            else
                m_timer->start();
            break;
        case QEvent::MouseMove:
            if (m_areaAt)
                pointerAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            stop();
            // Forgetting the area lets the wait start again when the pointer comes back to it.
            m_area.reset();
            break;
        case QEvent::MouseButtonPress:
            // The area stays current: the tooltip comes back only in the next area.
            stop();
            break;
        case QEvent::ToolTip:
            return true; // the wait above decides, not Qt's global delay
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavo
