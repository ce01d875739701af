/*
 * Lets a wheel turn or a left drag at the top of the content build up a pull distance; setPull()
 * asks for a refresh when it reaches the threshold, and release() ends the gesture. The gesture's
 * state is separate from m_refreshing, which a timer ends through finishRefresh(), so the spinner
 * can outlast the pull. A wheel has no release event, so an idle timer stands in for it.
 */
#include "widgets/ui/pull_refresh_area.h"

#include "widgets/ui/progress_spinner.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

namespace tavo {

namespace {
constexpr int kSpinner = 22;
constexpr int kRefreshShownMs = 1000;
constexpr double kDragResistance = 0.5; // a drag pulls half its distance
} // namespace

PullRefreshArea::PullRefreshArea(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // A child of the area and not of its content, so it floats in place while the content scrolls.
    m_spinner = new ProgressSpinner(kSpinner, this);
    m_spinner->hide();
    m_wheelIdle = new QTimer(this);
    m_wheelIdle->setSingleShot(true);
    m_wheelIdle->setInterval(kWheelIdleMs);
    connect(m_wheelIdle, &QTimer::timeout, this, [this] { release(); });
    m_refreshEnd = new QTimer(this);
    m_refreshEnd->setSingleShot(true);
    m_refreshEnd->setInterval(kRefreshShownMs);
    connect(m_refreshEnd, &QTimer::timeout, this, [this] { finishRefresh(); });
}

bool PullRefreshArea::atTop() const
{
    // Also true when the content fits and there is nothing to scroll.
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

// m_asked allows one request per gesture: falling below the threshold and passing it again asks
// for nothing until release() clears it. The refresh state is set before the signal, so a slot
// already finds the refresh under way.
void PullRefreshArea::setPull(double pull)
{
    m_pull = std::max(0.0, pull);
    if (m_pull >= m_threshold && !m_asked) {
        m_asked = true;
        m_refreshing = true;
        m_refreshEnd->start();
        Q_EMIT refreshRequested();
    }
    placeSpinner();
}

// Leaves m_refreshing alone, so a refresh that was asked for keeps its spinner.
void PullRefreshArea::release()
{
    if (m_dragging)
        qApp->removeEventFilter(this);
    m_pull = 0;
    m_asked = false;
    m_dragging = false;
    placeSpinner();
}

void PullRefreshArea::finishRefresh()
{
    m_refreshing = false;
    m_refreshEnd->stop();
    placeSpinner();
}

void PullRefreshArea::placeSpinner()
{
    const bool shown = m_refreshing || m_pull > 0;
    if (!shown) {
        m_spinner->hide();
        return;
    }
    // The spinner's centre follows at half the pull, stopping at the threshold. With a threshold
    // of 60, a full pull puts its top at 30 - 11 = 19, while a pull of 10 gives 5 - 11 = -6,
    // raised to 2.
    const double reach = m_refreshing ? m_threshold : std::min<double>(m_pull, m_threshold);
    const int y = int(reach / 2) - kSpinner / 2;
    m_spinner->move((width() - kSpinner) / 2, std::max(2, y));
    m_spinner->show();
    m_spinner->raise();
}

void PullRefreshArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeSpinner();
}

void PullRefreshArea::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    // Devices without pixel deltas report angles; a common wheel notch of 120 counts as a pull of
    // 60.
    const double dy = pixels.isNull() ? event->angleDelta().y() / 2.0 : pixels.y();
    const double dx = pixels.isNull() ? event->angleDelta().x() : pixels.x();
    if (dy > 0 && std::abs(dy) > std::abs(dx) && atTop()) {
        event->accept();
        setPull(m_pull + dy);
        // Starting it again restarts the countdown, so the pull ends kWheelIdleMs after the last
        // wheel step.
        m_wheelIdle->start();
        return;
    }
    // A turn the other way, or sideways, drops the pull before the content scrolls as usual.
    if (m_pull > 0)
        release();
    QScrollArea::wheelEvent(event);
}

bool PullRefreshArea::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && atTop() && !m_dragging) {
            m_dragging = true;
            m_pressY = e->position().y();
            // The release is caught wherever it goes: the reload a pull asks for may rebuild the
            // content under the pointer, and the release then reaches a widget that never hands it on.
            qApp->installEventFilter(this);
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            auto* e = static_cast<QMouseEvent*>(event);
            // Moving 60 down pulls 30; moving above the press point gives a negative value, which
            // setPull() raises to 0.
            setPull((e->position().y() - m_pressY) * kDragResistance);
        }
        break;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

// Installed on the application only while a drag lasts, so it sees events meant for other widgets
// too. A move without the left button held means the release went unseen, and ends the drag as
// well.
bool PullRefreshArea::eventFilter(QObject* watched, QEvent* event)
{
    // Only ends the drag here: a reload asked for in the middle of another widget's event could
    // delete that widget under it.
    if (m_dragging
        && (event->type() == QEvent::MouseButtonRelease
            || (event->type() == QEvent::MouseMove && !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))))
        release();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tavo
