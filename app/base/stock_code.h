#pragma once
// One stock, fund or index of the stock universe, as the local database keeps it.
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

struct StockCode {
    std::int64_t id = 0; // assigned by the database; 0 for a record not stored (core indices)
    QString code;
    std::optional<QString> industry; // absent is not the same as empty
    QString name;
    QString pinyin;      // full pinyin of the name, lower case, no separators
    QString pinyinShort; // pinyin initials, lower case

    bool operator==(const StockCode&) const = default;
};

} // namespace tavo
