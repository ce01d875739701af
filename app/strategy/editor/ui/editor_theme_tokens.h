#pragma once
// The editor's sheets and dialogs can open in the other brightness than the app (they follow the
// editor they belong to): the current tokens, or the same scheme and text scale in that brightness.
#include "theme/theme_tokens.h"

namespace tavo {

inline ThemeTokens editorTokensFor(bool dark)
{
    const ThemeTokens& now = ThemeTokens::current();
    return now.dark == dark ? now : ThemeTokens::make(dark, now.scheme, now.textScale);
}

} // namespace tavo
