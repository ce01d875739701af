#include "stocks/kline_bar.h"

#include "base/json_fast_value.h"
#include "base/json_reader.h"
#include "config/feature_flags.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <ctime>
#include <cmath>
#include <limits>
#include <string_view>

namespace tavo {

namespace {

namespace dom = simdjson::dom;

constexpr int kWashoutBit = 4096;
constexpr std::uint64_t kDoubleVolumeBits = (std::uint64_t(1) << 30) - 1; // bits 0..29

// Local midnight of a day by the C library's zone rules, which QDateTime's local time uses too,
// without the zone being read again for every call (a file check each time, the larger part of
// reading a long bar list). Only where QDateTime gives the same: years it hands to the C library
// as they are, and the same offset half a day either side of that midnight (no change of offset
// near it); nothing otherwise.
class LocalMidnights {
public:
    std::optional<std::int64_t> of(const QDate& day)
    {
        if (day.year() < 1971 || day.year() > 2036)
            return std::nullopt;
        constexpr std::int64_t kUnixEpochJulianDay = 2440588;
        constexpr std::time_t kHalfDay = 12 * 3600;
        const std::time_t utcMidnight = std::time_t((day.toJulianDay() - kUnixEpochJulianDay) * 86400);
        // The offset of the day before first: a series runs in one offset for years.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 1 || !m_known) {
                const auto probe = offsetAt(utcMidnight);
                if (!probe)
                    return std::nullopt;
                m_offset = *probe;
                m_known = true;
            }
            const std::time_t t = utcMidnight - std::time_t(m_offset);
            const auto before = offsetAt(t - kHalfDay);
            const auto after = offsetAt(t + kHalfDay);
            if (before && after && *before == m_offset && *after == m_offset)
                return std::int64_t(t) * 1000;
        }
        return std::nullopt;
    }

private:
    // The last instant asked is kept: the half day after one midnight is the half day before the
    // next one.
    std::optional<long> offsetAt(std::time_t instant)
    {
        if (m_lastValid && instant == m_lastInstant)
            return m_lastOffset;
        std::tm local{};
        if (!localtime_r(&instant, &local))
            return std::nullopt;
        m_lastInstant = instant;
        m_lastOffset = local.tm_gmtoff;
        m_lastValid = true;
        return m_lastOffset;
    }

    long m_offset = 0;
    bool m_known = false;
    std::time_t m_lastInstant = 0;
    long m_lastOffset = 0;
    bool m_lastValid = false;
};

// Local midnight of a "yyyy-MM-dd" text (a longer ISO date-time text: that moment).
std::optional<std::int64_t> dateMs(const QString& date, LocalMidnights& midnights);

// The candle time: ts when present and not 0, else the date at local midnight, else 0.
std::int64_t timeOf(const KlineBar& bar, LocalMidnights& midnights)
{
    if (bar.timestamp && *bar.timestamp != 0)
        return *bar.timestamp;
    return dateMs(bar.date, midnights).value_or(0);
}

CandleData candleOf(const KlineBar& bar, std::int64_t time);

// Which member a key of the indicator block fills, and how.
struct IndicatorField {
    enum Kind { Real, Integer, ReadOnly, DoubleVolumeHistory } kind;
    std::string_view key;
    double BarIndicators::*real = nullptr;
    int BarIndicators::*integer = nullptr;
};

constexpr IndicatorField real(std::string_view key, double BarIndicators::*m) { return {IndicatorField::Real, key, m, nullptr}; }
constexpr IndicatorField integer(std::string_view key, int BarIndicators::*m) { return {IndicatorField::Integer, key, nullptr, m}; }
constexpr IndicatorField readOnly(std::string_view key) { return {IndicatorField::ReadOnly, key, nullptr, nullptr}; }

