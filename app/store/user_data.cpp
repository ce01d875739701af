/*
 * Fills UserData's static members from the preferences store and links its two revision counters
 * to the widget refresh. load attaches the store, waits for the session to be restored, reads the
 * settings, then runs the callbacks that queued up meanwhile. Most display settings go through one
 * table of keys and member pointers, which drives reading, the snapshot of built-in values and the
 * reset. That snapshot must be taken before the first read, because reading overwrites the same
 * members that hold the defaults.
 */
#include "store/user_data.h"

#include "store/session.h"
#include "store/preferences.h"
#include "base/refresh_hub.h"
#include "store/security_settings.h"
#include "store/strategy_list_width.h"
#include "platform/logger.h"

#include <type_traits>
#include <variant>
#include <vector>

namespace tavo {

// Runs during static initialisation, so SecuritySettings::current() must be usable before main
// starts.
QList<PinnedFingerprint> UserData::trustedFingerprints = SecuritySettings::current().builtInFingerprints();

namespace {
// True from the first load until the session restore calls back; a load call in that window only
// queues its callback.
bool g_loading = false;
// Callbacks of load calls made before the settings were ready, in call order.
std::vector<std::function<void()>>& waiting()
{
    static std::vector<std::function<void()>> w;
    return w;
}

// A stored value of the wrong type keeps the default (and says so once).
template <class T, class Getter>
T readOr(PreferencesStore* prefs, const char* key, T fallback, Getter get)
{
    // get is a pointer to one of the store's typed getters. An empty result, meaning no value,
    // falls through to the fallback just as a type error does.
    try {
        if (auto v = (prefs->*get)(QString::fromLatin1(key)))
            return T(*v);
    } catch (const PreferenceTypeError& e) {
        Log::error(QStringLiteral("UserData"), QString::fromUtf8(e.what()));
    }
    return fallback;
}

int readInt(PreferencesStore* p, const char* key, int fallback)
{
    return int(readOr<std::int64_t>(p, key, fallback, &PreferencesStore::getInt));
}
double readDouble(PreferencesStore* p, const char* key, double fallback)
{
    return readOr<double>(p, key, fallback, &PreferencesStore::getDouble);
}
bool readBool(PreferencesStore* p, const char* key, bool fallback)
{
    return readOr<bool>(p, key, fallback, &PreferencesStore::getBool);
}
QString readText(PreferencesStore* p, const char* key, const QString& fallback)
{
    return readOr<QString>(p, key, fallback, &PreferencesStore::getString);
}
// Has no fallback value, so the caller can tell "never stored" from a real coordinate such as 0. A
// value of the wrong type counts as not stored.
std::optional<double> readOptionalDouble(PreferencesStore* p, const char* key)
{
    if (!p->contains(QString::fromLatin1(key)))
        return std::nullopt;
    try {
        return p->getDouble(QString::fromLatin1(key));
    } catch (const PreferenceTypeError& e) {
        Log::error(QStringLiteral("UserData"), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

using Target = std::variant<int*, double*, bool*, QString*>;
// Ties a stored key to the static member it fills. The pointer type held in target selects the
// getter, so changing a member's C++ type also changes the type expected in the store.
struct Setting {
    const char* key;
    Target target;
};

// The display settings in load order; the member's current value is the default.
const std::vector<Setting>& displaySettings()
{
    using U = UserData;
    // snapshot and resetToDefaults pair values with these rows by index, so both must walk this
    // same table. A setting added here is loaded and reset with no further code.
    static const std::vector<Setting> table = {
        {"global_kline_count", &U::klineCount},
        {"global_stock_list_width", &U::stockListWidth},
        {"global_show_macd", &U::showMacd},
        {"global_show_macd_zx_style", &U::macdZhixingStyle},
        {"global_macd_height_factor", &U::macdHeightFactor},
        {"global_show_rsi", &U::showRsi},
        {"global_show_zxt", &U::showBrickChart},
        {"global_zxt_height_factor", &U::brickHeightFactor},
        {"global_show_zxt_4x4", &U::brick4x4Mode},
        {"global_show_zxt_signal", &U::showBrickTurns},
        {"global_show_zl", &U::showShakeoutMarks},
        {"global_show_dzhit", &U::showSingleNeedleMarks},
        {"global_show_zx_short", &U::showZhixingShort},
        {"global_show_zx_long", &U::showZhixingLong},
        {"global_enabled_ma_mask", &U::enabledMaMask},
        {"global_show_fvg", &U::showFvg},
        {"global_show_history_fvg", &U::showHistoryFvg},
        {"global_show_amv_hit", &U::showAmvMarks},
        {"global_volume_opacity", &U::volumeOpacity},
        {"global_animate_to_new_stock", &U::animateStockSwitch},
        {"global_show_pulse_animation", &U::showPulseAnimation},
        {"global_compliance_mode", &U::complianceMode},
        {"global_color_blind_mode", &U::colorBlindMode},
        {"global_price_color_mode", &U::priceColorMode},
        {"global_force_16_9", &U::forceAspectRatio},
        {"global_text_scale_factor", &U::textScaleFactor},
        {"global_theme_scheme", &U::themeScheme},
        {"window_width", &U::windowWidth},
        {"window_height", &U::windowHeight},
        {"window_maximized", &U::windowMaximized},
        {"backtest_chart_height", &U::backtestChartHeight},
    };
    return table;
}

using Value = std::variant<int, double, bool, QString>;

std::vector<Value> snapshot()
{
    std::vector<Value> out;
    // Copies in table order, so out[i] is the value of row i and holds the same type as that row's
    // member.
    for (const Setting& s : displaySettings())
        std::visit([&out](auto* member) { out.emplace_back(*member); }, s.target);
    return out;
}

// The built-in values, taken before anything was loaded or written.
const std::vector<Value>& builtInValues()
{
    // The function-local static fixes the values at the first call; later calls return them
    // whatever the members hold by then.
    static const std::vector<Value> values = snapshot();
    return values;
}

void readSetting(PreferencesStore* p, const Setting& s)
{
    std::visit(
        [&](auto* member) {
            using T = std::remove_pointer_t<decltype(member)>;
            // The choice is made at compile time because each branch has to compile for the
            // member's type: an int member could not take readText's QString. Passing *member as
            // the fallback leaves it unchanged when the key is absent or has the wrong type.
            if constexpr (std::is_same_v<T, int>)
                *member = readInt(p, s.key, *member);
            else if constexpr (std::is_same_v<T, double>)
                *member = readDouble(p, s.key, *member);
            else if constexpr (std::is_same_v<T, bool>)
                *member = readBool(p, s.key, *member);
            else
                *member = readText(p, s.key, *member);
        },
        s.target);
}

void readSettings(PreferencesStore* p)
{
    using U = UserData;
    // The result is ignored on purpose: this call takes the snapshot before the loop below
    // overwrites the members. Without it, a later resetToDefaults would capture the loaded values
    // as the built-in ones.
    builtInValues();
    for (const Setting& s : displaySettings())
        readSetting(p, s);
    // Its value before load is not its default.
    U::strategyListWidth = readDouble(p, "global_strategy_list_width", kStrategyListDefaultWidth);

    // Trusted fingerprints: stored entries after the built-in ones, first of a fingerprint wins.
    const QString stored = readText(p, "global_ssl_fingerprints_v2", QString());
    if (!stored.isEmpty()) {
        for (const QString& piece : stored.split(QLatin1Char('|'))) {
            // An entry that does not parse is skipped alone; the ones after it are still read.
            auto entry = parsePinnedFingerprint(piece);
            if (!entry)
                continue;
            // The comparison covers the built-in entries and the stored ones already appended, so
            // a stored duplicate never replaces the entry that came first.
            bool known = false;
            for (const auto& e : U::trustedFingerprints)
                known = known || e.fingerprint == entry->fingerprint;
            if (!known)
                U::trustedFingerprints.append(*entry);
        }
    }

    // A missing key hides 1, 4 and 8, while a stored empty text parses to an empty list and hides
    // nothing. The two cases must stay distinct, or showing every tag could not be remembered.
    U::hiddenTags = U::parseHiddenTags(readText(p, "global_hidden_tags", QStringLiteral("1,4,8")));

    U::windowX = readOptionalDouble(p, "window_x");
    U::windowY = readOptionalDouble(p, "window_y");
    // Needs both keys. The width and height members cannot answer this themselves, since they hold
    // 1440 and 900 when nothing is stored.
    U::hasStoredWindowSize = p->contains(QStringLiteral("window_width")) && p->contains(QStringLiteral("window_height"));
}
} // namespace

PreferencesStore* UserData::preferences() { return Preferences::instance(); }
const QString& UserData::token() { return Session::token(); }
const std::optional<UserInfo>& UserData::currentUser() { return Session::currentUser(); }
bool UserData::useProductionHost() { return Session::useProductionServer(); }

namespace {
// Either revision changing re-reads what every live widget shows.
RevisionNotifier* refreshingNotifier()
{
    auto* n = new RevisionNotifier(0);
    // The hub is the connection's context object, so Qt drops the connection if the hub is
    // destroyed.
    QObject::connect(n, &ChangeNotifier::changed, &RefreshHub::instance(), [] { RefreshHub::instance().requestRefresh(); });
    return n;
}
} // namespace

RevisionNotifier& UserData::displayRevision()
{
    // Created on first use and held by pointer, so it is not destroyed with the other statics at
    // exit and late callers still get a live object.
    static RevisionNotifier* n = refreshingNotifier();
    return *n;
}

RevisionNotifier& UserData::userRevision()
{
    static RevisionNotifier* n = refreshingNotifier();
    return *n;
}

QList<int> UserData::parseHiddenTags(const QString& text)
{
    QList<int> out;
    if (text.isEmpty())
        return out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = piece.trimmed().toInt(&ok);
        // "1, 4,x,4" gives 1 and 4: the blank is trimmed, "x" fails to convert and the second 4 is
        // already in the list.
        if (ok && !out.contains(v))
            out.append(v);
    }
    return out;
}

QString UserData::hiddenTagsText(const QList<int>& bits)
{
    QStringList parts;
    for (int b : bits)
        parts << QString::number(b);
    return parts.join(QLatin1Char(','));
}

void UserData::load(std::function<void()> done)
{
    // Once loaded, the callback runs at once, before load returns; otherwise it runs from the
    // session restore's callback.
    if (loaded) {
        if (done)
            done();
        return;
    }
    // Queued before the g_loading test, so a call made while loading is under way still gets its
    // callback.
    if (done)
        waiting().push_back(std::move(done));
    if (g_loading)
        return;
    g_loading = true;
    // The store has to be attached before the restore starts, because the restore's callback
    // fetches it through preferences().
    Preferences::attach(PreferencesStore::openDefault());
    Session::restore([]() {
        // Without a store the members keep their current values, yet loading still counts as
        // finished and the waiting callbacks run.
        if (PreferencesStore* p = preferences())
            readSettings(p);
        // Set before the callbacks run, so a callback that calls load again is answered at once
        // instead of being queued.
        loaded = true;
        g_loading = false;
        // The list is moved to a local, so callbacks that reach load again cannot change the
        // vector being walked. The clear() matters because a moved-from vector has no guaranteed
        // content.
        auto callbacks = std::move(waiting());
        waiting().clear();
        for (auto& cb : callbacks)
            cb();
    });
}

void UserData::resetToDefaults()
{
    const auto& values = builtInValues();
    const auto& table = displaySettings();
    // std::get throws if the held type differs from the member's; it cannot here, as values[i] was
    // copied from the member in row i.
    for (size_t i = 0; i < table.size(); ++i)
        std::visit(
            [&](auto* member) { *member = std::get<std::remove_pointer_t<decltype(member)>>(values[i]); },
            table[i].target);
    // Makes the next load read the store again instead of just running its callback.
    loaded = false;
    // The members from here on are outside the table, so each one needs its own reset line, as
    // would any new setting that readSettings reads separately.
    hiddenTags = {1, 4, 8};
    strategyListWidth = kStrategyListMinWidth;
    // Assigning the whole list also removes the stored entries that loading appended.
    trustedFingerprints = SecuritySettings::current().builtInFingerprints();
    windowX.reset();
    windowY.reset();
    hasStoredWindowSize = false;
}

} // namespace tavo
