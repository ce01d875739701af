/*
 * Keeps the settings in force in one Values object and updates them document by document. The
 * cached text and the network reply both go through parse, which fills a copy, gives up on a
 * malformed number, and otherwise installs the copy, passes text overrides to LanguageController,
 * filters the reminder types and announces the change. A setting that a document leaves out keeps
 * its current value, so the order in which documents are applied matters. A network document is
 * written to the cache after parse has accepted it.
 */
#include "config/app_config_store.h"

#include "config/reminder_type_definition.h"
#include "net/api_client.h"
#include "base/json_reader.h"
#include "store/preferences.h"
#include "base/refresh_hub.h"
#include "config/feature_flags.h"
#include "config/trading_time.h"
#include "platform/logger.h"
#include "text/language_controller.h"
#include "text/localization.h"

#include <climits>
#include <cmath>

namespace tavo {

// Everything parse can prepare in a copy and install with one assignment. Text overrides are not
// part of it, since they go to LanguageController.
struct AppConfigStore::Values {
    QString version = AppConfigStore::builtInVersion();
    QString disclaimer = QStringLiteral("行情延时展示 · 仅供客观量化与复盘 · 不构成投资建议");
    QString compactLine1 = QStringLiteral("行情延时展示 · 仅供量化与复盘");
    QString compactLine2 = QStringLiteral("不构成任何投资建议");
    QMap<QString, bool> featureFlags = defaultFeatureFlags();
    int quotePollSeconds = AppConfigStore::kDefaultQuotePollSeconds;
    int sentimentPollSeconds = AppConfigStore::kDefaultSentimentPollSeconds;
    int calendarDays = AppConfigStore::kDefaultCalendarDays;
    QSet<QString> holidays = defaultMarketHolidays();
    std::optional<QList<ReminderTypeDefinition>> reminderTypes;
};

AppConfigStore& AppConfigStore::instance()
{
    // Allocated once and never deleted, so the store stays usable by static objects that are
    // destroyed while the program exits.
    static AppConfigStore* store = new AppConfigStore();
    return *store;
}

AppConfigStore::AppConfigStore() : m_values(std::make_unique<Values>()) {}
AppConfigStore::~AppConfigStore() = default;

QString AppConfigStore::version() const { return m_values->version; }
QString AppConfigStore::complianceDisclaimer() const { return m_values->disclaimer; }
QString AppConfigStore::complianceDisclaimerCompactLine1() const { return m_values->compactLine1; }
QString AppConfigStore::complianceDisclaimerCompactLine2() const { return m_values->compactLine2; }
const QMap<QString, bool>& AppConfigStore::featureFlags() const { return m_values->featureFlags; }
int AppConfigStore::quotePollSeconds() const { return m_values->quotePollSeconds; }
int AppConfigStore::sentimentPollSeconds() const { return m_values->sentimentPollSeconds; }
int AppConfigStore::calendarDays() const { return m_values->calendarDays; }
const QSet<QString>& AppConfigStore::holidays() const { return m_values->holidays; }
const std::optional<QList<ReminderTypeDefinition>>& AppConfigStore::reminderTypes() const { return m_values->reminderTypes; }

void AppConfigStore::resetForTests()
{
    // A new object ends the references handed out by featureFlags(), holidays() and
    // reminderTypes(). The revision and the text overrides are not touched.
    m_values = std::make_unique<Values>();
}

void AppConfigStore::announceChange()
{
    m_revision.bump();
    RefreshHub::instance().requestRefresh();
}

namespace {

// A present value that is not a number is malformed; absent or null leaves the setting.
bool readNumber(const JsonReader& r, std::string_view key, std::optional<double>& out, QString* error)
{
    out.reset();
    const Json* v = r.find(key);
    if (!v)
        return true;
    out = json::asNumber(*v);
    if (out)
        return true;
    if (error)
        *error = QStringLiteral("market_poll.%1 is not a number: %2")
                     .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), json::dump(*v));
    return false;
}

