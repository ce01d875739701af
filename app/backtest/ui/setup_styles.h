#pragma once
// The looks the two set-up layouts share: small grey captions, the period box, the outlined
// secondary buttons and the edit chip.
#include "backtest/ui/setup_pill.h"

class QLabel;

namespace tavo {

struct ThemeTokens;

void styleSetupCaption(QLabel* label, const ThemeTokens& t);
SetupPill::Look periodBoxLook(const ThemeTokens& t);
SetupPill::Look secondaryButtonLook(const ThemeTokens& t, int height = 32);
SetupPill::Look editChipLook(const ThemeTokens& t);

} // namespace tavo
