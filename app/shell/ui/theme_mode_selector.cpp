/*
 * Shows three exclusive buttons in a capsule and keeps them in step with a theme controller. A
 * click only sets the controller's mode; its changed signal then runs refresh, which checks the
 * matching button, renews the labels and takes over the brightness. The selector paints the
 * capsule, and each button paints its own highlight and icon over it, asking the selector for the
 * brightness.
 */
#include "shell/ui/theme_mode_selector.h"
#include "widgets/ui/material_icon.h"

#include "theme/colors.h"
#include "text/localization.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace tavo {

namespace {

constexpr int kButtonWidth = 36;
constexpr int kModeSelectorHeight = 32;
constexpr qreal kCapsuleRadius = 18;
constexpr qreal kButtonRadius = 16;
constexpr qreal kIconSize = 16;

class ModeButton : public QAbstractButton {
public:
    ModeButton(ThemeMode mode, ThemeModeSelector* owner)
        : QAbstractButton(owner), m_mode(mode), m_owner(owner)
    {
        setCheckable(true);
        // Qt applies this among buttons with the same parent, so all three must be direct children
        // of the selector.
        setAutoExclusive(true);
        setFixedSize(kButtonWidth, kModeSelectorHeight);
        setCursor(Qt::PointingHandCursor);
        // Focus comes by the Tab key and not by a click, so pressing a button with the mouse does
        // not bring up the focus outline.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool dark = m_owner->isDarkStyle();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            // Soft shadow (black at 0.1, offset 0/1, blur 4), built from a few widening layers.
            for (int i = 4; i >= 1; --i) {
                // Each layer has alpha 6 (25.5 / 4 = 6.375, rounded). The four grow by 2, 1.5, 1
                // and 0.5, so they overlap most near the button and the shadow fades outwards.
                QColor shade(0, 0, 0, int(std::lround(255 * 0.1 / 4)));
                p.setPen(Qt::NoPen);
                p.setBrush(shade);
                const qreal g = i * 0.5;
                p.drawRoundedRect(r.translated(0, 1).adjusted(-g, -g, g, g), kButtonRadius, kButtonRadius);
            }
            p.setBrush(dark ? QColor(0x4A, 0x55, 0x68) : QColor(Qt::white));
            p.drawRoundedRect(r, kButtonRadius, kButtonRadius);
        }
        if (hasFocus()) {
            p.setPen(QPen(themeAccentColor(dark), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, kButtonRadius, kButtonRadius);
        }
        const QColor ink = isChecked() ? (dark ? QColor(0xE2, 0xE8, 0xF0) : QColor(0x2D, 0x37, 0x48))
                                       : (dark ? QColor(0xA0, 0xAE, 0xC0) : QColor(0x71, 0x80, 0x96));
        // In a button of 36 by 32 the 16-unit icon starts at (10, 8).
        const QRectF icon(QPointF(width() / 2.0 - kIconSize / 2, height() / 2.0 - kIconSize / 2), QSizeF(kIconSize, kIconSize));
        switch (m_mode) {
        case ThemeMode::System: paintMaterialIcon(p, icon, "brightness_auto", ink); break;
        case ThemeMode::Light: paintMaterialIcon(p, icon, "light_mode", ink); break;
        case ThemeMode::Dark: paintMaterialIcon(p, icon, "dark_mode", ink); break;
        }
    }

private:
    ThemeMode m_mode;
    ThemeModeSelector* m_owner;
};

// The order must match the numeric values of ThemeMode, because m_buttons is filled in this order
// but looked up by int(mode).
constexpr ThemeMode kModes[3] = {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark};

} // namespace

ThemeModeSelector::ThemeModeSelector(ThemeController* controller, bool dark, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_dark(dark)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto* b = new ModeButton(kModes[i], this);
        m_buttons[i] = b;
        row->addWidget(b);
        const ThemeMode mode = kModes[i];
        connect(b, &QAbstractButton::clicked, this, [this, mode]() {
            if (m_controller)
                m_controller->setThemeMode(mode);
        });
    }
    setFixedSize(sizeHint());
    if (m_controller)
        connect(m_controller, &ChangeNotifier::changed, this, [this]() { refresh(); });
    RefreshHub::instance().add(this, this);
    refresh();
}

QAbstractButton* ThemeModeSelector::button(ThemeMode mode) const
{
    return m_buttons[int(mode)];
}

void ThemeModeSelector::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    update();
    // The buttons hold no brightness of their own and read it while painting, so they are
    // repainted too.
    for (auto* b : m_buttons)
        b->update();
}

void ThemeModeSelector::refresh()
{
    // Without a controller no button gets checked or labelled, and the brightness from the
    // constructor stays.
    if (!m_controller)
        return;
    // setChecked does not emit clicked, so showing the controller's mode never sets it again. The
    // exclusive group unchecks the previous button.
    m_buttons[int(m_controller->themeMode())]->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        const QString label = localizeText(themeModeLabel(kModes[i]));
        m_buttons[i]->setToolTip(label);
        m_buttons[i]->setAccessibleName(label);
    }
    setDark(m_controller->isDark());
    update();
}

QSize ThemeModeSelector::sizeHint() const
{
    return {3 * kButtonWidth, kModeSelectorHeight};
}

void ThemeModeSelector::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a unit of inset keeps the 1-wide border inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(borderColor(m_dark), 1));
    p.setBrush(m_dark ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 8)); // a faint fill
    // At height 32 the inset box is 31 high, so the radius becomes 15.5 instead of 18 and the ends
    // are half circles.
    const qreal radius = std::min(kCapsuleRadius, r.height() / 2);
    p.drawRoundedRect(r, radius, radius);
}

} // namespace tavo
