#pragma once
// The process-wide language notifier: the script choice, the server's text overrides and
// their revision. localizeText runs through it.
#include "base/value_notifier.h"
#include "text/phrase_replacer.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>
#include <utility>

namespace tavo {

enum class ScriptPreference { System, Simplified, Traditional };

// "system", "simplified", "traditional": the stored texts of app_language_preference.
QString scriptPreferenceName(ScriptPreference preference);

class LanguageController : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* kPreferenceKey = "app_language_preference";

    // Watches the application object for system locale changes when one exists.
    explicit LanguageController(QObject* parent = nullptr);
    static LanguageController& instance();

    ScriptPreference scriptPreference() const { return m_preference; }
    const QHash<QString, QString>& textOverrides() const { return m_overrides; }
    // The override pairs, longest phrase first.
    const QList<std::pair<QString, QString>>& overridePhrases() const { return m_phrases.pairs(); }
    int revision() const { return m_revision; }

    QString translate(const QString& text) const;

    // Reads the stored script choice; nothing stored leaves the choice alone and notifies nobody.
    void load();
    void setScriptPreference(ScriptPreference preference);

    // Traditional chosen, or the choice left to a system that prefers traditional Chinese.
    bool isTraditional() const;
    // zh_Hant when traditional characters are in effect, else zh_CN.
    QLocale locale() const;

    // The server's text_hotfix object in its key order. Entries whose trimmed key is empty or
    // equal to the value are dropped; the same overrides again change nothing.
    void applyTextOverrides(const QList<std::pair<QString, QString>>& entries);

    // The platform reported new locales (QEvent::LocaleChange on the application object).
    void handleSystemLocaleChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announce();

    ScriptPreference m_preference = ScriptPreference::System;
    QHash<QString, QString> m_overrides;
    PhraseReplacer m_phrases;
    int m_revision = 0;
    mutable std::optional<bool> m_systemTraditional; // read once per locale change
};

} // namespace tavo
