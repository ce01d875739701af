#pragma once
// One key-value entry of the local database (stored set-ups, combinations, library bookkeeping).
#include <QString>
#include <cstdint>

namespace tavo {

struct AppConfig {
    std::int64_t id = 0;
    QString key;
    QString value;

    bool operator==(const AppConfig&) const = default;
};

} // namespace tavo
