/*
 * Holds the script choice and the text overrides, and translates source text with them: overrides
 * first, then conversion to traditional characters when that script is in effect. A changed
 * choice, a new set of overrides or a new system locale updates the state first and then goes
 * through announce, which notifies the listeners and asks RefreshHub for a refresh. The system's
 * own script is read lazily and kept until the locale changes.
 */
#include "text/language_controller.h"

#include "store/preferences.h"
#include "base/refresh_hub.h"
#include "platform/logger.h"
#include "text/localization.h"
#include "store/user_data.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <algorithm>

namespace tavo {

namespace {
// In this mode a change of script must also bump UserData::displayRevision, which the two callers
// do after announcing.
bool priceColorsFollowScript()
{
    return UserData::priceColorMode == QLatin1String("system");
}
} // namespace

QString scriptPreferenceName(ScriptPreference preference)
{
    switch (preference) {
    case ScriptPreference::Simplified: return QStringLiteral("simplified");
    case ScriptPreference::Traditional: return QStringLiteral("traditional");
    case ScriptPreference::System: break;
    }
    return QStringLiteral("system");
}

LanguageController::LanguageController(QObject* parent)
    : ChangeNotifier(parent)
{
    // Without an application object no filter is installed, and handleSystemLocaleChange has to be
    // called directly.
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

LanguageController& LanguageController::instance()
{
    // The application object becomes the parent, so the first call belongs after its creation; an
    // earlier one would leave the filter uninstalled for good.
    static LanguageController* controller = new LanguageController(QCoreApplication::instance());
    return *controller;
}

QString LanguageController::translate(const QString& text) const
{
    if (text.isEmpty())
        return text;
    QString result;
    // An override of the whole text wins and the phrases are then not applied. Keys are stored
    // trimmed, so a text with blanks around it misses here and goes to the phrases.
    const auto whole = m_overrides.constFind(text);
    if (whole != m_overrides.constEnd())
        result = whole.value();
    else
        result = m_phrases.apply(text);
    return isTraditional() ? toTraditionalChinese(result) : result;
}

void LanguageController::load()
{
    std::optional<QString> stored;
    try {
        stored = readStringPreference(QString::fromLatin1(kPreferenceKey));
    } catch (const PreferenceTypeError& e) {
        // A stored value of the wrong type is logged and then treated like nothing stored.
        Log::error(QStringLiteral("Language"), QString::fromUtf8(e.what()));
    }
    if (!stored)
        return;
    if (*stored == QLatin1String("simplified"))
        m_preference = ScriptPreference::Simplified;
    else if (*stored == QLatin1String("traditional"))
        m_preference = ScriptPreference::Traditional;
    else
        m_preference = ScriptPreference::System;
    announce();
}

void LanguageController::setScriptPreference(ScriptPreference preference)
{
    if (preference == m_preference)
        return;
    m_preference = preference;
    announce();
    if (priceColorsFollowScript())
        UserData::displayRevision().bump();
    writeStringPreference(QString::fromLatin1(kPreferenceKey), scriptPreferenceName(preference));
}

bool LanguageController::isTraditional() const
{
    switch (m_preference) {
    case ScriptPreference::Traditional: return true;
    case ScriptPreference::Simplified: return false;
    case ScriptPreference::System: break;
    }
    // Read on first need, so an explicit choice does not query the system locale.
    if (!m_systemTraditional)
        m_systemTraditional = systemPrefersTraditionalChinese();
    return *m_systemTraditional;
}

QLocale LanguageController::locale() const
{
    if (isTraditional())
        return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::AnyTerritory);
    return QLocale(QLocale::Chinese, QLocale::China);
}

void LanguageController::applyTextOverrides(const QList<std::pair<QString, QString>>& entries)
{
    QHash<QString, QString> next;
    for (const auto& [key, value] : entries) {
        const QString trimmed = key.trimmed();
        // When two keys are equal after trimming, the later entry replaces the earlier one.
        if (!trimmed.isEmpty() && trimmed != value)
            next.insert(trimmed, value);
    }
    if (next == m_overrides)
        return;
    m_overrides = next;

    // By key first, so phrases of equal length always apply in the same order.
    QMap<QString, QString> byKey;
    for (auto it = next.constBegin(); it != next.constEnd(); ++it)
        byKey.insert(it.key(), it.value());
    QList<std::pair<QString, QString>> phrases;
    phrases.reserve(byKey.size());
    for (auto it = byKey.constBegin(); it != byKey.constEnd(); ++it)
        phrases.push_back({it.key(), it.value()});
    // The sort must be stable to keep the key order among equal lengths: keys b, aa and a come out
    // as aa, a, b.
    std::stable_sort(phrases.begin(), phrases.end(),
        [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    m_phrases = PhraseReplacer(std::move(phrases));
    // Raised before announce, so a listener that compares revisions already sees the new one.
    ++m_revision;
    announce();
}

void LanguageController::handleSystemLocaleChange()
{
    // Dropped even under an explicit choice, so that a later switch to System reads the new
    // locale.
    m_systemTraditional.reset();
    if (m_preference != ScriptPreference::System)
        return;
    announce();
    if (priceColorsFollowScript())
        UserData::displayRevision().bump();
}

bool LanguageController::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees events for other objects too, hence the test of
    // watched. The event itself is passed on.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        handleSystemLocaleChange();
    return ChangeNotifier::eventFilter(watched, event);
}

void LanguageController::announce()
{
    notifyListeners();
    RefreshHub::instance().requestRefresh();
}

} // namespace tavo
