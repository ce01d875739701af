#include "widgets/ui/delayed_tooltip.h"

#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace tavo {

DelayedToolTip* DelayedToolTip::install(QWidget* widget, int waitMs, Text text)
{
    return new DelayedToolTip(widget, waitMs, std::move(text));
}

DelayedToolTip::DelayedToolTip(QWidget* widget, int waitMs, Text text)
    : QObject(widget), m_widget(widget), m_text(std::move(text)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(waitMs);
    connect(m_timer, &QTimer::timeout, this, &DelayedToolTip::showNow);
    widget->installEventFilter(this);
    widget->setAttribute(Qt::WA_Hover);
}

void DelayedToolTip::setWait(int waitMs)
{
    m_timer->setInterval(waitMs);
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
    QToolTip::showText(QCursor::pos(), text, m_widget);
}

bool DelayedToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Enter:
            m_timer->start();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            m_timer->stop();
            QToolTip::hideText();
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
