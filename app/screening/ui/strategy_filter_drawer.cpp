/*
 * Covers the page with a child widget that paints a scrim and slides m_box in over the right edge.
 * m_slide, from 0 to 1, drives both: open() and close() animate it from its present value, and
 * each step moves the box through place() and repaints the scrim. m_open holds the wanted state
 * and changes at once, before the movement, so the end of the animation can tell whether to hide
 * the widget. refresh() sets texts and styles for the theme and the orientation and ends in
 * place(), and it also runs when the page is resized while the drawer is visible.
 */
#include "screening/ui/strategy_filter_drawer.h"

#include "platform/haptics.h"
#include "screening/strategy_hit_filters.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/layout_context.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

// The page must not be null: it becomes the parent, gets the event filter and supplies the size
// and layout the drawer follows.
StrategyFilterDrawer::StrategyFilterDrawer(Callbacks callbacks, QWidget* page)
    : QWidget(page), m_callbacks(std::move(callbacks)), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("strategyFilterDrawer"));
    // Lets open() give the drawer the keyboard focus, so that Escape arrives in keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    hide();
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("strategyFilterDrawerBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(m_box);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kBodyPadding, 16, 10, 10);
    headerRow->setSpacing(10);
    auto* headings = new QVBoxLayout;
    headings->setSpacing(2);
    m_heading = new QLabel(header);
    m_heading->setObjectName(QStringLiteral("drawerHeading"));
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("drawerTitle"));
    headings->addWidget(m_heading);
    headings->addWidget(m_title);
    headerRow->addLayout(headings, 1);
    m_closeButton = new IconButton("close", 32, 18, header);
    m_closeButton->setObjectName(QStringLiteral("drawerClose"));
    headerRow->addWidget(m_closeButton, 0, Qt::AlignTop);
    column->addWidget(header);

    m_scroll = new QScrollArea(m_box);
    m_scroll->setObjectName(QStringLiteral("drawerBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body's content takes the viewport's width, so with the horizontal bar off the panel has
    // to fit bodyWidth().
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto* footer = new QWidget(m_box);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(kBodyPadding, 10, kBodyPadding, 16);
    footerRow->setSpacing(12);
    GradientButton::Options ro;
    ro.label = QStringLiteral("重置");
    ro.outlined = true;
    ro.height = 40;
    // Reset leaves the drawer open, so filters can be set again at once; confirm below closes it.
    ro.onPressed = [this] {
        hapticLightImpact();
        if (m_callbacks.reset)
            m_callbacks.reset();
    };
    m_reset = new GradientButton(ro, footer);
    m_reset->setObjectName(QStringLiteral("drawerReset"));
    GradientButton::Options co;
    co.label = QStringLiteral("确定");
    co.height = 40;
    // The confirm callback runs before close(), so the owner has handled the choice by the time
    // closed() is emitted.
    co.onPressed = [this] {
        hapticMediumImpact();
        if (m_callbacks.confirm)
            m_callbacks.confirm();
        close();
    };
    m_confirm = new GradientButton(co, footer);
    m_confirm->setObjectName(QStringLiteral("drawerConfirm"));
    // Both buttons may expand and have the same stretch, so they share the footer's width evenly.
    m_reset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    footerRow->addWidget(m_reset, 1);
    footerRow->addWidget(m_confirm, 1);
    column->addWidget(footer);

    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        close();
    });
    m_animation->setDuration(kSlideMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_slide = v.toDouble();
        place();
        update();
    });
    // One animation serves both directions, so its end hides the drawer only if it was closing.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            hide();
    });
    page->installEventFilter(this);
    RefreshHub::instance().add(this, this);
    refresh();
}

bool StrategyFilterDrawer::landscape() const
{
    return isLandscape(layoutContextOf(parentWidget()));
}

double StrategyFilterDrawer::drawerWidth() const
{
    return strategyFilterDrawerWidth(layoutContextOf(parentWidget()).windowSize);
}

int StrategyFilterDrawer::bodyWidth() const
{
    // Rounds down as place() does, then takes off the padding on both sides: a drawer 360.7 wide
    // gives 360 - 32 = 328. A very narrow one gives 0, not a negative width.
    return std::max(0, int(std::floor(drawerWidth())) - 2 * kBodyPadding);
}

QRect StrategyFilterDrawer::panelRect() const
{
    // This moves while the drawer slides; closed, the box lies just past the right edge.
    return m_box->geometry();
}

