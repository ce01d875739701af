/*
 * Shows a filter as a small clickable field and opens a picker for it. The options hold the counts
 * and the filter, and setters change them and then call refresh, which renews the accessible name,
 * the size and the painting. Colours follow from the filter, the hover state and the theme; a
 * change of state blends from the look on screen to the new one. A pick is only reported through
 * onChanged, so the field shows the new filter once its owner calls setFilter.
 */
#include "screening/ui/industry_filter_field.h"

#include "platform/haptics.h"
#include "widgets/ui/material_icon.h"
#include "screening/ui/industry_picker_dialog.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {
constexpr double kPadH = 10;
constexpr double kFilterIcon = 14;
constexpr double kFilterGap = 6;
constexpr double kArrow = 12;
constexpr double kFilterRadius = 8;
constexpr double kPillPadH = 6;
} // namespace

IndustryFilterField::IndustryFilterField(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_animation(new QVariantAnimation(this))
{
    // The size policy decides who sets the width: an expanding field takes what its layout gives,
    // a fixed one is set to its content width by refresh.
    setObjectName(QStringLiteral("IndustryFilterField"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(int(std::lround(m_options.height)));
    setSizePolicy(m_options.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(kAnimationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    // Progress starts at 1, so this look is not blended yet; it just gives the first blend's start
    // valid colours.
    m_from = targetLook();
    RefreshHub::instance().add(this, this);
    refresh();
}

// A picker that is already open keeps the lists it was created with; the new counts reach the next
// one.
void IndustryFilterField::setCounts(QList<IndustryCount> inView, QList<IndustryCount> all)
{
    m_options.inView = std::move(inView);
    m_options.all = std::move(all);
    refresh();
}

void IndustryFilterField::setFilter(std::optional<QString> filter)
{
    // An unchanged filter returns early, so setting it again does not restart the colour blend.
    if (filter == m_options.filter)
        return;
    // The look is taken before the filter changes, because currentLook blends towards a target
    // that depends on the filter. Taken afterwards, the blend would start from the wrong colours.
    const Look before = currentLook();
    m_options.filter = std::move(filter);
    animateFrom(before);
    refresh();
}

QString IndustryFilterField::labelText() const
{
    return m_options.filter ? localizeName(*m_options.filter) : localizeText(QStringLiteral("行业筛选"));
}

// The first number counts the chosen industry in the filtered list, the second in the full one, so
// 3 of 5 hits left reads "3/5".
std::optional<QString> IndustryFilterField::pillText() const
{
    if (!m_options.filter)
        return std::nullopt;
    return QStringLiteral("%1/%2")
        .arg(industryCountOf(m_options.inView, *m_options.filter))
        .arg(industryCountOf(m_options.all, *m_options.filter));
}

QFont IndustryFilterField::labelFont() const
{
    return ThemeTokens::current().bodyFont(12.5, m_options.filter ? 600 : 500);
}

QFont IndustryFilterField::pillFont() const
{
    return ThemeTokens::current().numberFont(10.5, 700);
}

// A label 50 wide without a pill gives 1 + 10 + 14 + 6 + 50 + 1 = 82, then 6 + 12 + 10 - 2 + 1
// more, 109 in all. Any change to the spacing in paintEvent has to be made here too, or a field of
// fixed width cuts its label.
double IndustryFilterField::contentWidth() const
{
    // As the paint lays it out: outline, padding, icon, label, pill, arrow, padding; one pixel to spare.
    double w = 1 + kPadH + kFilterIcon + kFilterGap + QFontMetricsF(labelFont()).horizontalAdvance(labelText()) + 1;
    if (const auto pill = pillText())
        w += kFilterGap + QFontMetricsF(pillFont()).horizontalAdvance(*pill) + 2 * kPillPadH;
    return std::ceil(w + kFilterGap + kArrow + kPadH - 2 + 1);
}

QSize IndustryFilterField::sizeHint() const
{
    return QSize(int(contentWidth()), int(std::lround(m_options.height)));
}

QSize IndustryFilterField::minimumSizeHint() const
{
    if (!m_options.expand)
        return sizeHint();
    // An expanding field may shrink until about 40 pixels are left for the label and pill, 92 in
    // all; the label is then elided by the paint.
    return QSize(int(kPadH * 2 + kFilterIcon + kFilterGap + kArrow + 40), int(std::lround(m_options.height)));
}

IndustryFilterField::Look IndustryFilterField::targetLook() const
{
    const ThemeTokens& t = ThemeTokens::current();
    Look l;
    // A set filter comes before hover: hovering then strengthens just the border, from 0.5 to
    // 0.75, and leaves background and text alone.
    if (m_options.filter) {
        l.background = withOpacity(t.primary, t.dark ? 0.18 : 0.10);
        l.border = withOpacity(t.primary, m_hovered ? 0.75 : 0.5);
        l.text = t.primary;
    } else if (m_hovered) {
        l.background = t.dark ? withOpacity(Qt::white, 0.08) : withOpacity(Qt::black, 0.05);
        l.border = withOpacity(t.primary, 0.45);
        l.text = t.text;
    } else {
        l.background = t.dark ? withOpacity(Qt::white, 0.04) : withOpacity(Qt::white, 0.75);
        l.border = borderColor(t.dark);
        l.text = t.textMuted;
    }
    return l;
}

// Works out the blend for this moment, so a blend that is interrupted halfway can hand its present
// colours to the next one.
IndustryFilterField::Look IndustryFilterField::currentLook() const
{
    const Look to = targetLook();
    if (m_progress >= 1)
        return to;
    return {mixColor(m_from.background, to.background, m_progress), mixColor(m_from.border, to.border, m_progress),
            mixColor(m_from.text, to.text, m_progress)};
}

// Callers pass the look from before their change and call this after it. The old run is stopped
// before progress goes back to 0. A hidden field skips the animation and jumps to the end, so it
// has its final colours when shown.
void IndustryFilterField::animateFrom(const Look& from)
{
    m_from = from;
    m_animation->stop();
    m_progress = 0;
    if (isVisible())
        m_animation->start();
    else
        m_progress = 1;
    update();
}

// Runs after changes to counts or filter and when the hub asks for it. Fonts and localized texts
// affect the width, so a fixed field is measured again here.
void IndustryFilterField::refresh()
{
    setAccessibleName(labelText() + (pillText() ? QStringLiteral(" ") + *pillText() : QString()));
    updateGeometry();
    if (!m_options.expand)
        setFixedWidth(int(contentWidth()));
    update();
}

void IndustryFilterField::enterEvent(QEnterEvent* event)
{
    const Look before = currentLook();
    m_hovered = true;
    animateFrom(before);
    QWidget::enterEvent(event);
}

void IndustryFilterField::leaveEvent(QEvent* event)
{
    const Look before = currentLook();
    m_hovered = false;
    // Leaving drops the press as well, so a later release does not count as a tap.
    m_pressed = false;
    animateFrom(before);
    QWidget::leaveEvent(event);
}

IndustryPickerDialog* IndustryFilterField::openPicker()
{
    // A picker that is still playing its closing animation does not count as open, so a click then
    // creates a new one.
    if (m_picker && !m_picker->isClosing())
        return m_picker;
    hapticLightImpact();
    // The callback holds a guarded pointer, because the field may be gone by the time a pick
    // arrives; the pick is then dropped.
    QPointer<IndustryFilterField> self(this);
    m_picker = new IndustryPickerDialog(this, m_options.inView, m_options.all, m_options.filter,
                                        [self](const std::optional<QString>& industry) {
                                            if (self && self->m_options.onChanged)
                                                self->m_options.onChanged(industry);
                                        });
    m_picker->present();
    return m_picker;
}

void IndustryFilterField::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void IndustryFilterField::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs the left button pressed on the field and released inside it; dragging out before
    // letting go cancels it.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tapped)
        openPicker();
}

void IndustryFilterField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        openPicker();
        return;
    }
    QWidget::keyPressEvent(event);
}

void IndustryFilterField::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const Look look = currentLook();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? withOpacity(t.primary, 0.85) : look.border, hasFocus() ? 1.2 : 0.8));
    p.setBrush(look.background);
    p.drawRoundedRect(box, kFilterRadius, kFilterRadius);

    const double cy = box.center().y();
    double x = box.left() + kPadH;
    paintMaterialIcon(p, QRectF(x, cy - kFilterIcon / 2, kFilterIcon, kFilterIcon), "factory", look.text);
    x += kFilterIcon + kFilterGap;

    const double arrowLeft = box.right() - kPadH + 2 - kArrow;
    const std::optional<QString> pill = pillText();
    const QFontMetricsF pm(pillFont());
    const double pillW = pill ? pm.horizontalAdvance(*pill) + 2 * kPillPadH : 0;
    // What remains between the icon and the arrow after the pill goes to the label, held at zero
    // in a very narrow field.
    const double labelRoom = std::max(0.0, arrowLeft - kFilterGap - (pill ? pillW + kFilterGap : 0) - x);
    const QFont lf = labelFont();
    const QFontMetricsF lm(lf);
    const QString label = lm.elidedText(labelText(), Qt::ElideRight, labelRoom);
    p.setFont(lf);
    p.setPen(look.text);
    // An expanding field gives the label all the room, which pushes the pill over to the arrow;
    // otherwise the pill follows the end of the text.
    const double labelW = m_options.expand ? labelRoom : std::min(labelRoom, lm.horizontalAdvance(label) + 1);
    p.drawText(QRectF(x, box.top(), labelW, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    x += labelW;
    if (pill) {
        // The pill keeps at least 4 pixels free above and below: at a height of 28 the box is 27
        // high and the pill at most 19.
        const double ph = std::min(box.height() - 8, pm.height() + 3);
        const QRectF pr(x + kFilterGap, cy - ph / 2, pillW, ph);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.primary, t.dark ? 0.28 : 0.16));
        p.drawRoundedRect(pr, ph / 2, ph / 2);
        p.setFont(pillFont());
        p.setPen(t.primary);
        p.drawText(pr, Qt::AlignCenter, *pill);
    }
    // The font's triangle fills a third of its square: drawn at 20 around the arrow's place.
    paintMaterialIcon(p, QRectF(arrowLeft + kArrow / 2 - 10, cy - 10, 20, 20), "arrow_drop_down", look.text);
}

} // namespace tavo
