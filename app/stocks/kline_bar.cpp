#include "stocks/kline_bar.h"

#include "base/json_reader.h"
#include "config/feature_flags.h"

#include <QDateTime>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace tavo {

namespace {

constexpr int kWashoutBit = 4096;
constexpr std::uint64_t kDoubleVolumeBits = (std::uint64_t(1) << 30) - 1; // bits 0..29

// Which member a key of the indicator block fills, and how.
struct IndicatorField {
    enum Kind { Real, Integer, ReadOnly, DoubleVolumeHistory } kind;
    double BarIndicators::*real = nullptr;
    int BarIndicators::*integer = nullptr;
};

using FieldTable = std::unordered_map<std::string_view, IndicatorField>;

const FieldTable& indicatorFields()
{
    static const FieldTable table = [] {
        FieldTable t;
        const auto real = [&t](std::string_view key, double BarIndicators::*m) {
            t.emplace(key, IndicatorField{IndicatorField::Real, m, nullptr});
        };
        const auto integer = [&t](std::string_view key, int BarIndicators::*m) {
            t.emplace(key, IndicatorField{IndicatorField::Integer, nullptr, m});
        };
        real("inc", &BarIndicators::change);
        real("vi", &BarIndicators::volumePercent);
        real("dif", &BarIndicators::dif);
        real("dea", &BarIndicators::dea);
        real("mcd", &BarIndicators::macd);
        real("r1", &BarIndicators::rsi);
        real("k", &BarIndicators::k);
        real("d", &BarIndicators::d);
        real("j", &BarIndicators::j);
        real("zl", &BarIndicators::zl);
        real("zxl", &BarIndicators::zxLong);
        real("zxs", &BarIndicators::zxShort);
        real("zsp", &BarIndicators::zxShortPercent);
        real("zlp", &BarIndicators::zxLongPercent);
        real("zsa", &BarIndicators::zxShortAux);
        real("zla", &BarIndicators::zxLongAux);
        integer("zsh", &BarIndicators::zxShortHit);
        integer("zlh", &BarIndicators::zxLongHit);
        integer("dvc", &BarIndicators::doubleVolumeCount);
        integer("yds", &BarIndicators::yd);
        real("yvr", &BarIndicators::ydRatio);
        integer("dzh", &BarIndicators::singleNeedle);
        integer("tag", &BarIndicators::tagMask);
        integer("jsd", &BarIndicators::jsd);
        integer("vl", &BarIndicators::volumeLevel);
        real("jl", &BarIndicators::jl);
        real("zxt", &BarIndicators::brick);
        integer("zxh", &BarIndicators::brickTurn);
        real("zth", &BarIndicators::zth);
        real("amvp", &BarIndicators::amvPercent);
        real("amvp2", &BarIndicators::amvPercent2);
        integer("amvh", &BarIndicators::amvHit);
        integer("fvd", &BarIndicators::fvd);
        real("m5", &BarIndicators::ma5);
        real("m10", &BarIndicators::ma10);
        real("m20", &BarIndicators::ma20);
        real("m30", &BarIndicators::ma30);
        real("m60", &BarIndicators::ma60);
        real("m90", &BarIndicators::ma90);
        real("m120", &BarIndicators::ma120);
        real("m250", &BarIndicators::ma250);
        t.emplace("dvh", IndicatorField{IndicatorField::DoubleVolumeHistory, nullptr, nullptr});
        for (std::string_view key : {"amp", "e12", "e26", "zs", "vm5", "v10", "vlc"})
            t.emplace(key, IndicatorField{IndicatorField::ReadOnly, nullptr, nullptr});
        return t;
    }();
    return table;
}

QString typeName(const Json& v) { return json::kindName(v); }

bool fail(KlineParseError* error, std::string_view key, const Json& value, const char* wanted)
{
    if (error)
        error->message = QStringLiteral("字段 %1 应为%2，实为%3")
                             .arg(QString::fromLatin1(key.data(), qsizetype(key.size())), QString::fromUtf8(wanted),
                                  typeName(value));
    return false;
}

bool readReal(const Json& v, std::string_view key, double& out, KlineParseError* error)
{
    if (!v.is_number())
        return fail(error, key, v, "数字");
    out = v.get<double>();
    return true;
}

// Any JSON number; a fraction is dropped. A value beyond the 64-bit range is refused.
bool readInt64(const Json& v, std::string_view key, std::int64_t& out, KlineParseError* error)
{
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return fail(error, key, v, "范围内的整数");
        out = std::int64_t(u);
        return true;
    }
    if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
        return true;
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            return fail(error, key, v, "范围内的整数");
        out = std::int64_t(d);
        return true;
    }
    return fail(error, key, v, "数字");
}

