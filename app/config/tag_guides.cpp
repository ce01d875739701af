/*
 * Turns the server's tag guides from JSON into the tables behind the tag lookups and keeps a copy
 * in the preferences. The network answer and the cached text share one path: parseTagGuideList,
 * then applyTagGuides, which replaces the tables as a set or leaves them alone. Only a fetched
 * list is announced, when it changed the tables, and written to the cache. The cached text comes
 * from toJson and is read back by fromJson, so the keys of the two must stay in step.
 */
#include "config/tag_guides.h"

#include "net/api_client.h"
#include "config/app_config_store.h"
#include "base/json_reader.h"
#include "store/preferences.h"
#include "config/signal_tags.h"
#include "base/stock_code_helpers.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace tavo {

namespace {

QString textOf(const JsonReader& r, std::string_view key)
{
    return r.anyText(key).value_or(QString());
}

} // namespace

TagGuideExample TagGuideExample::fromJson(const Json& map)
{
    const JsonReader r(map);
    TagGuideExample e;
    e.code = normalizeStockCode(textOf(r, "code").trimmed());
    e.name = textOf(r, "name").trimmed();
    e.date = textOf(r, "date");
    return e;
}

Json TagGuideExample::toJson() const
{
    Json j = Json::object();
    j["code"] = json::ss(code);
    j["name"] = json::ss(name);
    j["date"] = json::ss(date);
    return j;
}

TagGuide TagGuide::fromJson(const Json& map)
{
    const JsonReader r(map);
    TagGuide g;
    if (auto id = r.number("tagId")) {
        // The range is checked on the double because casting one that does not fit an int is
        // undefined. 4.7 becomes 4; NaN fails the comparisons, and a rejected value leaves tagId
        // at 0, which applyTagGuides skips.
        const double whole = std::trunc(*id);
        if (whole >= INT_MIN && whole <= INT_MAX)
            g.tagId = int(whole);
    }
    g.title = textOf(r, "title");
    g.description = textOf(r, "description");
    g.practiceDesc = textOf(r, "practiceDesc");
    // A blank colour stays absent, which matters because applyTagGuides refuses a list in which no
    // guide has a colour text.
    if (QString c = textOf(r, "colorHex").trimmed(); !c.isEmpty())
        g.colorHex = c;
    g.enabled = r.boolean("enabled").value_or(true);
    if (const Json* list = r.array("examples")) {
        // An element that is no object is skipped here, whereas in parseTagGuideList it rejects
        // the whole list.
        for (const Json& e : *list)
            if (e.is_object())
                g.examples << TagGuideExample::fromJson(e);
    } else if (r.has("exampleCode") && r.has("exampleDate")) {
        // The flat form holds a single example without a name. It is used only when there is no
        // examples array, and toJson writes it back as an array.
        g.examples << TagGuideExample{textOf(r, "exampleCode"), QString(), textOf(r, "exampleDate")};
    }
    return g;
}

Json TagGuide::toJson() const
{
    Json j = Json::object();
    j["tagId"] = tagId;
    j["title"] = json::ss(title);
    j["description"] = json::ss(description);
    j["practiceDesc"] = json::ss(practiceDesc);
    if (colorHex)
        j["colorHex"] = json::ss(*colorHex);
    j["enabled"] = enabled;
    Json examplesJson = Json::array();
    for (const TagGuideExample& e : examples)
        examplesJson.push_back(e.toJson());
    j["examples"] = std::move(examplesJson);
    return j;
}

std::optional<QRgb> parseTagColor(const QString& text)
{
    QString hex = text.trimmed();
    if (const qsizetype hash = hex.indexOf(QLatin1Char('#')); hash >= 0)
        hex.remove(hash, 1);
    // Alpha leads, as in QRgb, so 558B2F becomes FF558B2F, which is opaque.
    if (hex.size() == 6)
        hex.prepend(QLatin1String("FF"));
    else if (hex.size() != 8)
        return std::nullopt;
    // toUInt alone would accept more than digits, a leading plus sign for instance. The limit of
    // 128 comes first because isxdigit is undefined for values beyond an unsigned char.
    for (QChar c : hex)
        if (c.unicode() >= 128 || !std::isxdigit(int(c.unicode())))
            return std::nullopt;
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QRgb(argb);
}

