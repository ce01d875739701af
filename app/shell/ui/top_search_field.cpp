/*
 * Draws the search pill and derives its width and its right-hand end from the edit. Focus and text
 * changes both run sync(), which sets the clear button's visibility and steers the width
 * animation; the animated values go through applyWidth(), which also lays out the children. Focus
 * and text are not copied into members, so the edit remains the single source for painting and
 * sizing.
 */
#include "shell/ui/top_search_field.h"

#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/text_input_focus_node.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QVariantAnimation>

namespace tavo {

namespace {

constexpr int kIconLeft = 10;
// The 14 px icon ends at x 24, which leaves 6 px before the edit.
constexpr int kTextLeft = 30;

class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("topSearchClear"));
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        // A click on the button leaves the focus in the edit, so the user can go on typing.
        setFocusPolicy(Qt::NoFocus);
        // Hover events repaint the button on enter and leave; paintEvent() picks its colour by
        // underMouse().
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The filled circle of "cancel" spans 20 of its 24 units: the same disc as before.
        paintMaterialIcon(p, QRectF(rect()).adjusted(1, 1, -1, -1), "cancel",
                          underMouse() ? t.textMuted : withOpacity(t.textMuted, 0.7));
    }
};

} // namespace

TopSearchField::TopSearchField(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_node(new TextInputFocusNode(QStringLiteral("TopSearchFocus"), this)),
      m_clear(new ClearButton(this)), m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("TopSearchField"));
    setFixedSize(kNarrowWidth, kHeight);
    setCursor(Qt::IBeamCursor);
    m_edit->setObjectName(QStringLiteral("topSearchEdit"));
    m_node->attach(m_edit);
    m_anim->setDuration(kWidthMs);
    m_anim->setEasingCurve(easeInOutCubicCurve());
    connect(m_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { applyWidth(int(std::round(v.toDouble()))); });
    connect(m_node, &TextInputFocusNode::focusChanged, this, [this] { sync(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { sync(); });
    connect(m_clear, &QAbstractButton::clicked, this, &TopSearchField::clearClicked);
    // Places the children for the first time. The sync() below would not do it, since the width
    // already equals the narrow target and it returns early.
    applyWidth(kNarrowWidth);
    RefreshHub::instance().add(this, this);
    refresh();
    sync();
}

TopSearchField::~TopSearchField()
{
    // The children go after this part of the field: the edit, deleted while it has the focus,
    // still reports its focus-out, which must not reach sync() any more.
    m_node->disconnect(this);
    m_edit->disconnect(this);
    m_anim->disconnect(this);
}

void TopSearchField::applyWidth(int w)
{
    setFixedWidth(w);
    // At width 248 the edit spans x 30 to 222 and the 20 px button x 223 to 243, 4 px from the
    // top.
    m_edit->setGeometry(kTextLeft, 0, w - kTextLeft - 26, kHeight);
    m_clear->move(w - m_clear->width() - 5, (kHeight - m_clear->height()) / 2);
}

int TopSearchField::targetWidth() const
{
    return m_edit->hasFocus() || !m_edit->text().isEmpty() ? kWideWidth : kNarrowWidth;
}

bool TopSearchField::isClearShown() const
{
    return !m_edit->text().isEmpty();
}

bool TopSearchField::isBadgeShown() const
{
    return m_edit->text().isEmpty() && !m_edit->hasFocus();
}

void TopSearchField::sync()
{
    m_clear->setVisible(isClearShown());
    const int target = targetWidth();
    const bool running = m_anim->state() == QAbstractAnimation::Running;
    // Already heading for the target, or resting at it: a repaint is enough. Without this test
    // each typed character would restart a running animation.
    if ((running && m_anim->endValue().toInt() == target) || (!running && width() == target)) {
        update();
        return;
    }
    // Starting from the present width avoids a jump when the direction changes midway: blurred at
    // 220, the empty field shrinks from 220 to 196, again over the full 150 ms.
    const double from = width();
    // Changing the values or the time can emit valueChanged, which would resize the field from a
    // half-updated range; signals stay blocked until both ends are set.
    m_anim->blockSignals(true);
    m_anim->stop();
    m_anim->setStartValue(from);
    m_anim->setEndValue(double(target));
    m_anim->setCurrentTime(0);
    m_anim->blockSignals(false);
    // A hidden field takes its final width at once, so it does not animate when it is shown later.
    if (isVisible())
        m_anim->start();
    else
        applyWidth(target);
    update();
}

void TopSearchField::mousePressEvent(QMouseEvent* event)
{
    // Presses on the icon or the pill's edge land on this widget rather than on the edit, and
    // still start typing.
    m_edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TopSearchField::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_edit->setFont(t.bodyFont(13, 600));
    m_edit->setPlaceholderText(localizeText(QStringLiteral("搜索代码/名称/拼音")));
    styleBareLineEdit(m_edit, t.text, t.hint, withOpacity(t.primary, 0.35));
    m_clear->setToolTip(localizeText(QStringLiteral("清除")));
    m_clear->setAccessibleName(m_clear->toolTip());
    update();
}

void TopSearchField::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_edit->hasFocus();
    // The half-pixel inset keeps the outline inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(t.dark ? QColor(255, 255, 255, 18) : QColor(15, 23, 42, 12));
    p.setPen(focused ? QPen(withOpacity(t.primary, 0.7), 1.2) : QPen(borderColor(t.dark), 0.8));
    p.drawRoundedRect(pill, 14, 14);
    paintMaterialIcon(p, QRectF(kIconLeft, (height() - 14) / 2.0, 14, 14), "search", focused ? t.primary : t.textMuted);
    // Badge and clear button share the right end but never overlap: one needs empty text, the
    // other needs some.
    if (isBadgeShown()) {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(int(std::round(t.scaled(10))));
        p.setFont(mono);
        const QFontMetricsF fm(mono);
        const qreal w = fm.horizontalAdvance(kShortcutBadge) + 10;
        // The badge leaves 5 px on both sides of its text and 6 px to the field's edge. A 36 px
        // text in the 196 px field gives a 46 px badge at x 144.
        const QRectF badge(width() - w - 6, (height() - 18) / 2.0, w, 18);
        p.setPen(QPen(borderColor(t.dark), 0.8));
        p.setBrush(t.dark ? QColor(255, 255, 255, 12) : QColor(255, 255, 255, 200));
        p.drawRoundedRect(badge, 5, 5);
        p.setPen(t.textMuted);
        p.drawText(badge, Qt::AlignCenter, kShortcutBadge);
    }
}

} // namespace tavo