constexpr IndicatorField kIndicatorFields[] = {
    real("inc", &BarIndicators::change),
    real("vi", &BarIndicators::volumePercent),
    real("dif", &BarIndicators::dif),
    real("dea", &BarIndicators::dea),
    real("mcd", &BarIndicators::macd),
    real("r1", &BarIndicators::rsi),
    real("k", &BarIndicators::k),
    real("d", &BarIndicators::d),
    real("j", &BarIndicators::j),
    real("zl", &BarIndicators::zl),
    real("zxl", &BarIndicators::zxLong),
    real("zxs", &BarIndicators::zxShort),
    real("zsp", &BarIndicators::zxShortPercent),
    real("zlp", &BarIndicators::zxLongPercent),
    real("zsa", &BarIndicators::zxShortAux),
    real("zla", &BarIndicators::zxLongAux),
    integer("zsh", &BarIndicators::zxShortHit),
    integer("zlh", &BarIndicators::zxLongHit),
    integer("dvc", &BarIndicators::doubleVolumeCount),
    integer("yds", &BarIndicators::yd),
    real("yvr", &BarIndicators::ydRatio),
    integer("dzh", &BarIndicators::singleNeedle),
    integer("tag", &BarIndicators::tagMask),
    integer("jsd", &BarIndicators::jsd),
    integer("vl", &BarIndicators::volumeLevel),
    real("jl", &BarIndicators::jl),
    real("zxt", &BarIndicators::brick),
    integer("zxh", &BarIndicators::brickTurn),
    real("zth", &BarIndicators::zth),
    real("amvp", &BarIndicators::amvPercent),
    real("amvp2", &BarIndicators::amvPercent2),
    integer("amvh", &BarIndicators::amvHit),
    integer("fvd", &BarIndicators::fvd),
    real("m5", &BarIndicators::ma5),
    real("m10", &BarIndicators::ma10),
    real("m20", &BarIndicators::ma20),
    real("m30", &BarIndicators::ma30),
    real("m60", &BarIndicators::ma60),
    real("m90", &BarIndicators::ma90),
    real("m120", &BarIndicators::ma120),
    real("m250", &BarIndicators::ma250),
    {IndicatorField::DoubleVolumeHistory, "dvh", nullptr, nullptr},
    readOnly("amp"),
    readOnly("e12"),
    readOnly("e26"),
    readOnly("zs"),
    readOnly("vm5"),
    readOnly("v10"),
    readOnly("vlc"),
};
constexpr int kIndicatorCount = int(std::size(kIndicatorFields));
static_assert(kIndicatorCount <= 64, "one bit per field marks the keys seen");

// Keys of up to eight bytes packed into a word (no key of the block is longer).
std::uint64_t packedKey(std::string_view key)
{
    if (key.empty() || key.size() > 8)
        return 0;
    std::uint64_t v = 0;
    std::memcpy(&v, key.data(), key.size());
    return v;
}

// The field of an indicator key, as an index into kIndicatorFields; -1 for other keys.
int indicatorIndex(std::string_view key)
{
    constexpr int kSlots = 128;
    struct Slot {
        std::uint64_t key = 0;
        int index = -1;
    };
    static const std::array<Slot, kSlots> table = [] {
        std::array<Slot, kSlots> t{};
        for (int i = 0; i < kIndicatorCount; ++i) {
            const std::uint64_t k = packedKey(kIndicatorFields[i].key);
            std::size_t s = std::size_t((k * 0x9E3779B97F4A7C15ull) >> 57);
            while (t[s].key != 0)
                s = (s + 1) % kSlots;
            t[s] = Slot{k, i};
        }
        return t;
    }();
    const std::uint64_t k = packedKey(key);
    if (k == 0)
        return -1;
    for (std::size_t s = std::size_t((k * 0x9E3779B97F4A7C15ull) >> 57);; s = (s + 1) % kSlots) {
        if (table[s].key == k)
            return table[s].index;
        if (table[s].key == 0)
            return -1;
    }
}

// Keys are a few bytes: compared in line, not through memcmp.
inline bool sameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The bars of an answer send their keys in the same order: the field found at each place in the
// block before is tried first (its key compared in full), the table only on a miss.
class IndicatorKeys {
public:
    int indexOf(std::string_view key, int place)
    {
        if (place < kPlaces) {
            Place& p = m_places[place];
            if (p.known && sameKey(p.key, key))
                return p.index;
            p = Place{key, indicatorIndex(key), true};
            return p.index;
        }
        return indicatorIndex(key);
    }

private:
    static constexpr int kPlaces = 64;
    struct Place {
        std::string_view key; // valid while the list is read
        int index = -1;
        bool known = false;
    };
    std::array<Place, kPlaces> m_places{};
};

// The keys of a bar the parser reads; one bit each marks them seen.
enum BarKey { Code, Name, Date, Open, High, Low, Close, Volume, Indicators, Time, Turnover, MarketCap, MarketCapFallback, Other };

