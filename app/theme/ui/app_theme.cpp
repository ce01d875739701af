/*
 * Turns the current ThemeTokens into the look of the whole Qt application: a proxy style over
 * Fusion, a palette, a default font and one long style sheet. install() sets the style once,
 * subscribes to theme and platform brightness changes and forces the first apply(). Each later
 * change goes through apply(), which does nothing while brightness, scheme and text scale match
 * what it last applied. Palette, font and sheet are built from the same tokens value, so they
 * agree with each other, while the style reads the current tokens each time it paints.
 */
#include "theme/ui/app_theme.h"

#include "platform/platform_brightness.h"
#include "theme/theme_controller.h"
#include "theme/theme_neutrals.h"
#include "theme/ui/window_shape.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

namespace tavo {

namespace {

// Opaque colours become #rrggbb, a form that has no room for alpha. Others are written with alpha
// as an integer from 0 to 255, so white at alpha 51 gives "rgba(255, 255, 255, 51)".
QString css(const QColor& c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Rounds to whole pixels, halves away from zero: 11.5 becomes "12px" and 13.8 becomes "14px".
QString px(double v) { return QString::number(int(std::lround(v))) + QStringLiteral("px"); }

// Style sheets take arrows only as image files: the chevrons in the muted ink and the disabled ink
// of each brightness are resources (tst_app_theme checks their colours against the tokens).
QString chevronFile(const QString& direction, bool disabled, bool dark)
{
    // The result has to name an existing resource: down, disabled and dark give
    // ":/tavo/style/chevron-down-off-dark.svg".
    return QStringLiteral(":/tavo/style/chevron-%1-%2-%3.svg")
        .arg(direction, disabled ? QStringLiteral("off") : QStringLiteral("muted"),
             dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

// Both fills are dark, so the white tooltip text reads in either brightness. The light theme's
// fill has alpha 0xE6, about 90 percent, and the dark one is opaque. The palette and the style
// sheet both take the colour from here.
QColor tooltipFill(bool dark) { return QColor::fromRgba(dark ? 0xFF2C2C2Eu : 0xE61C1C1Eu); }
// Used for the style sheet's border-radius and for the shape of the tooltip window; the two have
// to agree or the drawn corners and the window's corners part.
constexpr int kTooltipRadius = 6;

// Indicators drawn in the theme's colours; everything else comes from Fusion and the style sheet.
class TavoStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style. Naming it keeps the base the same on each
    // platform instead of following the native default.
    TavoStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Prepares menu and tooltip windows before their native window exists, because see-through
    // backgrounds and window flags have to be settled by then. The WA_WState_Created test also
    // skips windows that are polished again after a style sheet change. This override hides the
    // QPalette and QApplication overloads of polish(), which the using line below it brings back.
    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        // Rounded menus need a see-through window behind their corners (or, without a
        // compositor, a mask in their shape).
        if (qobject_cast<QMenu*>(widget) && !widget->testAttribute(Qt::WA_WState_Created)) {
            prepareShapedWindow(widget, roundedWindowShape(0, ThemeTokens::current().radii.md));
            // The style sheet draws the menu's own border and round corners; a system frame or
            // drop shadow would add a rectangle around them.
            widget->setWindowFlag(Qt::FramelessWindowHint);
            widget->setWindowFlag(Qt::NoDropShadowWindowHint);
        }
        // Qt's tooltip label: its style sheet asks for rounded corners, which a plain window
        // would draw square.
        if (widget->inherits("QTipLabel") && !widget->testAttribute(Qt::WA_WState_Created))
            prepareShapedWindow(widget, roundedWindowShape(0, kTooltipRadius));
    }
    using QProxyStyle::polish;

    // Check boxes and radio buttons get an 18 pixel square, in which drawPrimitive() paints a 16
    // pixel shape. The label gap of 8 equals the spacing the style sheet gives both controls.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight: return 18;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing: return 8;
        default: break;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Paints check boxes, radio buttons and arrows itself and leaves other elements to Fusion.
    // Tokens are fetched on each call, so the indicators follow a theme change without a new style
    // object.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
        const QWidget* widget) const override
    {
        const ThemeTokens& t = ThemeTokens::current();
        const bool enabled = option->state & State_Enabled;
        // A disabled control shows no hover colours, even with the pointer over it.
        const bool hover = (option->state & State_MouseOver) && enabled;
        switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck: {
            // The painter belongs to the caller, so each branch that changes pen, brush, opacity
            // or hints puts them back with restore() before it returns.
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            if (!enabled)
                p->setOpacity(0.4);
            // The shorter side sets the size, so the box stays square in an oblong rectangle. A
            // rectangle of 18 by 18 gives a box of 16 by 16 with one pixel free on each side.
            const qreal side = std::min(option->rect.width(), option->rect.height());
            QRectF box(0, 0, side - 2, side - 2);
            box.moveCenter(QRectF(option->rect).center());
            const bool on = option->state & State_On;
            const bool partial = option->state & State_NoChange;
            // The theme's radius is capped at a third of the box, about 5.3 for a 16 pixel box, so
            // that a large radius cannot turn the check box into a circle that looks like a radio
            // button.
            const qreal r = std::min<qreal>(t.radii.xs, box.width() / 3);
            // Checked and partly checked share the filled box and differ only in the mark; partial
            // is tested first inside, so it wins if both flags are set.
            if (on || partial) {
                p->setPen(Qt::NoPen);
                p->setBrush(hover ? t.primary.lighter(110) : t.primary);
                p->drawRoundedRect(box, r, r);
                // The stroke grows with the box but never falls below 1.6: a 16 pixel box gives 16
                // / 9, about 1.78, and boxes narrower than 14.4 get the minimum.
                QPen pen(t.onPrimary, std::max<qreal>(1.6, box.width() / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                p->setPen(pen);
                p->setBrush(Qt::NoBrush);
                if (partial) {
                    // The dash runs from 28 to 72 percent of the width at mid height, so from 4.48
                    // to 11.52 in a 16 pixel box.
                    p->drawLine(QPointF(box.left() + box.width() * 0.28, box.center().y()),
                        QPointF(box.right() - box.width() * 0.28, box.center().y()));
                } else {
                    // The tick's points are fractions of the box, so it scales along. Measured
                    // from the corner of a 16 pixel box they are (4.16, 8.32), (6.88, 11.04) and
                    // (12, 5.28).
                    QPainterPath tick;
                    tick.moveTo(box.left() + box.width() * 0.26, box.top() + box.height() * 0.52);
                    tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.69);
                    tick.lineTo(box.left() + box.width() * 0.75, box.top() + box.height() * 0.33);
                    p->drawPath(tick);
                }
            } else {
                p->setPen(QPen(hover ? t.primary : withOpacity(t.textMuted, 0.7), 1.5));
                p->setBrush(t.fieldFill);
                // A pen paints half its width on either side of the path. The inset of 0.75, half
                // of 1.5, keeps the outline inside the box, so checking it does not change its
                // outer size.
                p->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), r, r);
            }
            p->restore();
            return;
        }
        case PE_IndicatorRadioButton: {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            if (!enabled)
                p->setOpacity(0.4);
            // Same geometry as the check box: 18 becomes a ring 16 pixels across, centred in the
            // rectangle.
            const qreal side = std::min(option->rect.width(), option->rect.height()) - 2;
            QRectF ring(0, 0, side, side);
            ring.moveCenter(QRectF(option->rect).center());
            const bool on = option->state & State_On;
            // Being selected or hovered turns the ring primary. The fill stays that of an input
            // field in both states, as only the dot marks the selection.
            p->setPen(QPen(on || hover ? t.primary : withOpacity(t.textMuted, 0.7), 1.5));
            p->setBrush(t.fieldFill);
            p->drawEllipse(ring.adjusted(0.75, 0.75, -0.75, -0.75));
            if (on) {
                p->setPen(Qt::NoPen);
                p->setBrush(t.primary);
                // drawEllipse() takes radii here, so the dot spans 54 percent of the ring: radius
                // 4.32 for a ring of 16.
                p->drawEllipse(ring.center(), side * 0.27, side * 0.27);
            }
            p->restore();
            return;
        }
        case PE_IndicatorArrowDown:
        case PE_IndicatorArrowUp:
        case PE_IndicatorArrowLeft:
        case PE_IndicatorArrowRight: {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            const QRectF r = option->rect;
            // The chevron spans half the shorter side, at most 9 pixels. A 16 pixel rectangle
            // gives s = 8, h = 4 and q = 2, while one of 20 would give 10 and is held at 9.
            const qreal s = std::min<qreal>(std::min(r.width(), r.height()) * 0.5, 9);
            const QPointF c = r.center();
            QColor ink = enabled ? t.textMuted : withOpacity(t.textMuted, 0.4);
            // hover is already false for disabled controls, so this cannot override the faded ink
            // chosen above.
            if (hover)
                ink = t.text;
            p->setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPolygonF chevron;
            const qreal h = s / 2;
            const qreal q = s / 4;
            // With h = 4 and q = 2 the down arrow runs through (-4, -2), (0, 2) and (4, -2) around
            // the centre. The outer case labels let just four elements in, so the default branch
            // is the right arrow.
            switch (element) {
            case PE_IndicatorArrowDown: chevron << c + QPointF(-h, -q) << c + QPointF(0, q) << c + QPointF(h, -q); break;
            case PE_IndicatorArrowUp: chevron << c + QPointF(-h, q) << c + QPointF(0, -q) << c + QPointF(h, q); break;
            case PE_IndicatorArrowLeft: chevron << c + QPointF(q, -h) << c + QPointF(-q, 0) << c + QPointF(q, h); break;
            default: chevron << c + QPointF(-q, -h) << c + QPointF(q, 0) << c + QPointF(-q, h); break;
            }
            p->drawPolyline(chevron);
            p->restore();
            return;
        }
        // Returning without drawing keeps Fusion's own focus rectangle from appearing as well.
        case PE_FrameFocusRect:
            return; // focus shows through the style sheet's focus borders
        default: break;
        }
        QProxyStyle::drawPrimitive(element, option, p, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        switch (hint) {
        case SH_ComboBox_Popup: return 0; // a plain list under the box, not a menu over it
        // A chosen menu item is not flashed before its menu closes.
        case SH_Menu_FlashTriggeredItem: return 0;
        default: break;
        }
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

// Serves widgets and painting code that read QPalette instead of the style sheet, so both have to
// be fed from the same tokens. Roles are set for all colour groups first and then overridden for
// disabled and inactive; in the opposite order the general values would wipe out the special ones.
QPalette paletteForTheme(const ThemeTokens& t)
{
    QPalette pal;
    auto set = [&pal](QPalette::ColorRole role, const QColor& c) { pal.setColor(QPalette::All, role, c); };
    set(QPalette::Window, t.pageBackground);
    set(QPalette::WindowText, t.text);
    set(QPalette::Base, t.surface);
    set(QPalette::AlternateBase, t.subtleSurface);
    set(QPalette::ToolTipBase, tooltipFill(t.dark));
    set(QPalette::ToolTipText, Qt::white);
    set(QPalette::PlaceholderText, t.hint);
    set(QPalette::Text, t.text);
    set(QPalette::Button, t.surface);
    set(QPalette::ButtonText, t.text);
    set(QPalette::BrightText, Qt::white);
    set(QPalette::Light, t.dark ? t.containerHighest : QColor(Qt::white));
    set(QPalette::Midlight, mixColor(t.surface, t.border, 0.5));
    set(QPalette::Mid, t.border);
    set(QPalette::Dark, t.textMuted);
    set(QPalette::Shadow, withOpacity(t.scrim, t.dark ? 0.6 : 0.25));
    set(QPalette::Highlight, t.primary);
    set(QPalette::HighlightedText, t.onPrimary);
    set(QPalette::Link, t.primary);
    set(QPalette::LinkVisited, t.primaryDeep);
    // Disabled text is the normal ink at 38 percent opacity, so it works on light and dark
    // surfaces alike. Only the three text roles need it.
    const QColor disabledText = withOpacity(t.text, 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, disabledText);
    pal.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(t.primary, 0.4));
    // Selections in a window without focus fade to 75 percent of the primary colour, which tells
    // them from those in the active window.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, withOpacity(t.primary, 0.75));
    return pal;
}

// Logical size 14 at the default weight of 400. bodyFont() already applies the text scale, so
// multiplying here would scale twice.
QFont appFontForTheme(const ThemeTokens& t)
{
    return t.bodyFont(14);
}

// Assembles the sheet block by block, filling each block's numbered places from the arg() list
// after it; a number may occur several times, so changing the order of the arguments means
// renumbering the text. Between selectors of equal weight the later rule wins, which makes the
// order of blocks part of the result. Font sizes in pixels are multiplied by the text scale here,
// while paddings and radii are not.
QString appStyleSheet(const ThemeTokens& t)
{
    const AppThemeData& d = t.data;
    const QColor hover = withOpacity(t.primary, 0.07);
    const QColor press = withOpacity(t.primary, 0.14);
    // The translucent overlays are white on dark themes and black on light ones, so disabled
    // controls stand out slightly from whatever lies beneath.
    const QColor disabledFill = t.dark ? withOpacity(Qt::white, 0.08) : withOpacity(Qt::black, 0.08);
    const QColor disabledInk = t.dark ? withOpacity(Qt::white, 0.30) : withOpacity(Qt::black, 0.26);
    // Selections in fields, lists and menus are a translucent primary tint, and so the normal text
    // colour can stay on top. Dark themes need the stronger tint to show.
    const QColor selection = withOpacity(t.primary, t.dark ? 0.22 : 0.14);
    const QColor scrollHandle = withOpacity(t.textMuted, 0.35);
    const QColor scrollHandleHover = withOpacity(t.textMuted, 0.6);
    const QString sm = px(t.radii.sm);
    const QString md = px(t.radii.md);
    const QString xs = px(t.radii.xs);
    const QString border = css(t.border);
    const double s = t.textScale;
    const ThemeButtonLook& filled = d.filledButton;
    const ThemeButtonLook& outlined = d.outlinedButton;
    const ThemeInputLook& in = d.input;
    // The paddings are rounded once, before border widths are taken off. A padding of 12.5 becomes
    // 13, then 12 beside a 1 pixel border and 11 beside a 2 pixel one, so both add up to 13.
    const int fieldPadV = int(std::lround(in.paddingV));
    const int fieldPadH = int(std::lround(in.paddingH));

    QString q;
    // The tooltip size follows the text scale: 11.5 gives 12px at scale 1.0 and 14px at 1.2.
    q += QStringLiteral(
        "QToolTip { color: #FFFFFF; background-color: %1; border: none; border-radius: %3; padding: 5px 8px; font-size: %2; }\n")
             .arg(css(tooltipFill(t.dark)), px(11.5 * s), px(kTooltipRadius));

    // Push buttons: a compact outlined button by default, the theme's large variants on request.
    q += QStringLiteral(
        "QPushButton { color: %1; background-color: transparent; border: 1px solid %2; border-radius: %3;"
        " padding: 6px 16px; min-height: 20px; }\n"
        "QPushButton:hover { background-color: %4; border-color: %5; }\n"
        "QPushButton:pressed { background-color: %6; }\n"
        "QPushButton:focus { border-color: %7; }\n"
        "QPushButton:disabled { color: %8; border-color: %9; }\n")
             .arg(css(outlined.foreground), border, sm, css(hover), css(withOpacity(t.primary, 0.45)), css(press),
                 css(t.primary), css(disabledInk), css(withOpacity(t.border, 0.3)));
    // The variant selectors match a dynamic property named variant; Qt does not evaluate them
    // again when the property changes, so a visible button has to be polished anew. The danger
    // variant takes its shape and text from this shared rule. The text size is dereferenced
    // without a test, so the filled look must carry one, as must the outlined look further down.
    q += QStringLiteral(
        "QPushButton[variant=\"filled\"], QPushButton[variant=\"danger\"] { color: %1; background-color: %2; border: none;"
        " border-radius: %3; padding: %4 %5; font-size: %6; font-weight: %7; }\n"
        "QPushButton[variant=\"filled\"]:hover { background-color: %8; }\n"
        "QPushButton[variant=\"filled\"]:pressed { background-color: %9; }\n")
             .arg(css(filled.foreground), css(filled.background), px(filled.radius), px(filled.paddingV),
                 px(filled.paddingH), px(*filled.textSize * s), QString::number(filled.textWeight),
                 css(filled.background.lighter(108)), css(filled.background.darker(110)));
    // These rules have to follow the shared one, whose filled background they replace at equal
    // weight. The variants have no border at rest, so the 2 pixel focus border is paid for with 2
    // pixels less padding on each side and the button keeps its size.
    q += QStringLiteral(
        "QPushButton[variant=\"danger\"] { background-color: %1; }\n"
        "QPushButton[variant=\"danger\"]:hover { background-color: %2; }\n"
        "QPushButton[variant=\"danger\"]:pressed { background-color: %3; }\n"
        "QPushButton[variant=\"filled\"]:focus, QPushButton[variant=\"danger\"]:focus { border: 2px solid %4; padding: %5 %6; }\n"
        "QPushButton[variant=\"filled\"]:disabled, QPushButton[variant=\"danger\"]:disabled { background-color: %7; color: %8; }\n")
             .arg(css(t.danger), css(t.danger.lighter(108)), css(t.danger.darker(110)),
                 css(t.dark ? withOpacity(Qt::black, 0.35) : withOpacity(Qt::white, 0.6)), px(filled.paddingV - 2),
                 px(filled.paddingH - 2), css(disabledFill), css(disabledInk));
    // The outlined variant changes only padding, font and radius; colours, hover and the 1 pixel
    // border come from the plain QPushButton rules. That border is why 1 is taken off the look's
    // padding. The text variant sets no font size and so stays at the inherited one.
    q += QStringLiteral(
        "QPushButton[variant=\"outlined\"] { padding: %1 %2; font-size: %3; font-weight: %4; border-radius: %5; }\n"
        "QPushButton[variant=\"text\"] { color: %6; border: none; background-color: transparent; padding: 4px 8px;"
        " font-weight: %7; border-radius: %8; }\n"
        "QPushButton[variant=\"text\"]:hover { background-color: %9; }\n")
             .arg(px(outlined.paddingV - 1), px(outlined.paddingH - 1), px(*outlined.textSize * s),
                 QString::number(outlined.textWeight), px(outlined.radius), css(d.textButton.foreground),
                 QString::number(d.textButton.textWeight), xs, css(hover));
    // The QToolButton rules here are partly replaced by a later block, which sets its own border,
    // radius, padding and pressed fill. The primaryDeep ink for pressed and checked buttons still
    // comes from here, as the later block gives those states no colour.
    q += QStringLiteral(
        "QPushButton[variant=\"text\"]:pressed { background-color: %1; }\n"
        "QPushButton[variant=\"text\"]:disabled { color: %2; }\n"
        "QToolButton { color: %3; background-color: transparent; border: 1px solid transparent; border-radius: %4; padding: 4px; }\n"
        "QToolButton:hover { background-color: %5; }\n"
        "QToolButton:pressed, QToolButton:checked { background-color: %6; color: %7; }\n")
             .arg(css(press), css(disabledInk), css(t.text), xs, css(hover), css(press), css(t.primaryDeep));

    // Text inputs: the theme's filled, outlined fields; focus thickens the border in primary
    // (padding shrinks by the same amount so the text does not move).
    q += QStringLiteral(
        "QLineEdit, QPlainTextEdit, QTextEdit { color: %1; background-color: %2; border: 1px solid %3;"
        " border-radius: %4; padding: %5 %6; selection-background-color: %7; selection-color: %1; }\n"
        "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %8; padding: %9 %10; }\n")
             .arg(css(t.text), css(in.fill), css(in.border.color), px(in.radius), px(fieldPadV - 1), px(fieldPadH - 1),
                 css(selection), css(in.focusedBorder.color), px(fieldPadV - 2), px(fieldPadH - 2));
    // A line edit that is both disabled and read-only takes the disabled ink but the read-only
    // fill, because that rule comes later at equal weight. Spin boxes, date fields and combo boxes
    // share the fill, border and radius of the text fields, so they look alike in a form.
    q += QStringLiteral(
        "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled { color: %1; background-color: %2; }\n"
        "QLineEdit:read-only { background-color: %3; }\n"
        "QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit, QComboBox { color: %4; background-color: %5;"
        " border: 1px solid %6; border-radius: %7; padding: 5px 10px; min-height: 20px; selection-background-color: %8;"
        " selection-color: %4; }\n")
             .arg(css(disabledInk), css(withOpacity(in.fill, 0.6)), css(t.subtleSurface), css(t.text), css(in.fill),
                 css(in.border.color), px(in.radius), css(selection));
    // Border and padding add up the same with and without focus: 1 + 5 and 2 + 4 vertically, 1 +
    // 10 and 2 + 9 horizontally, so the contents do not shift. The rule for the combo box's popup
    // list names two types and therefore outranks the general QAbstractItemView rules further down
    // wherever both set a property.
    q += QStringLiteral(
        "QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus, QComboBox:focus,"
        " QComboBox:on { border: 2px solid %1; padding: 4px 9px; }\n"
        "QComboBox:hover, QSpinBox:hover, QDoubleSpinBox:hover { border-color: %2; }\n"
        "QComboBox::drop-down { border: none; width: 24px; subcontrol-origin: padding; subcontrol-position: center right; }\n"
        "QSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::up-button, QDoubleSpinBox::down-button,"
        " QDateEdit::up-button, QDateEdit::down-button { border: none; width: 18px; background: transparent;"
        " subcontrol-origin: border; }\n"
        "QAbstractSpinBox::up-button { subcontrol-position: top right; margin: 3px 4px 0 0; }\n"
        "QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin: 0 4px 3px 0; }\n"
        "QComboBox QAbstractItemView { background-color: %3; border: 1px solid %4; padding: 4px; outline: 0;"
        " selection-background-color: %5; selection-color: %6; }\n")
             .arg(css(in.focusedBorder.color), css(withOpacity(t.primary, 0.45)), css(t.surface), css(t.muted),
                 css(selection), css(t.text));

    // The brightness is part of the file name, so the sheet has to be rebuilt on a switch between
    // light and dark; a recoloured token alone would not change these arrows.
    const QString down = chevronFile(QStringLiteral("down"), false, t.dark);
    const QString up = chevronFile(QStringLiteral("up"), false, t.dark);
    const QString downOff = chevronFile(QStringLiteral("down"), true, t.dark);
    const QString upOff = chevronFile(QStringLiteral("up"), true, t.dark);
    // The disabled and off rules replace only the image, and the size stays as given by the plain
    // rules. The off state covers a spin box at its limit, where one of the arrows can no longer
    // step.
    q += QStringLiteral(
        "QComboBox::down-arrow { image: url(%1); width: 14px; height: 14px; }\n"
        "QComboBox::down-arrow:disabled { image: url(%3); }\n"
        "QAbstractSpinBox::up-arrow { image: url(%2); width: 12px; height: 12px; }\n"
        "QAbstractSpinBox::down-arrow { image: url(%1); width: 12px; height: 12px; }\n"
        "QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off { image: url(%4); }\n"
        "QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off { image: url(%3); }\n")
             .arg(down, up, downOff, upOff);

    // Menus.
    q += QStringLiteral(
        "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4; padding: 6px; min-width: 140px; }\n"
        "QMenu::item { padding: 6px 28px 6px 12px; border-radius: %5; background-color: transparent; }\n"
        "QMenu::item:selected { background-color: %6; color: %2; }\n"
        "QMenu::item:disabled { color: %7; }\n"
        "QMenu::separator { height: 1px; background: %8; margin: 5px 8px; }\n"
        "QMenu::icon { padding-left: 6px; }\n")
             .arg(css(t.surface), css(t.text), css(t.muted), md, xs, css(selection), css(disabledInk), css(t.divider));
    // The menu bar uses the top bar's background, as the status bar and tool bars do in a later
    // block, so these strips change together.
    q += QStringLiteral(
        "QMenuBar { background-color: %1; color: %2; border-bottom: 1px solid %3; }\n"
        "QMenuBar::item { padding: 4px 10px; background: transparent; border-radius: %4; }\n"
        "QMenuBar::item:selected { background-color: %5; }\n")
             .arg(css(d.topBar.background), css(t.text), css(t.divider), xs, css(hover));

    // Scroll bars: thin rounded handles on a clear track, no step buttons.
    q += QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
        "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
        "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; margin: 2px 2px; }\n"
        "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; margin: 2px 2px; }\n"
        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }\n"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }\n"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
        "QAbstractScrollArea::corner { background: transparent; }\n")
             .arg(css(scrollHandle), css(scrollHandleHover));

