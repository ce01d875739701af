/*
 * Keeps at most one Qt base translation installed, chosen by the script of a locale.
 * installQtTranslations picks the file name, loads it from the current folder and swaps it with
 * the translator held in a function-local static.
 */
#include "text/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace tavo {

namespace {

QString& dirOverride()
{
    static QString d;
    return d;
}

struct Installed {
    std::unique_ptr<QTranslator> translator;
    QString name;
};

Installed& installed()
{
    static Installed i;
    return i;
}

bool traditional(const QLocale& locale)
{
    if (locale.script() == QLocale::TraditionalChineseScript)
        return true;
    const QLocale::Territory t = locale.territory();
    // The territory decides only when the script is not simplified, so simplified Chinese in Hong
    // Kong stays simplified.
    return locale.script() != QLocale::SimplifiedChineseScript
        && (t == QLocale::Taiwan || t == QLocale::HongKong || t == QLocale::Macau);
}

} // namespace

QString qtTranslationsDir()
{
    return dirOverride().isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : dirOverride();
}

void setQtTranslationsDirForTests(const QString& dir)
{
    dirOverride() = dir;
}

QString installQtTranslations(const QLocale& locale)
{
    const QString name = traditional(locale) ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
    Installed& current = installed();
    if (current.translator && current.name == name)
        return name;
    // Loading comes before the removal, so a failed load leaves the previous translation in place.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, qtTranslationsDir()))
        return QString();
    if (current.translator)
        QCoreApplication::removeTranslator(current.translator.get());
    // Qt does not take ownership; the static must keep the translator alive.
    QCoreApplication::installTranslator(translator.get());
    current.translator = std::move(translator);
    current.name = name;
    return name;
}

} // namespace tavo