std::optional<QList<TagGuide>> parseTagGuideList(const Json& list)
{
    if (!list.is_array())
        return std::nullopt;
    QList<TagGuide> guides;
    for (const Json& e : list) {
        if (!e.is_object())
            return std::nullopt;
        guides << TagGuide::fromJson(e);
    }
    return guides;
}

Json tagGuidesToJson(const QList<TagGuide>& guides)
{
    Json list = Json::array();
    for (const TagGuide& g : guides)
        list.push_back(g.toJson());
    return list;
}

bool applyTagGuides(const QList<TagGuide>& guides)
{
    // Only the presence of a colour text counts here, in disabled guides too; whether it parses is
    // settled for each enabled guide below.
    const bool anyColour = std::any_of(guides.begin(), guides.end(), [](const TagGuide& g) { return g.colorHex.has_value(); });
    if (guides.isEmpty() || !anyColour)
        return false;

    SignalTagNameMap names;
    QList<int> order; // the guides' order is the display order
    SignalTagNameMap descriptions;
    // Starting from the built-in colours means that a guide with a missing or unreadable colour
    // keeps the built-in one for its bit.
    SignalTagColorMap colors = defaultSignalTagColors();
    for (const TagGuide& g : guides) {
        if (g.tagId < 1 || !g.enabled)
            continue;
        if (const QString t = g.title.trimmed(); !t.isEmpty()) {
            // A repeated tagId keeps its first place in the order, while the later title replaces
            // the earlier one.
            if (!names.contains(g.tagId))
                order.append(g.tagId);
            names.insert(g.tagId, t);
        }
        if (const QString d = g.description.trimmed(); !d.isEmpty())
            descriptions.insert(g.tagId, d);
        if (g.colorHex)
            if (auto c = parseTagColor(*g.colorHex))
                colors.insert(g.tagId, *c);
    }
    // Leaves before the shared tables are touched, so a list without a usable title keeps the
    // previous ones in force.
    if (names.isEmpty())
        return false;

    // Must be compared before the moves below give the local tables away. An optional without a
    // value differs from every map, so the first list applied counts as a change.
    const bool changed = SignalTags::serverNames() != names || SignalTags::serverNameOrder() != order
                         || SignalTags::serverDescriptions() != descriptions || SignalTags::serverColors() != colors;
    SignalTags::replaceServerTables(std::move(names), std::move(descriptions), std::move(colors), std::move(order));
    return changed;
}

void loadCachedTagGuides()
{
    try {
        const QString cached = readStringPreference(QString::fromLatin1(kTagGuidesCacheKey)).value_or(QString());
        if (cached.isEmpty())
            return;
        const auto doc = json::parse(cached);
        if (!doc)
            return;
        if (const auto guides = parseTagGuideList(*doc))
            applyTagGuides(*guides);
    } catch (...) {
        // A cache that cannot be read leaves the built-in tables in force.
    }
}

QList<TagGuide> applyFetchedTagGuides(const Json& data)
{
    const auto guides = parseTagGuideList(data);
    if (!guides)
        return {};
    // The tables are already replaced when the change is announced, so whoever reacts to it can
    // read the new ones.
    if (applyTagGuides(*guides))
        AppConfigStore::instance().announceChange();
    // The list is stored even if applyTagGuides turned it down or found no change. An empty answer
    // leaves the earlier cache as it was.
    if (!guides->isEmpty())
        writeStringPreference(QString::fromLatin1(kTagGuidesCacheKey), json::dump(tagGuidesToJson(*guides)));
    return *guides;
}

void refreshTagGuides(std::function<void(const QList<TagGuide>&)> done)
{
    // Holds its own copy of done, because the request handlers may run after this function has
    // returned. An empty done is allowed, being the declared default.
    auto finish = [done](const QList<TagGuide>& guides) {
        if (done)
            done(guides);
    };
    try {
        ApiRequestOptions o;
        o.retry = false;
        o.showError = false;
        o.expect = ApiExpect::List;
        o.onSuccess = [finish](const Json& data) { finish(applyFetchedTagGuides(data)); };
        o.onError = [finish](const ApiError&) { finish({}); };
        ApiClient::instance().request(NWMethod::GET, QStringLiteral("app/guide/tags"), std::move(o));
    } catch (...) {
        // A failure while the request is being set up still reaches done, as an empty list.
        finish({});
    }
}

} // namespace tavo
