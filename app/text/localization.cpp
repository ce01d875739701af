/*
 * Converts simplified Chinese to traditional and decides whether a locale calls for it. Interface
 * text goes through LanguageController::translate, which comes back to toTraditionalChinese; names
 * take a shorter path that skips overrides and interface phrases. Both paths end in
 * wordsAndCharacters, which replaces units in place and keeps the length. The locale test works on
 * the name alone, and LanguageController caches its answer for the system.
 */
#include "text/localization.h"

#include "platform/chinese_tables.h"
#include "platform/system_locale.h"
#include "text/language_controller.h"
#include "text/phrase_replacer.h"
#include "text/shown_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace tavo {

namespace {

const PhraseReplacer& interfacePhraseReplacer()
{
    // Built on the first call and kept for the run, so the pairs are collected from the tables
    // once.
    static const PhraseReplacer replacer = [] {
        QList<PhraseReplacer::Pair> pairs;
        for (const auto& p : ChineseTables::get().interfacePhrases())
            pairs.push_back({p.simplified, p.traditional});
        return PhraseReplacer(std::move(pairs));
    }();
    return replacer;
}

// ASCII letters only, and false for an empty part, which rejects locale names such as "_TW" or an
// empty one.
bool isAlpha(QStringView s)
{
    for (QChar c : s) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return !s.isEmpty();
}

bool isDigits(QStringView s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !s.isEmpty();
}

// Deprecated codes and their replacements (IANA subtag registry). glibc still names Mandarin
// locales "cmn_TW", so that macrolanguage member maps to zh as well.
QString replaceLegacyLanguage(const QString& language)
{
    // Keys are lower case, so the caller lowers the language before the lookup.
    static const std::pair<const char*, const char*> table[] = {
        {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}, {"cmn", "zh"},
    };
    for (const auto& [from, to] : table) {
        if (language == QLatin1String(from))
            return QString::fromLatin1(to);
    }
    return language;
}

QString replaceLegacyRegion(const QString& region)
{
    static const std::pair<const char*, const char*> table[] = {
        {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
    };
    for (const auto& [from, to] : table) {
        if (region == QLatin1String(from))
            return QString::fromLatin1(to);
    }
    return region;
}

} // namespace

bool containsCjkUnit(QStringView text)
{
    // Works on UTF-16 units: characters outside the basic plane are surrogate pairs and do not
    // count.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= ChineseTables::kFirstUnit && u <= ChineseTables::kLastUnit)
            return true;
    }
    return false;
}

namespace {

// Code unit by code unit, where a word (longest first) decides its units together.
QString wordsAndCharacters(QString result)
{
    const ChineseTables& tables = ChineseTables::get();
    const qsizetype n = result.size();
    const char16_t* read = reinterpret_cast<const char16_t*>(result.constData());
    char16_t* units = nullptr; // the result is copied only once something changes
    auto write = [&](qsizetype at, char16_t unit) {
        if (read[at] == unit)
            return;
        // data() detaches the string from the caller's copy, so read must move to the new buffer
        // as well. Later reads stay correct because writes touch only the units of the current
        // step, and those ahead are still the source text.
        if (!units) {
            units = reinterpret_cast<char16_t*>(result.data());
            read = units;
        }
        units[at] = unit;
    };
    for (qsizetype i = 0; i < n;) {
        const char16_t* traditional = nullptr;
        // A word's replacement must have as many units as the word itself, since it is written
        // over the same positions.
        const int length = tables.longestWordAt(read + i, n - i, &traditional);
        if (length > 0) {
            for (int k = 0; k < length; ++k)
                write(i + k, traditional[k]);
            // Skips the whole word, so the character map cannot alter units the word has already
            // decided.
            i += length;
            continue;
        }
        write(i, tables.traditionalOf(read[i]));
        ++i;
    }
    return result;
}

} // namespace

QString toTraditionalChinese(const QString& text)
{
    if (text.isEmpty() || !containsCjkUnit(text))
        return text;
    // Phrases must run first: their keys are simplified and would no longer match once the
    // characters were converted.
    return wordsAndCharacters(interfacePhraseReplacer().apply(text));
}

QString toTraditionalChineseName(const QString& text)
{
    if (text.isEmpty() || !containsCjkUnit(text))
        return text;
    return wordsAndCharacters(text);
}

QString localizeText(const QString& text)
{
    return LanguageController::instance().translate(text);
}

QString localizeName(const QString& name)
{
    // shownName applies in both scripts, so a simplified name is also put on one line and
    // isolated.
    return shownName(LanguageController::instance().isTraditional() ? toTraditionalChineseName(name) : name);
}

bool localePrefersTraditionalChinese(const QString& localeName)
{
    // Strip the encoding and modifier of POSIX names ("zh_TW.UTF-8@euro").
    QString name = localeName.trimmed();
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[-_]")));
    if (parts.isEmpty() || !isAlpha(parts.first()))
        return false;
    const QString language = replaceLegacyLanguage(parts.first().toLower());
    QString script;
    QString region;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // A script counts only before a region, as in zh_Hant_HK. Parts that fit neither form are
        // ignored.
        if (script.isEmpty() && region.isEmpty() && p.size() == 4 && isAlpha(p))
            script = p.toLower();
        else if (region.isEmpty() && ((p.size() == 2 && isAlpha(p)) || (p.size() == 3 && isDigits(p))))
            region = replaceLegacyRegion(p.toUpper());
    }
    if (language != QLatin1String("zh"))
        return false;
    // Either one is enough: zh_Hant has no region and zh_TW.UTF-8, cut to zh_TW, has no script,
    // yet both give true.
    return script == QLatin1String("hant") || region == QLatin1String("TW") || region == QLatin1String("HK")
        || region == QLatin1String("MO");
}

bool systemPrefersTraditionalChinese()
{
    return localePrefersTraditionalChinese(SystemLocale::current().localeName());
}

} // namespace tavo
