#pragma once
// The server configuration in force (app/config): disclaimers, text overrides, feature flags,
// polling periods, holidays and the reminder-type catalogue. Starts at built-in values, is
// replaced by the cached document at start-up and by the network document shortly after.
#include "base/json_fwd.h"
#include "base/value_notifier.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tavo {

struct ReminderTypeDefinition;

class AppConfigStore : public QObject {
    Q_OBJECT
public:
    static AppConfigStore& instance();
    ~AppConfigStore() override;

    static constexpr int kDefaultQuotePollSeconds = 30;
    static constexpr int kDefaultSentimentPollSeconds = 60;
    static constexpr int kDefaultCalendarDays = 30;
    static QString builtInVersion() { return QStringLiteral("builtin"); }

    QString version() const;
    QString complianceDisclaimer() const;
    QString complianceDisclaimerCompactLine1() const;
    QString complianceDisclaimerCompactLine2() const;
    const QMap<QString, bool>& featureFlags() const;
    int quotePollSeconds() const;
    int sentimentPollSeconds() const;
    int calendarDays() const;
    const QSet<QString>& holidays() const;
    // Absent until a document with at least one usable entry was applied.
    const std::optional<QList<ReminderTypeDefinition>>& reminderTypes() const;

    // Bumped once per applied document and when the tag guides changed.
    RevisionNotifier& revision() { return m_revision; }
    // Announces a change of server-controlled values: bumps the revision, refreshes the app.
    void announceChange();

    // Applies a document as a whole: every value is read into a copy first, so a malformed value
    // (a polling period or a reminder bound that is not a number) leaves everything in force, bumps
    // nothing and reports false with the reason in *error. True when applied.
    bool parse(const Json& document, QString* error = nullptr);

    // Tests: back to the built-in values (listeners stay).
    void resetForTests();

    struct Values;

private:
    AppConfigStore();
    std::unique_ptr<Values> m_values;
    RevisionNotifier m_revision;
};

inline constexpr const char* kAppConfigCacheKey = "sys_config_cache";

// Applies the cached document (start-up, before the first screen). Never throws.
void loadCachedAppConfig();
// Applies a document received from the network and caches it when it was applied. Never throws.
void applyFetchedAppConfig(const Json& data);
// GET app/config (5 s receive time-out, no repeat, no toast), then applyFetchedAppConfig. Failures
// are logged; the values in force stay.
void fetchAppConfig();

} // namespace tavo