// Whole seconds of at least 10; a value beyond the int range is no usable period.
void takePollPeriod(const std::optional<double>& value, int& target)
{
    if (!value)
        return;
    // The fraction is cut before the test: 10.9 becomes 10 and is taken, while 9.9 becomes 9 and
    // leaves the target as it was. The upper bound keeps the conversion to int defined.
    const double whole = std::trunc(*value);
    if (whole >= 10 && whole <= INT_MAX)
        target = int(whole);
}

QString trimmedText(const JsonReader& r, std::string_view key)
{
    // Absent and blank texts both come back empty, which parse takes as keeping the current text,
    // so a document cannot blank out a disclaimer.
    return r.anyText(key).value_or(QString()).trimmed();
}

} // namespace

bool AppConfigStore::parse(const Json& document, QString* error)
{
    const JsonReader r(document);
    Values next = *m_values;

    if (QString v = trimmedText(r, "config_version"); !v.isEmpty())
        next.version = v;
    if (QString v = trimmedText(r, "compliance_disclaimer"); !v.isEmpty())
        next.disclaimer = v;
    if (QString v = trimmedText(r, "compliance_disclaimer_compact_line1"); !v.isEmpty())
        next.compactLine1 = v;
    if (QString v = trimmedText(r, "compliance_disclaimer_compact_line2"); !v.isEmpty())
        next.compactLine2 = v;

    std::optional<QList<std::pair<QString, QString>>> overrides;
    // An absent object leaves the optional empty and LanguageController uncalled; an empty object
    // still passes it an empty list. Entries without a text form are skipped.
    if (const Json* hotfix = r.object("text_hotfix")) {
        overrides.emplace();
        for (auto it = hotfix->begin(); it != hotfix->end(); ++it) {
            if (auto value = json::asAnyText(it.value()))
                overrides->push_back({json::qs(it.key()), *value});
        }
    }

    if (const Json* flags = r.object("feature_flags")) {
        // Starts from the built-in switches, not from those in force, so a switch set by an
        // earlier document falls back to its built-in value once a new map omits it. Values that
        // are not booleans are ignored.
        QMap<QString, bool> map = defaultFeatureFlags();
        for (auto it = flags->begin(); it != flags->end(); ++it) {
            if (it.value().is_boolean())
                map.insert(json::qs(it.key()), it.value().get<bool>());
        }
        next.featureFlags = std::move(map);
    }

    if (const JsonReader poll = r.reader("market_poll"); poll.isObject()) {
        std::optional<double> quote, sentiment, days;
        // Reading stops at the first malformed number. Returning here discards the copy, so the
        // texts and flags already read from this document have no effect.
        if (!readNumber(poll, "quote_poll_sec", quote, error) || !readNumber(poll, "sentiment_poll_sec", sentiment, error)
            || !readNumber(poll, "emotion_calendar_days", days, error))
            return false;
        takePollPeriod(quote, next.quotePollSeconds);
        takePollPeriod(sentiment, next.sentimentPollSeconds);
        if (days) {
            // Clamped before the conversion to int, so a huge number is harmless: 120 gives 90,
            // 7.8 gives 7, and 6.9 is cut to 6 and keeps the current value.
            const double whole = std::trunc(*days);
            if (whole >= 7)
                next.calendarDays = whole > 90 ? 90 : int(whole);
        }
        if (const Json* list = poll.array("holidays")) {
            QSet<QString> set;
            for (const Json& e : *list) {
                const QString t = json::asAnyText(e).value_or(QString()).trimmed();
                if (!t.isEmpty())
                    set.insert(t);
            }
            // The list replaces the current holidays instead of adding to them, and a list without
            // one usable text leaves them in place.
            if (!set.isEmpty())
                next.holidays = std::move(set);
        }
    }

    // Read now (a malformed bound rejects the document); the label test waits for the overrides.
    QList<ReminderTypeDefinition> reminderCandidates;
    if (const Json* schema = r.array("reminder_schema"); schema && !schema->empty()) {
        for (const Json& e : *schema) {
            if (!e.is_object())
                continue;
            // A malformed number in one entry rejects the whole document, whereas an entry that is
            // no object or has an empty key is merely skipped.
            auto def = ReminderTypeDefinition::fromConfigMap(e, error);
            if (!def)
                return false;
            if (!def->key.isEmpty())
                reminderCandidates << std::move(*def);
        }
    }

    *m_values = std::move(next);
    // Runs after the last point where the document can be rejected, because overrides handed to
    // LanguageController are not undone here.
    if (overrides)
        LanguageController::instance().applyTextOverrides(*overrides);
    QList<ReminderTypeDefinition> reminderTypes;
    for (ReminderTypeDefinition& def : reminderCandidates) {
        if (!localizeText(def.label).isEmpty())
            reminderTypes << std::move(def);
    }
    // When no entry survives, the previous catalogue stays, or stays absent if there was none.
    if (!reminderTypes.isEmpty())
        m_values->reminderTypes = std::move(reminderTypes);

    // Comes last so that listeners woken by the revision find the new values, texts and reminder
    // types all in place.
    announceChange();
    return true;
}

