#pragma once
// Qt's own texts (the text fields' context menu, standard dialogs and buttons) in the app's
// script: Debian's Qt translations (qt6-translations-l10n) for simplified or traditional Chinese.
#include <QLocale>
#include <QString>

namespace tavo {

// Installs the Qt translation that fits the locale in place of the one installed before; returns
// the file's base name ("qtbase_zh_CN" / "qtbase_zh_TW"), or empty when none could be loaded.
QString installQtTranslations(const QLocale& locale);
// The folder the translations are read from (Qt's own translations folder by default).
QString qtTranslationsDir();
void setQtTranslationsDirForTests(const QString& dir);

} // namespace tavo