BarKey barKeyOf(std::string_view k)
{
    switch (k.size()) {
    case 1:
        switch (k[0]) {
        case 'c': return Code;
        case 'n': return Name;
        case 'd': return Date;
        case 'o': return Open;
        case 'h': return High;
        case 'l': return Low;
        case 'v': return Volume;
        default: return Other;
        }
    case 2:
        if (k == "cl")
            return Close;
        if (k == "ti")
            return Indicators;
        if (k == "ts")
            return Time;
        if (k == "mc")
            return MarketCap;
        return Other;
    case 3: return k == "tun" ? Turnover : Other;
    case 4: return k == "mcap" ? MarketCapFallback : Other;
    default: return Other;
    }
}

// A JSON number as the reader's parser keeps it: non-negative integers may be unsigned or
// signed (both read the same), negative ones signed, the rest reals.
struct Number {
    enum Kind { None, Unsigned, Signed, Real } kind = None;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double d = 0;
};

// The two forms a bar list is read from, with the same rules: the JSON value the reader's parser
// builds (keys unique), and simdjson's document (a repeated key is not settled there: the list is
// then read the first way, where such a key keeps its first place and its last value).
struct TreeForm {
    using Ref = const Json*;
    static constexpr bool kUniqueKeys = true;
    static bool isNull(Ref v) { return v->is_null(); }
    static bool isObject(Ref v) { return v->is_object(); }
    static bool isArray(Ref v) { return v->is_array(); }
    static std::size_t size(Ref v) { return v->size(); }
    static QString kindName(Ref v) { return json::kindName(*v); }
    static Number number(Ref v)
    {
        if (v->is_number_unsigned())
            return {Number::Unsigned, v->get<std::uint64_t>(), 0, 0};
        if (v->is_number_integer())
            return {Number::Signed, 0, v->get<std::int64_t>(), 0};
        if (v->is_number_float())
            return {Number::Real, 0, 0, v->get<double>()};
        return {};
    }
    static bool text(Ref v, std::string_view& out)
    {
        if (!v->is_string())
            return false;
        out = v->get_ref<const std::string&>();
        return true;
    }
    template <class F> static void forEachMember(Ref map, F&& f)
    {
        for (auto it = map->begin(); it != map->end(); ++it)
            if (!f(std::string_view(it.key()), &it.value()))
                return;
    }
    template <class F> static void forEachItem(Ref list, F&& f)
    {
        for (const Json& item : *list)
            if (!f(&item))
                return;
    }
};

struct DocumentForm {
    using Ref = dom::element;
    static constexpr bool kUniqueKeys = false;
    static bool isNull(Ref v) { return v.type() == dom::element_type::NULL_VALUE; }
    static bool isObject(Ref v) { return v.type() == dom::element_type::OBJECT; }
    static bool isArray(Ref v) { return v.type() == dom::element_type::ARRAY; }
    static std::size_t size(Ref v) { return dom::array(v).size(); }
    static QString kindName(Ref v) { return json::kindName(v); }
    static Number number(Ref v)
    {
        switch (v.type()) {
        case dom::element_type::INT64: return {Number::Signed, 0, std::int64_t(v), 0};
        case dom::element_type::UINT64: return {Number::Unsigned, std::uint64_t(v), 0, 0};
        case dom::element_type::DOUBLE: return {Number::Real, 0, 0, double(v)};
        default: return {};
        }
    }
    static bool text(Ref v, std::string_view& out)
    {
        if (v.type() != dom::element_type::STRING)
            return false;
        out = std::string_view(v);
        return true;
    }
    template <class F> static void forEachMember(Ref map, F&& f)
    {
        for (dom::key_value_pair kv : dom::object(map))
            if (!f(kv.key, kv.value))
                return;
    }
    template <class F> static void forEachItem(Ref list, F&& f)
    {
        for (dom::element item : dom::array(list))
            if (!f(item))
                return;
    }
};

enum class Outcome { Done, Failed, Unsettled };

// Whether the key of that index was met before in this object; marks it met.
template <class Mask>
bool seenBefore(Mask& seen, int index)
{
    const Mask bit = Mask(1) << index;
    const bool before = (seen & bit) != 0;
    seen |= bit;
    return before;
}

template <class T>
bool fail(KlineParseError* error, std::string_view key, typename T::Ref value, const char* wanted)
{
    if (error)
        error->message = QStringLiteral("字段 %1 应为%2，实为%3")
                             .arg(QString::fromLatin1(key.data(), qsizetype(key.size())), QString::fromUtf8(wanted),
                                  T::kindName(value));
    return false;
}

