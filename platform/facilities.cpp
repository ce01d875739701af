/*
 * Keeps one table from interface type to shared implementation. A lookup returns a bare pointer,
 * which stays valid only while something still owns the facility.
 */
#include "platform/facilities.h"

#include <unordered_map>

namespace tavo {

namespace {
std::unordered_map<std::type_index, std::shared_ptr<void>>& facilityTable()
{
    static std::unordered_map<std::type_index, std::shared_ptr<void>> t;
    return t;
}
} // namespace

void Facilities::setRaw(std::type_index type, std::shared_ptr<void> facility)
{
    // A null facility removes the entry, which is how remove() works.
    if (facility)
        facilityTable()[type] = std::move(facility);
    else
        facilityTable().erase(type);
}

void* Facilities::getRaw(std::type_index type)
{
    auto it = facilityTable().find(type);
    return it == facilityTable().end() ? nullptr : it->second.get();
}

void Facilities::clear()
{
    facilityTable().clear();
}

} // namespace tavo
