#pragma once
// The name of an icon of the Material icon font ("add", "psychology", "cloud_sync"). Records of the
// logic name their icons with it too; widgets/ui/material_icon.h draws them.
#include "material_icon_codepoints.h"

#include <optional>
#include <string_view>

namespace tavo {

namespace material_icons {
// Not constexpr on purpose: a name missing from the font's list reaches this call while compiling,
// and the build stops at the name with "call to non-constexpr function".
void unknownMaterialIconName();

constexpr const Codepoint* findCodepoint(std::string_view name)
{
    const Codepoint* lo = std::begin(kCodepoints);
    const Codepoint* hi = std::end(kCodepoints);
    while (lo < hi) {
        const Codepoint* mid = lo + (hi - lo) / 2;
        if (mid->name < name)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo != std::end(kCodepoints) && lo->name == name ? lo : nullptr;
}
} // namespace material_icons

class MaterialIconName {
public:
    // No icon: draws nothing.
    constexpr MaterialIconName() = default;
    // A literal name, checked against the font's list while compiling.
    consteval MaterialIconName(const char* name) : m_code(checked(name)) {}

    // A name known only at run time: nothing where the font has no such icon.
    static std::optional<MaterialIconName> find(std::string_view name)
    {
        const auto* entry = material_icons::findCodepoint(name);
        if (!entry)
            return std::nullopt;
        return MaterialIconName(entry->code, 0);
    }

    constexpr char16_t codepoint() const { return m_code; }
    constexpr bool isNull() const { return m_code == 0; }
    friend constexpr bool operator==(MaterialIconName, MaterialIconName) = default;

private:
    constexpr MaterialIconName(char16_t code, int) : m_code(code) {}
    static consteval char16_t checked(const char* name)
    {
        const auto* entry = material_icons::findCodepoint(name);
        if (!entry)
            material_icons::unknownMaterialIconName();
        return entry ? entry->code : u'\0';
    }

    char16_t m_code = 0;
};

} // namespace tavo