template <class T>
bool readReal(typename T::Ref v, std::string_view key, double& out, KlineParseError* error)
{
    const Number n = T::number(v);
    switch (n.kind) {
    case Number::Unsigned: out = double(n.u); return true;
    case Number::Signed: out = double(n.i); return true;
    case Number::Real: out = n.d; return true;
    case Number::None: break;
    }
    return fail<T>(error, key, v, "数字");
}

// Any JSON number; a fraction is dropped. A value beyond the 64-bit range is refused.
template <class T>
bool readInt64(typename T::Ref v, std::string_view key, std::int64_t& out, KlineParseError* error)
{
    const Number n = T::number(v);
    switch (n.kind) {
    case Number::Unsigned:
        if (n.u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return fail<T>(error, key, v, "范围内的整数");
        out = std::int64_t(n.u);
        return true;
    case Number::Signed: out = n.i; return true;
    case Number::Real: {
        const double d = std::trunc(n.d);
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            return fail<T>(error, key, v, "范围内的整数");
        out = std::int64_t(d);
        return true;
    }
    case Number::None: break;
    }
    return fail<T>(error, key, v, "数字");
}

// Indicator integers are small counters and masks; a larger number saturates.
template <class T>
bool readInt(typename T::Ref v, std::string_view key, int& out, KlineParseError* error)
{
    std::int64_t wide = 0;
    if (!readInt64<T>(v, key, wide, error))
        return false;
    out = int(std::clamp<std::int64_t>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

// Every bar of an answer names the same stock: its code and name are converted once.
struct TextCache {
    std::string bytes;
    QString text;
    bool set = false;
};

template <class T>
bool readText(typename T::Ref v, std::string_view key, QString& out, KlineParseError* error, TextCache* cache = nullptr)
{
    std::string_view bytes;
    if (!T::text(v, bytes))
        return fail<T>(error, key, v, "文本");
    if (cache && cache->set && cache->bytes == bytes) {
        out = cache->text;
        return true;
    }
    out = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (cache) {
        cache->bytes.assign(bytes);
        cache->text = out;
        cache->set = true;
    }
    return true;
}

void finishIndicators(BarIndicators& r, std::int64_t doubleVolumeHistory, const KlineParseOptions& options)
{
    if (doubleVolumeHistory != 0)
        r.doubleVolumeCount = std::popcount(std::uint64_t(doubleVolumeHistory) & kDoubleVolumeBits);
    // Added to the mask as sent: a mask that already holds the bit keeps it, others keep theirs.
    if (options.washoutFromDzh && r.singleNeedle == 1)
        r.tagMask |= kWashoutBit;
}

template <class T>
Outcome readIndicators(typename T::Ref map, const KlineParseOptions& options, BarIndicators& r, KlineParseError* error,
                       IndicatorKeys* keys = nullptr)
{
    if (!T::isObject(map)) {
        fail<T>(error, "ti", map, "对象");
        return Outcome::Failed;
    }
    r = BarIndicators();
    std::int64_t doubleVolumeHistory = 0;
    bool ok = true;
    bool repeated = false;
    std::uint64_t seen = 0;
    int place = 0;
    T::forEachMember(map, [&](std::string_view key, typename T::Ref value) {
        const int index = keys ? keys->indexOf(key, place++) : indicatorIndex(key);
        if (index < 0)
            return true;
        if (!T::kUniqueKeys && seenBefore(seen, index)) {
            repeated = true;
            return false;
        }
        // After a failure only repeated keys are still looked for: they would change the result.
        if (!ok || T::isNull(value))
            return true;
        const IndicatorField& f = kIndicatorFields[index];
        switch (f.kind) {
        case IndicatorField::Real:
            ok = readReal<T>(value, f.key, r.*(f.real), error);
            break;
        case IndicatorField::Integer:
            ok = readInt<T>(value, f.key, r.*(f.integer), error);
            break;
        case IndicatorField::DoubleVolumeHistory:
            ok = readInt64<T>(value, f.key, doubleVolumeHistory, error);
            break;
        case IndicatorField::ReadOnly:
            ok = T::number(value).kind != Number::None || fail<T>(error, f.key, value, "数字");
            break;
        }
        return T::kUniqueKeys ? ok : true;
    });
    if (repeated)
        return Outcome::Unsettled;
    if (!ok)
        return Outcome::Failed;
    finishIndicators(r, doubleVolumeHistory, options);
    return Outcome::Done;
}

template <class T>
Outcome readBar(typename T::Ref map, const KlineParseOptions& options, KlineBar& bar, KlineParseError* error,
                TextCache* codes = nullptr, TextCache* names = nullptr, IndicatorKeys* keys = nullptr)
{
    if (!T::isObject(map)) {
        if (error)
            error->message = QStringLiteral("K线数据应为对象，实为%1").arg(T::kindName(map));
        return Outcome::Failed;
    }
    std::optional<typename T::Ref> indicators;
    std::optional<typename T::Ref> marketCap;
    std::optional<typename T::Ref> marketCapFallback;
    bool ok = true;
    bool repeated = false;
    std::uint32_t seen = 0;
    T::forEachMember(map, [&](std::string_view key, typename T::Ref v) {
        const BarKey k = barKeyOf(key);
        if (k == Other)
            return true;
        if (!T::kUniqueKeys && seenBefore(seen, k)) {
            repeated = true;
            return false;
        }
        if (!ok || T::isNull(v))
            return true;
        switch (k) {
        case Code: ok = readText<T>(v, key, bar.code, error, codes); break;
        case Name: ok = readText<T>(v, key, bar.name, error, names); break;
        case Date: ok = readText<T>(v, key, bar.date, error); break;
        case Open: ok = readReal<T>(v, key, bar.open, error); break;
        case High: ok = readReal<T>(v, key, bar.high, error); break;
        case Low: ok = readReal<T>(v, key, bar.low, error); break;
        case Close: ok = readReal<T>(v, key, bar.close, error); break;
        case Volume: ok = readInt64<T>(v, key, bar.volume, error); break;
        case Indicators: indicators = v; break;
        case Time: {
            std::int64_t ts = 0;
            ok = readInt64<T>(v, key, ts, error);
            bar.timestamp = ts;
            break;
        }
        case Turnover: ok = readReal<T>(v, key, bar.turnover, error); break;
        case MarketCap: marketCap = v; break;
        case MarketCapFallback: marketCapFallback = v; break;
        case Other: break;
        }
        return T::kUniqueKeys ? ok : true;
    });
    if (repeated)
        return Outcome::Unsettled;
    if (!ok)
        return Outcome::Failed;
    // Both keys are read, so a mistyped mcap fails even beside a valid mc.
    double cap = 0;
    double capFallback = 0;
    if (marketCap && !readReal<T>(*marketCap, "mc", cap, error))
        return Outcome::Failed;
    if (marketCapFallback && !readReal<T>(*marketCapFallback, "mcap", capFallback, error))
        return Outcome::Failed;
    bar.marketCap = marketCap ? cap : capFallback;
    if (indicators)
        return readIndicators<T>(*indicators, options, bar.indicators, error, keys);
    bar.indicators = BarIndicators();
    finishIndicators(bar.indicators, 0, options);
    return Outcome::Done;
}

template <class T>
Outcome readBars(typename T::Ref list, const KlineParseOptions& options, KlineParseResult& result, KlineParseError* error)
{
    if (!T::isArray(list)) {
        if (error)
            error->message = QStringLiteral("K线列表应为数组，实为%1").arg(T::kindName(list));
        return Outcome::Failed;
    }
    // The zone as it is now: the candles' times read it without checking again.
    tzset();
    LocalMidnights midnights;
    const std::size_t count = T::size(list);
    result.bars.reserve(qsizetype(count));
    result.candles.reserve(count);
    TextCache codes;
    TextCache names;
    IndicatorKeys keys;
    Outcome outcome = Outcome::Done;
    int index = 0;
    T::forEachItem(list, [&](typename T::Ref element) {
        KlineBar bar;
        KlineParseError barError;
        outcome = readBar<T>(element, options, bar, &barError, &codes, &names, &keys);
        if (outcome == Outcome::Failed && error)
            error->message = QStringLiteral("第%1根K线%2").arg(index + 1).arg(barError.message);
        if (outcome != Outcome::Done)
            return false;
        result.candles.push_back(makeCandle(candleOf(bar, timeOf(bar, midnights))));
        result.bars.append(std::move(bar));
        ++index;
        return true;
    });
    return outcome;
}

int twoDigits(QChar a, QChar b)
{
    if (!a.isDigit() || !b.isDigit())
        return -1;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

} // namespace

KlineParseOptions currentKlineParseOptions()
{
    return KlineParseOptions{isFeatureEnabled(QStringLiteral("washout_from_dzh"))};
}

namespace {

std::optional<std::int64_t> dateMs(const QString& date, LocalMidnights& midnights)
{
    if (date.size() == 10 && date.at(4) == QLatin1Char('-') && date.at(7) == QLatin1Char('-')) {
        const int c = twoDigits(date.at(0), date.at(1));
        const int y = twoDigits(date.at(2), date.at(3));
        const int m = twoDigits(date.at(5), date.at(6));
        const int d = twoDigits(date.at(8), date.at(9));
        if (c < 0 || y < 0 || m < 0 || d < 0)
            return std::nullopt;
        const QDate day(c * 100 + y, m, d);
        if (!day.isValid())
            return std::nullopt;
        if (const auto t = midnights.of(day))
            return t;
        return day.startOfDay().toMSecsSinceEpoch();
    }
    const QDateTime t = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toMSecsSinceEpoch();
}

} // namespace

std::optional<std::int64_t> barDateMs(const QString& date)
{
    LocalMidnights midnights;
    return dateMs(date, midnights);
}

std::int64_t KlineBar::time() const
{
    LocalMidnights midnights;
    return timeOf(*this, midnights);
}

std::optional<BarIndicators> parseBarIndicators(const Json& map, const KlineParseOptions& options,
                                                KlineParseError* error)
{
    BarIndicators r;
    if (readIndicators<TreeForm>(&map, options, r, error) != Outcome::Done)
        return std::nullopt;
    return r;
}

std::optional<KlineBar> parseKlineBar(const Json& map, const KlineParseOptions& options, KlineParseError* error)
{
    KlineBar bar;
    if (readBar<TreeForm>(&map, options, bar, error) != Outcome::Done)
        return std::nullopt;
    return bar;
}

CandleData candleFromBar(const KlineBar& bar)
{
    return candleOf(bar, bar.time());
}

CandleData candleFromBar(const KlineBar& bar, std::int64_t time)
{
    return candleOf(bar, time);
}

namespace {

CandleData candleOf(const KlineBar& bar, std::int64_t time)
{
    const BarIndicators& t = bar.indicators;
    CandleData c;
    c.time = time;
    c.open = bar.open;
    c.high = bar.high;
    c.low = bar.low;
    c.close = bar.close;
    c.volume = double(bar.volume);
    c.zxs = t.zxShort;
    c.zxl = t.zxLong;
    c.turnover = bar.turnover;
    c.inc = t.change;
    c.j = t.j;
    c.r1 = t.rsi;
    c.zl = t.zl;
    c.vi = t.volumePercent;
    c.dzh = t.singleNeedle;
    c.dif = t.dif;
    c.dea = t.dea;
    c.mcd = t.macd;
    c.tag = t.tagMask;
    c.zxt = t.brick;
    c.zxh = t.brickTurn;
    c.zth = t.zth;
    c.zsa = t.zxShortAux;
    c.zla = t.zxLongAux;
    c.zsh = t.zxShortHit;
    c.zlh = t.zxLongHit;
    c.amvh = t.amvHit;
    c.fvd = t.fvd;
    c.m5 = t.ma5;
    c.m10 = t.ma10;
    c.m20 = t.ma20;
    c.m30 = t.ma30;
    c.m60 = t.ma60;
    c.m90 = t.ma90;
    c.m120 = t.ma120;
    c.m250 = t.ma250;
    c.date = bar.date;
    return c;
}

} // namespace

std::optional<KlineParseResult> parseKlineBars(const Json& list, const KlineParseOptions& options,
                                               KlineParseError* error)
{
    KlineParseResult result;
    if (readBars<TreeForm>(&list, options, result, error) != Outcome::Done)
        return std::nullopt;
    return result;
}

std::optional<KlineParseResult> parseKlineBars(const json::ParsedValue& list, const KlineParseOptions& options,
                                               KlineParseError* error)
{
    if (!list.fast)
        return parseKlineBars(list.value, options, error);
    KlineParseResult result;
    switch (readBars<DocumentForm>(list.fast->element, options, result, error)) {
    case Outcome::Done: return result;
    case Outcome::Failed: return std::nullopt;
    case Outcome::Unsettled: break;
    }
    // A repeated key: read from the JSON value, which keeps its first place and its last value.
    // (The document was held to the nesting limit, so the value can always be built.)
    const std::optional<Json> tree = json::toJson(list.fast->element);
    return parseKlineBars(tree.value_or(Json()), options, error);
}

} // namespace tavo
