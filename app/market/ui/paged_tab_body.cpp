/*
 * Slides between pages by moving child widgets. The fractional position is the shared state: the
 * animation or a jump sets it, place() turns it into geometry and visibility, building bodies as
 * they come within one page of it, and setPosition() reports the nearest page when that changes. A
 * switch ends in finishSwitch(), which runs the waiting callback.
 */
#include "market/ui/paged_tab_body.h"

#include "widgets/ui/motion.h"

#include <QSet>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

KeepAliveTabBody::KeepAliveTabBody(const QString& pageKey, QWidget* body, const QMargins& margins, QWidget* parent)
    : QWidget(parent), m_body(body)
{
    setObjectName(pageKey);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(margins);
    col->setSpacing(0);
    col->addWidget(body);
}

PagedTabBody::PagedTabBody(QWidget* parent) : QWidget(parent)
{
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(kSwitchMs);
    m_anim->setEasingCurve(easeOutCubicCurve());
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPosition(v.toDouble()); });
    connect(m_anim, &QVariantAnimation::finished, this, [this] { finishSwitch(); });
}

void PagedTabBody::setPages(const QList<Page>& pages, int index)
{
    m_anim->stop();
    m_pages = pages;
    // An empty list gives position 0. m_reported is set along with it, so new pages don't emit
    // pageChanged().
    m_position = std::clamp(index, 0, std::max(0, int(pages.size()) - 1));
    m_reported = int(m_position);
    place();
    finishSwitch();
}

QStringList PagedTabBody::pageKeys() const
{
    QStringList keys;
    for (const Page& p : m_pages)
        keys << p.key;
    return keys;
}

bool PagedTabBody::isAnimating() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

void PagedTabBody::animateToPage(int index, std::function<void()> finished)
{
    // Stopping an animation midway doesn't emit finished(), so the callback of the interrupted
    // switch is run here before the new one replaces it. m_position stays where the slide was cut
    // off, and the next slide starts there.
    if (m_anim->state() == QAbstractAnimation::Running) {
        m_anim->stop();
        finishSwitch();
    }
    m_finished = std::move(finished);
    index = std::clamp(index, 0, std::max(0, int(m_pages.size()) - 1));
    if (std::abs(index - m_position) < 1e-9) {
        finishSwitch();
        return;
    }
    m_anim->setStartValue(m_position);
    m_anim->setEndValue(double(index));
    m_anim->start();
}

void PagedTabBody::jumpToPage(int index)
{
    m_anim->stop();
    setPosition(std::clamp(index, 0, std::max(0, int(m_pages.size()) - 1)));
    finishSwitch();
}

void PagedTabBody::finishSwitch()
{
    // The member is emptied before the call, so the callback may start another switch without
    // being run twice.
    if (auto done = std::exchange(m_finished, nullptr))
        done();
}

void PagedTabBody::setPosition(double position)
{
    m_position = position;
    place();
    // Halves round up: at 0.49 page 0 is still the nearest, at 0.5 it is page 1.
    const int nearest = int(std::lround(position));
    if (nearest != m_reported) {
        m_reported = nearest;
        Q_EMIT pageChanged(nearest);
    }
}

KeepAliveTabBody* PagedTabBody::ensureBuilt(int index)
{
    const Page& page = m_pages[index];
    if (KeepAliveTabBody* built = m_built.value(page.key))
        return built;
    auto* body = new KeepAliveTabBody(page.key, page.build ? page.build() : new QWidget, page.margins, this);
    m_built.insert(page.key, body);
    return body;
}

void PagedTabBody::place()
{
    QSet<KeepAliveTabBody*> shown;
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        // Only the pages in view are built and shown; the others keep their state out of sight.
        if (std::abs(i - m_position) >= 1)
            continue;
        KeepAliveTabBody* body = ensureBuilt(i);
        // At position 0.25 and width 800, page 0 sits at x = -200 and page 1 at x = 600.
        body->setGeometry(int(std::lround((i - m_position) * w)), 0, w, height());
        shown.insert(body);
    }
    // Goes through the built bodies rather than m_pages, so the body of a tab that is no longer
    // listed is hidden too.
    for (KeepAliveTabBody* body : std::as_const(m_built)) {
        if (shown.contains(body)) {
            body->show();
        } else {
            body->hide();
        }
    }
}

void PagedTabBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace tavo
