#include "platform/facilities.h"

#include <unordered_map>

namespace tavo {

namespace {
std::unordered_map<std::type_index, std::shared_ptr<void>>& table()
{
    static std::unordered_map<std::type_index, std::shared_ptr<void>> t;
    return t;
}
} // namespace

void Facilities::setRaw(std::type_index type, std::shared_ptr<void> facility)
{
    if (facility)
        table()[type] = std::move(facility);
    else
        table().erase(type);
}

void* Facilities::getRaw(std::type_index type)
{
    auto it = table().find(type);
    return it == table().end() ? nullptr : it->second.get();
}

void Facilities::clear()
{
    table().clear();
}

} // namespace tavo
