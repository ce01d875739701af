#pragma once
// One board of the sector and theme catalogue: an industry ("parent") or a concept board.
#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace tavo {

using Json = nlohmann::ordered_json;

class SectorEntry {
public:
    QString themeSymbol;  // board code
    QString themeName;
    QString level;        // "parent" for an industry board
    QString parentSymbol; // p_symbol
    std::int64_t stockCount = 0;
    double mainNetAmount = 0;

    // Text fields take any JSON value as text (absent or null: empty); the number fields must be
    // JSON numbers when present, else nothing is parsed.
    static std::optional<SectorEntry> fromJson(const Json& value);

    // Full pinyin and initials of the name, lower case; computed on first use, then kept.
    const QString& namePinyin() const;
    const QString& nameInitials() const;
    // The name in traditional characters (its words and characters only); computed on first use.
    const QString& traditionalName() const;

private:
    void computePinyin() const;
    mutable std::optional<QString> m_pinyin;
    mutable QString m_initials;
    mutable std::optional<QString> m_traditional;
};

} // namespace tavo
