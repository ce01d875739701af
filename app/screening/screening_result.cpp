/*
 * Reads a screening answer from JSON into a result with its hits, and writes it back. The value
 * readers share one contract: null leaves the out value as it stands, a fitting value replaces it,
 * and a wrong type fills the optional error and returns false. Both fromJson methods walk the keys
 * that are present, skip unknown ones and stop at the first failure, so nothing half-read is
 * returned. Values of a hit that depend on two keys are put aside as pointers and settled after
 * the walk, whatever the key order was.
 */
#include "screening/screening_result.h"

#include "base/json_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace tavo {

namespace {

// The result is false in each case, so a reader can report and fail in one return statement. error
// may be null.
bool wrongType(QString* error, std::string_view key, const Json& value, const char* wanted)
{
    if (error)
        *error = QStringLiteral("字段 %1 应为%2，实为%3")
                     .arg(QString::fromLatin1(key.data(), qsizetype(key.size())), QString::fromUtf8(wanted),
                          json::kindName(value));
    return false;
}

bool readText(const Json& v, std::string_view key, QString& out, QString* error)
{
    if (v.is_null())
        return true;
    if (!v.is_string())
        return wrongType(error, key, v, "文本");
    const std::string& s = v.get_ref<const std::string&>();
    out = QString::fromUtf8(s.data(), qsizetype(s.size()));
    return true;
}

bool readReal(const Json& v, std::string_view key, double& out, QString* error)
{
    if (v.is_null())
        return true;
    // is_number_integer is true for unsigned values too, so the unsigned test has to come before
    // it; otherwise numbers from 2^63 up would turn negative.
    if (v.is_number_float())
        out = v.get<double>();
    else if (v.is_number_unsigned())
        out = double(v.get<std::uint64_t>());
    else if (v.is_number_integer())
        out = double(v.get<std::int64_t>());
    else
        return wrongType(error, key, v, "数字");
    return true;
}

// Any number, truncated toward zero; beyond the 64-bit range it saturates.
bool readInt64(const Json& v, std::string_view key, qint64& out, QString* error)
{
    if (v.is_null())
        return true;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        // 2^63 is one above kMax and becomes kMax instead of wrapping to a negative number.
        out = u > std::uint64_t(kMax) ? kMax : qint64(u);
    } else if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // Converting a double outside the 64-bit range is undefined, so the limits lie slightly
        // inside it (it ends near 9.22e18). -2.7 gives -2, while 9.21e18 already gives kMax.
        out = d >= 9.2e18 ? kMax : d <= -9.2e18 ? kMin : qint64(d);
    } else {
        return wrongType(error, key, v, "数字");
    }
    return true;
}