    // Tabs: a primary underline under the selected tab.
    q += QStringLiteral(
        "QTabWidget::pane { border: 1px solid %1; border-radius: %2; background-color: %3; top: -1px; }\n"
        "QTabBar { qproperty-drawBase: 0; }\n"
        "QTabBar::tab { color: %4; background: transparent; border: none; border-bottom: 2px solid transparent;"
        " padding: 8px 16px; margin-right: 4px; }\n"
        "QTabBar::tab:hover { color: %5; }\n"
        "QTabBar::tab:selected { color: %6; border-bottom: 2px solid %6; font-weight: 600; }\n"
        "QTabBar::tab:disabled { color: %7; }\n")
             .arg(border, md, css(t.cardColor), css(t.textMuted), css(t.text), css(t.primary), css(disabledInk));

    // Check boxes and radio buttons: the proxy style draws the indicators.
    q += QStringLiteral(
        "QCheckBox, QRadioButton { color: %1; spacing: 8px; background: transparent; }\n"
        "QCheckBox:disabled, QRadioButton:disabled { color: %2; }\n")
             .arg(css(t.text), css(disabledInk));

    // Sliders and progress bars.
    q += QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }\n"
        "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }\n"
        "QSlider::handle:horizontal { background: %3; border: 2px solid %2; width: 12px; height: 12px; margin: -6px 0;"
        " border-radius: 8px; }\n"
        "QSlider::handle:horizontal:hover { border: 3px solid %2; width: 10px; height: 10px; }\n"
        "QSlider::groove:vertical { width: 4px; background: %1; border-radius: 2px; }\n"
        "QSlider::add-page:vertical { background: %2; border-radius: 2px; }\n"
        "QSlider::handle:vertical { background: %3; border: 2px solid %2; width: 12px; height: 12px; margin: 0 -6px;"
        " border-radius: 8px; }\n"
        "QSlider::groove:disabled, QSlider::sub-page:disabled { background: %4; }\n")
             .arg(css(t.dark ? withOpacity(Qt::white, 0.12) : withOpacity(Qt::black, 0.10)), css(t.primary),
                 css(t.dark ? t.containerHighest : QColor(Qt::white)), css(disabledFill));
    // Equal minimum and maximum heights fix the bar at 8 pixels, and the radius of 4 rounds its
    // ends fully. The percentage text would not fit in that height, so it is made transparent.
    q += QStringLiteral(
        "QProgressBar { border: none; background-color: %1; border-radius: 4px; min-height: 8px; max-height: 8px;"
        " text-align: center; color: transparent; }\n"
        "QProgressBar::chunk { background-color: %2; border-radius: 4px; }\n")
             .arg(css(t.dark ? withOpacity(Qt::white, 0.10) : withOpacity(Qt::black, 0.07)), css(t.primary));

    // Frames, lists, tables, headers.
    q += QStringLiteral(
        "QGroupBox { color: %1; border: 1px solid %2; border-radius: %3; margin-top: 16px; padding: 12px 12px 12px 12px;"
        " background-color: %4; }\n"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 12px; padding: 0 4px; color: %5; }\n"
        "QAbstractItemView { background-color: %6; alternate-background-color: %7; color: %1; border: 1px solid %2;"
        " border-radius: %8; selection-background-color: %9; selection-color: %1; outline: 0; }\n")
             .arg(css(t.text), border, md, css(t.cardColor), css(t.textMuted), css(t.surface), css(t.subtleSurface), sm,
                 css(selection));
    // The selected rule follows the hover rule at equal weight, so a selected row keeps its
    // selection tint while the pointer is over it.
    q += QStringLiteral(
        "QAbstractItemView::item:hover { background-color: %1; }\n"
        "QAbstractItemView::item:selected { background-color: %2; color: %3; }\n"
        "QTableView { gridline-color: %4; }\n"
        "QHeaderView { background: transparent; border: none; }\n"
        "QHeaderView::section { background-color: %5; color: %6; border: none; border-bottom: 1px solid %4;"
        " padding: 6px 8px; font-weight: 600; }\n"
        "QTableCornerButton::section { background-color: %5; border: none; }\n")
             .arg(css(hover), css(selection), css(t.text), css(t.divider), css(t.subtleSurface), css(t.textMuted));
    // Rows with room to breathe and rounded highlights, as the themed controls beside them; the
    // coming screens are mostly lists and tables.
    q += QStringLiteral(
        "QListView { padding: 4px; }\n"
        "QListView::item { padding: 6px 10px; border: none; border-radius: %1; }\n"
        "QTreeView::item { padding: 5px 6px; border: none; }\n"
        "QTableView::item { padding: 4px 8px; border: none; }\n"
        "QAbstractItemView::item:focus { outline: none; }\n"
        "QAbstractItemView:disabled { color: %2; }\n"
        "QHeaderView::section:hover { color: %3; }\n")
             .arg(xs, css(disabledInk), css(t.text));
    // Tool buttons (the calendar's navigation, small icon buttons) as quiet themed buttons.
    q += QStringLiteral(
        "QToolButton { color: %1; background-color: transparent; border: none; border-radius: %2; padding: 4px 6px; }\n"
        "QToolButton:hover { background-color: %3; }\n"
        "QToolButton:pressed, QToolButton:checked { background-color: %4; }\n"
        "QToolButton:disabled { color: %5; }\n"
        "QToolButton::menu-indicator { image: none; width: 0; }\n"
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: transparent; }\n"
        "QCalendarWidget QToolButton { font-weight: 600; }\n"
        "QCalendarWidget QAbstractItemView { background-color: transparent; border: none;"
        " selection-background-color: %6; selection-color: %7; }\n"
        "QCalendarWidget QAbstractItemView:disabled { color: %5; }\n")
             .arg(css(t.text), sm, css(hover), css(selection), css(disabledInk), css(t.primary), css(t.onPrimary));
    // Splitters are one pixel lines in the divider colour, the same colour that edges the status
    // bar and tool bars.
    q += QStringLiteral(
        "QSplitter::handle { background-color: %1; }\n"
        "QSplitter::handle:horizontal { width: 1px; }\n"
        "QSplitter::handle:vertical { height: 1px; }\n"
        "QStatusBar { background-color: %2; color: %3; border-top: 1px solid %1; }\n"
        "QToolBar { background-color: %2; border: none; border-bottom: 1px solid %1; spacing: 4px; padding: 4px; }\n"
        "QDialog { background-color: %4; }\n")
             .arg(css(t.divider), css(d.topBar.background), css(t.textMuted), css(d.dialog.background));

    // The month calendar (date picker and any other calendar).
    q += QStringLiteral(
        "QCalendarWidget { background: transparent; }\n"
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background: transparent; border: none; }\n"
        "QCalendarWidget QToolButton { color: %1; background: transparent; border: none; border-radius: %2;"
        " padding: 4px 8px; font-weight: 600; }\n"
        "QCalendarWidget QToolButton:hover { background-color: %3; }\n"
        "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }\n"
        "QCalendarWidget QSpinBox { min-height: 0; padding: 2px 4px; }\n"
        "QCalendarWidget QAbstractItemView { background: transparent; border: none; selection-background-color: %4;"
        " selection-color: %5; outline: 0; }\n"
        "QCalendarWidget QAbstractItemView:disabled { color: %6; }\n")
             .arg(css(t.text), sm, css(hover), css(t.primary), css(t.onPrimary), css(disabledInk));
    // Calendar selectors occur in two blocks above. Where both set a property the last block
    // decides, for example the 4px 8px padding of the navigation buttons, so calendar changes
    // belong there.
    return q;
}

