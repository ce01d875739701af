#pragma once
// One watchlist group as the server counts it.
#include "base/json_fwd.h"

#include <QString>
#include <optional>

namespace tavo {

struct FavoriteGroup {
    QString name;
    int count = 0; // stocks in the group

    // A missing or null name is the default group. The count is taken as an integer when it is
    // one; any other value is read as text ("12" is 12), and what does not parse is 0. Only a
    // value that is not an object is refused.
    static std::optional<FavoriteGroup> fromJson(const Json& value);
    Json toJson() const;

    bool operator==(const FavoriteGroup&) const = default;
};

} // namespace tavo
