/*
 * Parses one catalogue board and derives the spellings used to search its name. Parsing is lenient
 * with text and strict with numbers. The derived spellings are cached inside the entry on first
 * use, so themeName should not change after that: nothing clears them.
 */
#include "market/overview/sector_entry.h"

#include "base/json_reader.h"
#include "platform/pinyin.h"
#include "text/localization.h"

#include <cmath>

namespace tavo {

namespace {
QString textOf(const JsonReader& r, const char* key)
{
    const Json* v = r.find(key);
    if (!v)
        return {};
    if (auto t = json::asText(*v))
        return *t;
    return json::dump(*v);
}
} // namespace

std::optional<SectorEntry> SectorEntry::fromJson(const Json& value)
{
    const JsonReader r(value);
    if (!r.isObject())
        return std::nullopt;
    SectorEntry e;
    e.themeSymbol = textOf(r, "theme_symbol");
    e.themeName = textOf(r, "theme_name");
    e.level = textOf(r, "level");
    e.parentSymbol = textOf(r, "p_symbol");
    if (const Json* v = r.find("stock_count")) {
        const auto n = json::asNumber(*v);
        // The bound lies below the 64-bit limit of about 9.22e18, so the cast below cannot
        // overflow. Fractions are cut toward zero: 12.9 becomes 12.
        if (!n || !std::isfinite(*n) || std::fabs(*n) > 9.0e18)
            return std::nullopt;
        e.stockCount = std::int64_t(std::trunc(*n));
    }
    if (const Json* v = r.find("main_net_amount")) {
        const auto n = json::asNumber(*v);
        if (!n)
            return std::nullopt;
        e.mainNetAmount = *n;
    }
    return e;
}

void SectorEntry::computePinyin() const
{
    // One conversion fills both fields, so m_pinyin being set also marks the initials as ready,
    // even when they are empty.
    const Pinyin::Text t = Pinyin::convert(themeName);
    m_pinyin = t.full.toLower();
    m_initials = t.initials.toLower();
}

const QString& SectorEntry::namePinyin() const
{
    if (!m_pinyin)
        computePinyin();
    return *m_pinyin;
}

const QString& SectorEntry::nameInitials() const
{
    if (!m_pinyin)
        computePinyin();
    return m_initials;
}

const QString& SectorEntry::traditionalName() const
{
    if (!m_traditional)
        m_traditional = toTraditionalChineseName(themeName);
    return *m_traditional;
}

} // namespace tavo