// Created on first use and never deleted, so its connections last for the whole run and no
// destructor runs after the QApplication is gone.
AppTheme& AppTheme::instance()
{
    static AppTheme* theme = new AppTheme();
    return *theme;
}

// Call this once the QApplication exists. The installed flag is set before the application is
// looked up, so an earlier call would use up the single chance to set the style. Further calls
// return at once, which keeps the signals from being connected twice.
void AppTheme::install()
{
    if (m_installed)
        return;
    m_installed = true;
    // The cast is null when the program runs with only a QCoreApplication, and then there is no
    // widget style to set. QApplication takes ownership of the new style.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setStyle(new TavoStyle());
    // The controller's own notification restyles before the app-wide refresh repaints the screens;
    // the refresh also catches a change of the platform brightness in system mode.
    connect(&ThemeController::instance(), &ChangeNotifier::changed, this, [this]() { apply(); });
    // In system mode the desktop's own switch between light and dark restyles at once.
    connect(&PlatformBrightnessNotifier::instance(), &PlatformBrightnessNotifier::changed, this, [this]() {
        // Palette, font and sheet have to be in place before the refresh is requested, so that
        // screens rebuild themselves from the new look. The request goes out even if apply() finds
        // nothing to change.
        apply();
        RefreshHub::instance().requestRefresh();
    });
    RefreshHub::instance().add(this, this);
    // Forced, so that an apply() made before install() cannot turn this one into a no-op just
    // after the style was replaced.
    apply(true);
}