void loadCachedAppConfig()
{
    try {
        // A missing preference and an empty one are treated alike: nothing is cached, and nothing
        // is logged.
        const QString cached = readStringPreference(QString::fromLatin1(kAppConfigCacheKey)).value_or(QString());
        if (cached.isEmpty())
            return;
        const auto doc = json::parse(cached);
        if (!doc) {
            Log::debug(QStringLiteral("Failed to load cached app config: the cached text is not valid JSON"));
            return;
        }
        if (!doc->is_object())
            return;
        QString error;
        if (!AppConfigStore::instance().parse(*doc, &error)) {
            Log::debug(QStringLiteral("Failed to load cached app config: ") + error);
            return;
        }
        Log::debug(QStringLiteral("App config loaded from cache (%1)").arg(AppConfigStore::instance().version()));
    } catch (const std::exception& e) {
        Log::debug(QStringLiteral("Failed to load cached app config: ") + QString::fromUtf8(e.what()));
    }
}

void applyFetchedAppConfig(const Json& data)
{
    try {
        if (!data.is_object())
            return;
        QString error;
        if (!AppConfigStore::instance().parse(data, &error)) {
            Log::debug(QStringLiteral("Failed to fetch app config: ") + error);
            return;
        }
        Log::debug(QStringLiteral("App config updated from network (%1)").arg(AppConfigStore::instance().version()));
        // Stores the document as received, not the merged settings, so the next start runs it
        // through parse again on top of the built-in values. A result without a value is not
        // logged as a failure.
        writeStringPreference(QString::fromLatin1(kAppConfigCacheKey), json::dump(data), [](std::optional<bool> ok) {
            if (ok && !*ok)
                Log::debug(QStringLiteral("Failed to cache app config: the preferences file could not be written"));
        });
    } catch (const std::exception& e) {
        Log::debug(QStringLiteral("Exception in fetch app config: ") + QString::fromUtf8(e.what()));
    }
}

void fetchAppConfig()
{
    try {
        ApiRequestOptions o;
        o.retry = false;
        o.showError = false;
        o.receiveTimeoutMs = 5000;
        // applyFetchedAppConfig catches its own exceptions, since the try around this code covers
        // just what is thrown before request returns.
        o.onSuccess = [](const Json& data) { applyFetchedAppConfig(data); };
        o.onError = [](const ApiError& error) {
            Log::debug(QStringLiteral("Failed to fetch app config: ") + error.localizedMessage());
        };
        ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/config"), std::move(o));
    } catch (const std::exception& e) {
        Log::debug(QStringLiteral("Exception in fetch app config: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace tavo
