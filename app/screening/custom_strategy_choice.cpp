/*
 * Keeps the chosen strategy id as decimal text under one preference key; a missing, non-numeric or
 * below-1 text reads back as none. The shown id lives apart in a function static that starts at 0,
 * and storing doesn't touch it.
 */
#include "screening/custom_strategy_choice.h"

#include "store/preferences.h"

#include <exception>

namespace tavo {

std::optional<std::int64_t> storedCustomStrategySid()
{
    try {
        bool ok = false;
        const qlonglong sid = readStringPreference(kCustomStrategySidKey).value_or(QString()).toLongLong(&ok);
        if (ok && sid >= 1)
            return sid;
    } catch (const std::exception&) {
        // A value of another type counts as none stored.
    }
    return std::nullopt;
}

void storeCustomStrategySid(std::int64_t sid)
{
    writeStringPreference(kCustomStrategySidKey, QString::number(sid));
}

ValueNotifier<std::int64_t>& shownCustomStrategy()
{
    static ValueNotifier<std::int64_t> shown(0);
    return shown;
}

} // namespace tavo