// Applies the current tokens to the whole application, or returns early if they match the last
// ones applied. force skips only that comparison, not the need for a QApplication.
void AppTheme::apply(bool force)
{
    // Leaving before anything is recorded means that a call without a QApplication does not count,
    // and the next one still does the full work.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    // Setting an application style sheet restyles each widget, so the several signals that can
    // report one change must not repeat it. The first of them applies the theme and the others
    // stop here.
    if (!force && m_haveApplied && t.dark == m_appliedDark && t.scheme == m_appliedScheme && t.textScale == m_appliedScale)
        return;
    // Recorded before Qt is touched: the setters below send change events to widgets, and an
    // unforced apply() called from such a handler then returns early instead of recursing.
    m_haveApplied = true;
    m_appliedDark = t.dark;
    m_appliedScheme = t.scheme;
    m_appliedScale = t.textScale;
    // Counts the times a theme was really applied; calls that returned early are left out.
    ++m_applyCount;
    // All three come from the same tokens reference, which stays valid even if the theme changes
    // meanwhile. applied() follows last, so its listeners find palette, font and sheet already
    // set.
    QApplication::setPalette(paletteForTheme(t));
    QApplication::setFont(appFontForTheme(t));
    app->setStyleSheet(appStyleSheet(t));
    Q_EMIT applied();
}

} // namespace tavo