bool readInt(const Json& v, std::string_view key, int& out, QString* error)
{
    // Starts from out, so that a null, which leaves wide alone, also leaves out unchanged.
    qint64 wide = out;
    if (!readInt64(v, key, wide, error))
        return false;
    // 3000000000 becomes 2147483647 instead of wrapping.
    out = int(std::clamp<qint64>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

// The keys a hit is read from. Tags and Tag, WeekTags and Wt, MonthTags and Mt are the long and
// short key of one mask each.
enum class HitKey {
    Code, Name, Industry, Mcap, J, HflsCount, Dvc, Score, Tags, Tag, WeekTags, Wt, MonthTags, Mt, Inc, LatestInc, Other
};

HitKey hitKeyOf(std::string_view k)
{
    // The length narrows the names to compare. A new key has to go under the case of its own
    // length, as "industry" does under 8, or it ends up as Other.
    switch (k.size()) {
    case 1: return k == "j" ? HitKey::J : HitKey::Other;
    case 2: return k == "wt" ? HitKey::Wt : k == "mt" ? HitKey::Mt : HitKey::Other;
    case 3:
        return k == "tag" ? HitKey::Tag : k == "dvc" ? HitKey::Dvc : k == "inc" ? HitKey::Inc : HitKey::Other;
    case 4:
        return k == "code" ? HitKey::Code : k == "name" ? HitKey::Name : k == "mcap" ? HitKey::Mcap
             : k == "tags" ? HitKey::Tags : HitKey::Other;
    case 5: return k == "score" ? HitKey::Score : HitKey::Other;
    case 8: return k == "industry" ? HitKey::Industry : k == "weekTags" ? HitKey::WeekTags : HitKey::Other;
    case 9:
        return k == "hflsCount" ? HitKey::HflsCount : k == "monthTags" ? HitKey::MonthTags
             : k == "latestInc" ? HitKey::LatestInc : HitKey::Other;
    default: return HitKey::Other;
    }
}

// A mask from its long key when that is present and not null, else from its short key; both are
// checked for their type.
bool readMask(const Json* longValue, const Json* shortValue, std::string_view longKey, std::string_view shortKey,
              qint64& out, QString* error)
{
    qint64 fromShort = 0;
    if (shortValue && !readInt64(*shortValue, shortKey, fromShort, error))
        return false;
    qint64 fromLong = 0;
    if (longValue && !readInt64(*longValue, longKey, fromLong, error))
        return false;
    // Presence decides, not the value: a long 0 with a short 5 gives 0, a long null with a short 5
    // gives 5.
    out = longValue && !longValue->is_null() ? fromLong : fromShort;
    return true;
}

} // namespace

std::optional<ScreeningHit> ScreeningHit::fromJson(const Json& map, QString* error)
{
    if (!map.is_object()) {
        if (error)
            *error = QStringLiteral("选股结果应为对象，实为%1").arg(json::kindName(map));
        return std::nullopt;
    }
    ScreeningHit hit;
    // Slot 0 is for the long key, slot 1 for the short one. The pointers refer into map, so they
    // are good only during this call.
    const Json* tags[2] = {nullptr, nullptr};
    const Json* weekTags[2] = {nullptr, nullptr};
    const Json* monthTags[2] = {nullptr, nullptr};
    const Json* latestInc = nullptr;
    bool ok = true;
    for (auto it = map.begin(); ok && it != map.end(); ++it) {
        const std::string_view key(it.key());
        const Json& v = it.value();
        switch (hitKeyOf(key)) {
        case HitKey::Code: ok = readText(v, key, hit.code, error); break;
        case HitKey::Name: ok = readText(v, key, hit.name, error); break;
        case HitKey::Industry: ok = readText(v, key, hit.industry, error); break;
        case HitKey::Mcap: ok = readReal(v, key, hit.mcap, error); break;
        case HitKey::J: ok = readReal(v, key, hit.j, error); break;
        case HitKey::HflsCount: ok = readInt(v, key, hit.hflsCount, error); break;
        case HitKey::Dvc: ok = readInt(v, key, hit.dvc, error); break;
        case HitKey::Score: ok = readInt(v, key, hit.score, error); break;
        case HitKey::Tags: tags[0] = &v; break;
        case HitKey::Tag: tags[1] = &v; break;
        case HitKey::WeekTags: weekTags[0] = &v; break;
        case HitKey::Wt: weekTags[1] = &v; break;
        case HitKey::MonthTags: monthTags[0] = &v; break;
        case HitKey::Mt: monthTags[1] = &v; break;
        case HitKey::Inc: ok = readReal(v, key, hit.inc, error); break;
        case HitKey::LatestInc: latestInc = &v; break;
        case HitKey::Other: break;
        }
    }
    // ok is tested first, so after a failed walk no mask is read and error keeps the first
    // message.
    if (!ok || !readMask(tags[0], tags[1], "tags", "tag", hit.tags, error)
        || !readMask(weekTags[0], weekTags[1], "weekTags", "wt", hit.weekTags, error)
        || !readMask(monthTags[0], monthTags[1], "monthTags", "mt", hit.monthTags, error))
        return std::nullopt;
    // Has to wait for the end of the walk, when inc is known: with inc 1.5 and latestInc missing
    // or null, both are 1.5.
    hit.latestInc = hit.inc;
    if (latestInc && !readReal(*latestInc, "latestInc", hit.latestInc, error))
        return std::nullopt;
    return hit;
}

// Writes the masks under their long keys only; fromJson prefers those, so a written hit reads back
// with the same masks.
Json ScreeningHit::toMap() const
{
    Json m = Json::object();
    m["code"] = code.toStdString();
    m["name"] = name.toStdString();
    m["industry"] = industry.toStdString();
    m["mcap"] = double(mcap);
    m["j"] = double(j);
    m["hflsCount"] = hflsCount;
    m["dvc"] = dvc;
    m["score"] = score;
    m["tags"] = std::int64_t(tags);
    m["weekTags"] = std::int64_t(weekTags);
    m["monthTags"] = std::int64_t(monthTags);
    m["inc"] = double(inc);
    m["latestInc"] = double(latestInc);
    return m;
}

std::optional<ScreeningResult> ScreeningResult::fromJson(const Json& data, QString* error)
{
    if (!data.is_object()) {
        if (error)
            *error = QStringLiteral("选股数据应为对象，实为%1").arg(json::kindName(data));
        return std::nullopt;
    }
    ScreeningResult r;
    bool ok = true;
    for (auto it = data.begin(); ok && it != data.end(); ++it) {
        const std::string_view key(it.key());
        const Json& v = it.value();
        if (key == "date") {
            ok = readText(v, key, r.date, error);
        } else if (key == "total") {
            ok = readInt(v, key, r.total, error);
        } else if (key == "originalTotal") {
            ok = readInt(v, key, r.originalTotal, error);
        } else if (key == "list" && !v.is_null()) {
            // A null list doesn't get here; it counts as an empty one.
            if (!v.is_array()) {
                ok = wrongType(error, key, v, "列表");
                break;
            }
            r.list.reserve(qsizetype(v.size()));
            int index = 0;
            for (const Json& item : v) {
                // The hit reports into its own string, so that its message can be wrapped with the
                // position counted from 1, such as 第3条结果 for index 2.
                QString hitError;
                std::optional<ScreeningHit> hit = ScreeningHit::fromJson(item, &hitError);
                if (!hit) {
                    if (error)
                        *error = QStringLiteral("第%1条结果: %2").arg(index + 1).arg(hitError);
                    // The break leaves only the inner loop; ok is what ends the outer one.
                    ok = false;
                    break;
                }
                r.list.append(std::move(*hit));
                ++index;
            }
        }
    }
    if (!ok)
        return std::nullopt;
    return r;
}

Json ScreeningResult::toJson() const
{
    Json list = Json::array();
    for (const ScreeningHit& hit : this->list)
        list.push_back(hit.toMap());
    Json m = Json::object();
    m["date"] = date.toStdString();
    m["list"] = std::move(list);
    // Written as held, not counted again from the list.
    m["total"] = total;
    m["originalTotal"] = originalTotal;
    return m;
}

qint64 periodTagMask(const ScreeningHit& hit, const QString& period)
{
    // With weekTags 0 and tags 6, "102" gives 6; with weekTags 1 it gives 1. Periods other than
    // "102" and "103" read the plain tags.
    if (period == QLatin1String("102"))
        return hit.weekTags != 0 ? hit.weekTags : hit.tags;
    if (period == QLatin1String("103"))
        return hit.monthTags != 0 ? hit.monthTags : hit.tags;
    return hit.tags;
}

} // namespace tavo
