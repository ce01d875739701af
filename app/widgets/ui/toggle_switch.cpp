/*
 * Paints a checkable button as a track with a round knob, and leaves the clicking and the checked
 * state to QAbstractButton. The dark flag is kept here, while the accent colour is looked up from
 * the theme controller's scheme at each paint.
 */
#include "widgets/ui/toggle_switch.h"

#include "theme/theme_controller.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>
#include <QSignalBlocker>
#include <cmath>

namespace tavo {

namespace {
const QColor kSwitchInkMuted(0x71, 0x80, 0x96);
const QColor kSwitchLightInkMuted(0xA0, 0xAE, 0xC0);
} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // 41.6 and 25.6 round to 42 × 26.
    setFixedSize(int(std::lround(52 * 0.8)), int(std::lround(32 * 0.8)));
    setCursor(Qt::PointingHandCursor);
    m_dark = ThemeTokens::current().dark;
    RefreshHub::instance().add(this, this);
}

void ToggleSwitch::setDark(bool dark)
{
    // This lasts until the next refresh(), which sets the flag from the theme again.
    m_dark = dark;
    update();
}

void ToggleSwitch::setValueQuietly(bool on)
{
    // The blocker holds back all of the button's signals until the method returns; the repaint
    // doesn't depend on them.
    const QSignalBlocker block(this);
    setChecked(on);
}

void ToggleSwitch::refresh()
{
    setDark(ThemeTokens::current().dark);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    const ThemeController& tc = ThemeController::instance();
    const QColor accent = themeAccentColor(m_dark, tc.scheme());
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
    } else {
        p.setPen(QPen(m_dark ? kSwitchInkMuted : kSwitchInkMuted.lighter(130), 1.5));
        p.setBrush(m_dark ? QColor(0x4A, 0x55, 0x68) : QColor(0xE2, 0xE8, 0xF0));
    }
    p.drawRoundedRect(track, r, r);
    // At 42 × 26 the track is 40 × 24 with a radius of 12: the knob is 18 wide and centred at x =
    // 29 when on, 14 wide and centred at 13 when off.
    const qreal knob = isChecked() ? track.height() - 6 : track.height() - 10;
    const qreal cx = isChecked() ? track.right() - r : track.left() + r;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? QColor(Qt::white) : (m_dark ? kSwitchLightInkMuted : kSwitchInkMuted));
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
    if (hasFocus()) {
        p.setPen(QPen(accent, 1));
        p.setBrush(Qt::NoBrush);
        // The ring runs in the 1 px left free around the track, hence the radius larger by one.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r + 1, r + 1);
    }
}

} // namespace tavo