// Geometry and styles are set before show(), so the first visible frame is already laid out, and
// raise() puts the drawer over the page's other children. The slide starts from m_slide: reopened
// at 0.4 on its way out, the panel goes on from 0.4 without a jump. A call while open does
// nothing.
void StrategyFilterDrawer::open()
{
    if (m_open)
        return;
    m_open = true;
    setGeometry(parentWidget()->rect());
    refresh();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_animation->stop();
    m_animation->setStartValue(m_slide);
    m_animation->setEndValue(1.0);
    m_animation->start();
}

// closed() is emitted at once, while the panel is still sliding out; the widget hides only when
// the animation finishes. The early return limits the signal to one per opening, even if clicks or
// Escape come during the slide.
void StrategyFilterDrawer::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_animation->stop();
    m_animation->setStartValue(m_slide);
    m_animation->setEndValue(0.0);
    m_animation->start();
    Q_EMIT closed();
}

void StrategyFilterDrawer::setPageTitle(const QString& title)
{
    // The title is kept unlocalized in a property, because the label's own text is the localized
    // form. refresh() can then localize it anew each time from the source string.
    m_title->setProperty("pageTitle", title);
    refresh();
}

void StrategyFilterDrawer::setPanel(QWidget* panel)
{
    // The scroll area holds the wrapper made below, not the panel itself, so deleting the wrapper
    // deletes the old panel as its child. deleteLater() waits for the event loop, so a handler of
    // the old panel that led here can still return.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_panel = panel;
    // A null panel leaves the body empty.
    if (panel) {
        auto* holder = new QWidget;
        holder->setAutoFillBackground(false);
        auto* col = new QVBoxLayout(holder);
        col->setContentsMargins(kBodyPadding, 4, kBodyPadding, 12);
        col->addWidget(panel);
        // The stretch takes the spare height, so a short panel stays at the top.
        col->addStretch(1);
        m_scroll->setWidget(holder);
        holder->setAutoFillBackground(false); // setWidget turns it on: the drawer's surface shows through
    }
}

void StrategyFilterDrawer::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool wide = landscape();
    // HexArgb writes the alpha into the style sheet; plain name() would drop it.
    m_box->setStyleSheet(QStringLiteral("#strategyFilterDrawerBox { background: %1; border-left: 1px solid %2; }")
                             .arg(t.surface.name(QColor::HexArgb), t.border.name(QColor::HexArgb)));
    m_heading->setText(localizeText(QStringLiteral("筛选条件")));
    m_heading->setFont(t.titleFont(wide ? 20 : 28, 700));
    m_heading->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(m_title->property("pageTitle").toString()));
    if (wide) {
        // A small chip beside the close icon.
        m_title->setFont(t.bodyFont(12, 600));
        m_title->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                                   .arg(t.primary.name(), withOpacity(t.primary, 0.12).name(QColor::HexArgb)));
    } else {
        m_title->setFont(t.bodyFont(14, 500));
        m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    }
    // Keeps the label no wider than its text, or the chip's background would stretch over the
    // whole heading column.
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // The close icon shows in landscape only; in portrait the scrim, Escape and the confirm button
    // close the drawer.
    m_closeButton->setVisible(wide);
    m_closeButton->setToolTip(localizeText(QStringLiteral("关闭")));
    place();
    update();
}

// Puts the box at its place for m_slide. On a page 1000 wide with a drawer of 360, slide 0 gives x
// = 1000 (just outside), 0.5 gives 820 and 1 gives 640. The box keeps its full width throughout,
// so its content is not laid out again at each step.
void StrategyFilterDrawer::place()
{
    if (!parentWidget())
        return;
    if (geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    const int w = int(std::floor(drawerWidth()));
    const int x = width() - int(std::lround(w * m_slide));
    m_box->setGeometry(x, 0, w, height());
}

void StrategyFilterDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor scrim = ThemeTokens::current().scrim;
    // The scrim fades with the slide and its own alpha is replaced: half way in it is 0.16.
    scrim.setAlphaF(0.32 * m_slide);
    p.fillRect(rect(), scrim);
}

// Presses are accepted inside the box as well, so none that reach the drawer go on to the page
// underneath.
void StrategyFilterDrawer::mousePressEvent(QMouseEvent* event)
{
    if (!m_box->geometry().contains(event->position().toPoint()))
        close();
    event->accept();
}

void StrategyFilterDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only watches: the page still gets its event. A hidden drawer skips the work, since open() takes
// the page's rect and refreshes anyway.
bool StrategyFilterDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        refresh();
    return QWidget::eventFilter(watched, event);
}

} // namespace tavo