// Indicator integers are small counters and masks; a larger number saturates.
bool readInt(const Json& v, std::string_view key, int& out, KlineParseError* error)
{
    std::int64_t wide = 0;
    if (!readInt64(v, key, wide, error))
        return false;
    out = int(std::clamp<std::int64_t>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

bool readText(const Json& v, std::string_view key, QString& out, KlineParseError* error)
{
    if (!v.is_string())
        return fail(error, key, v, "文本");
    out = json::qs(v.get_ref<const std::string&>());
    return true;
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

std::optional<std::int64_t> barDateMs(const QString& date)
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
        return day.startOfDay().toMSecsSinceEpoch();
    }
    const QDateTime t = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toMSecsSinceEpoch();
}

std::int64_t KlineBar::time() const
{
    if (timestamp && *timestamp != 0)
        return *timestamp;
    return barDateMs(date).value_or(0);
}

std::optional<BarIndicators> parseBarIndicators(const Json& map, const KlineParseOptions& options,
                                                KlineParseError* error)
{
    if (!map.is_object()) {
        fail(error, "ti", map, "对象");
        return std::nullopt;
    }
    const FieldTable& fields = indicatorFields();
    BarIndicators r;
    std::int64_t doubleVolumeHistory = 0;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const Json& value = it.value();
        if (value.is_null())
            continue;
        const auto found = fields.find(std::string_view(it.key()));
        if (found == fields.end())
            continue;
        const IndicatorField& f = found->second;
        bool ok = true;
        switch (f.kind) {
        case IndicatorField::Real:
            ok = readReal(value, found->first, r.*(f.real), error);
            break;
        case IndicatorField::Integer:
            ok = readInt(value, found->first, r.*(f.integer), error);
            break;
        case IndicatorField::DoubleVolumeHistory:
            ok = readInt64(value, found->first, doubleVolumeHistory, error);
            break;
        case IndicatorField::ReadOnly:
            ok = value.is_number() || fail(error, found->first, value, "数字");
            break;
        }
        if (!ok)
            return std::nullopt;
    }
    if (doubleVolumeHistory != 0)
        r.doubleVolumeCount = std::popcount(std::uint64_t(doubleVolumeHistory) & kDoubleVolumeBits);
    // Added to the mask as sent: a mask that already holds the bit keeps it, others keep theirs.
    if (options.washoutFromDzh && r.singleNeedle == 1)
        r.tagMask |= kWashoutBit;
    return r;
}

std::optional<KlineBar> parseKlineBar(const Json& map, const KlineParseOptions& options, KlineParseError* error)
{
    if (!map.is_object()) {
        if (error)
            error->message = QStringLiteral("K线数据应为对象，实为%1").arg(typeName(map));
        return std::nullopt;
    }
    KlineBar bar;
    const Json* indicators = nullptr;
    const Json* marketCap = nullptr;
    const Json* marketCapFallback = nullptr;
    bool ok = true;
    for (auto it = map.begin(); ok && it != map.end(); ++it) {
        const Json& v = it.value();
        if (v.is_null())
            continue;
        const std::string& key = it.key();
        if (key == "c")
            ok = readText(v, key, bar.code, error);
        else if (key == "n")
            ok = readText(v, key, bar.name, error);
        else if (key == "d")
            ok = readText(v, key, bar.date, error);
        else if (key == "o")
            ok = readReal(v, key, bar.open, error);
        else if (key == "h")
            ok = readReal(v, key, bar.high, error);
        else if (key == "l")
            ok = readReal(v, key, bar.low, error);
        else if (key == "cl")
            ok = readReal(v, key, bar.close, error);
        else if (key == "v")
            ok = readInt64(v, key, bar.volume, error);
        else if (key == "ti")
            indicators = &v;
        else if (key == "ts") {
            std::int64_t ts = 0;
            ok = readInt64(v, key, ts, error);
            bar.timestamp = ts;
        } else if (key == "tun")
            ok = readReal(v, key, bar.turnover, error);
        else if (key == "mc")
            marketCap = &v;
        else if (key == "mcap")
            marketCapFallback = &v;
    }
    if (!ok)
        return std::nullopt;
    // Both keys are read, so a mistyped mcap fails even beside a valid mc.
    double cap = 0;
    double capFallback = 0;
    if (marketCap && !readReal(*marketCap, "mc", cap, error))
        return std::nullopt;
    if (marketCapFallback && !readReal(*marketCapFallback, "mcap", capFallback, error))
        return std::nullopt;
    bar.marketCap = marketCap ? cap : capFallback;
    if (indicators) {
        auto parsed = parseBarIndicators(*indicators, options, error);
        if (!parsed)
            return std::nullopt;
        bar.indicators = *parsed;
    } else {
        bar.indicators = *parseBarIndicators(Json::object(), options, nullptr);
    }
    return bar;
}

CandleData candleFromBar(const KlineBar& bar)
{
    const BarIndicators& t = bar.indicators;
    CandleData c;
    c.time = bar.time();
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

std::optional<KlineParseResult> parseKlineBars(const Json& list, const KlineParseOptions& options,
                                               KlineParseError* error)
{
    if (!list.is_array()) {
        if (error)
            error->message = QStringLiteral("K线列表应为数组，实为%1").arg(typeName(list));
        return std::nullopt;
    }
    KlineParseResult result;
    result.bars.reserve(qsizetype(list.size()));
    result.candles.reserve(list.size());
    int index = 0;
    for (const Json& element : list) {
        KlineParseError barError;
        auto bar = parseKlineBar(element, options, &barError);
        if (!bar) {
            if (error)
                error->message = QStringLiteral("第%1根K线%2").arg(index + 1).arg(barError.message);
            return std::nullopt;
        }
        result.candles.push_back(makeCandle(candleFromBar(*bar)));
        result.bars.append(std::move(*bar));
        ++index;
    }
    return result;
}

} // namespace tavo
