#pragma once
// Display texts: every Chinese text is written in simplified characters and passes through
// localizeText just before it is shown (server text overrides, then traditional characters
// with Taiwan wording when that script is in effect).
#include <QString>
#include <QStringView>

namespace tavo {

// LanguageController::translate on the process-wide controller.
QString localizeText(const QString& text);

// A name of a stock, a board or a user's strategy as it is shown: in traditional characters when
// that script is in effect, through the words and characters only. Interface wording and the
// server's text overrides never change a name (浪潮信息 stays 浪潮信息, not 浪潮訊息). What is stored
// or sent to the server is the name itself, never this display form. On one line and isolated
// from its neighbours in writing direction (shownName).
QString localizeName(const QString& name);

// Interface phrases first (longest first), then code unit by code unit through the character
// map. A text without a unit in U+4E00..U+9FFF comes back as it is, without building the tables.
QString toTraditionalChinese(const QString& text);
// The same without the interface phrases: words (longest first), then the character map.
QString toTraditionalChineseName(const QString& text);

bool containsCjkUnit(QStringView text);

// From the platform locale; false when it cannot be read.
bool systemPrefersTraditionalChinese();
// For one locale name ("zh_TW.UTF-8", "zh-Hant", "zh_Hant_HK", "iw_IL", ...): true when the
// language is zh and the script is Hant or the region is TW, HK or MO, after replacing
// deprecated language and region codes.
bool localePrefersTraditionalChinese(const QString& localeName);

} // namespace tavo
