/*
 * Turns the colours of a theme into ready-made pill looks and a caption style. Nothing here keeps
 * state or follows the theme: the colours are copied at the call, so an owner has to call again
 * with the new tokens after a theme change. Tints of the primary colour are stronger in dark mode,
 * and stronger for hover than at rest.
 */
#include "backtest/ui/setup_styles.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QLabel>

namespace tavo {

void styleSetupCaption(QLabel* label, const ThemeTokens& t)
{
    label->setFont(t.bodyFont(12, 500));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
}

SetupPill::Look periodBoxLook(const ThemeTokens& t)
{
    SetupPill::Look look;
    look.text = t.text;
    look.fill = t.fieldFill;
    look.border = t.border;
    look.hoverFill = withOpacity(t.primary, t.dark ? 0.14 : 0.06);
    look.fontSize = 13;
    look.weight = 500;
    look.radius = 8;
    look.height = 32;
    look.padding = 10;
    return look;
}

SetupPill::Look secondaryButtonLook(const ThemeTokens& t, int height)
{
    SetupPill::Look look;
    look.text = t.primary;
    look.fill = withOpacity(t.primary, t.dark ? 0.12 : 0.06);
    look.border = withOpacity(t.primary, t.dark ? 0.5 : 0.35);
    look.hoverFill = withOpacity(t.primary, t.dark ? 0.2 : 0.12);
    look.fontSize = 13;
    look.weight = 600;
    look.radius = 8;
    look.height = height;
    look.padding = 10;
    return look;
}

// The border keeps its transparent default, so the pill draws no outline. The radius of 10 stays
// just below the pill's limit for this height, (22 - 1) / 2 = 10.5.
SetupPill::Look editChipLook(const ThemeTokens& t)
{
    SetupPill::Look look;
    look.text = t.primary;
    look.fill = withOpacity(t.primary, t.dark ? 0.16 : 0.08);
    look.hoverFill = withOpacity(t.primary, t.dark ? 0.26 : 0.16);
    look.fontSize = 11.5;
    look.weight = 600;
    look.radius = 10;
    look.height = 22;
    look.padding = 7;
    return look;
}

} // namespace tavo
