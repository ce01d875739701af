/*
 * Chooses the colours for price movements and outlines. isGreenUp settles the convention, upColor
 * and downColor take opposite sides of one red and green pair, and colorBySign picks between them
 * by the sign of a value.
 */
#include "theme/colors.h"

#include "text/language_controller.h"
#include "theme/theme_palette.h"
#include "store/user_data.h"

namespace tavo {

namespace {
QColor riseRed(bool dark) { return QColor::fromRgba(dark ? 0xFFFF5252 : 0xFFF43F5E); }
// Always the standard scheme's green, whatever scheme is selected.
QColor riseGreen(bool dark) { return themeSuccessColor(dark, ThemeScheme::Standard); }
} // namespace

bool isGreenUp()
{
    const QString& mode = UserData::priceColorMode;
    // An explicit mode wins over the language; the script is asked only when neither name matches.
    if (mode == QLatin1String("green_up"))
        return true;
    if (mode == QLatin1String("red_up"))
        return false;
    return LanguageController::instance().isTraditional();
}

QColor upColor(bool dark)
{
    return isGreenUp() ? riseGreen(dark) : riseRed(dark);
}

QColor downColor(bool dark)
{
    // Mirrors upColor, so a change to one has to be made in the other.
    return isGreenUp() ? riseRed(dark) : riseGreen(dark);
}

QColor colorBySign(bool dark, double value)
{
    if (value > 0)
        return upColor(dark);
    if (value < 0)
        return downColor(dark);
    return QColor::fromRgba(dark ? 0xFFA0AEC0 : 0xFF718096);
}

QColor mutedColor(bool dark)
{
    return withOpacity(QColor::fromRgba(dark ? 0xFF4A5568 : 0xFFCBD5E0), 0.6);
}

QColor borderColor(bool dark)
{
    return withOpacity(QColor::fromRgba(dark ? 0xFF4A5568 : 0xFFCBD5E0), 0.5);
}

} // namespace tavo
