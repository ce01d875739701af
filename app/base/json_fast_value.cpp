#include "base/json_fast_value.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string_view>

namespace tavo::json {

namespace {

namespace dom = simdjson::dom;

// Values are built in place (emplaced where their container holds them), which keeps the
// number of moves and temporaries down: the answers this serves hold 100 000s of values.
class Builder {
public:
    bool tooDeep = false;

    Json make(dom::element e, int depth)
    {
        switch (e.type()) {
        case dom::element_type::OBJECT:
            return depth >= kMaxNestingDepth ? tooDeepValue() : makeObject(dom::object(e), depth + 1);
        case dom::element_type::ARRAY:
            return depth >= kMaxNestingDepth ? tooDeepValue() : makeArray(dom::array(e), depth + 1);
        case dom::element_type::STRING:
            return Json(std::string_view(e));
        case dom::element_type::INT64: {
            // The reader's parser keeps non-negative integers as unsigned.
            const std::int64_t v(e);
            return v >= 0 ? Json(std::uint64_t(v)) : Json(v);
        }
        case dom::element_type::UINT64:
            return Json(std::uint64_t(e));
        case dom::element_type::DOUBLE:
            return Json(double(e));
        case dom::element_type::BOOL:
            return Json(bool(e));
        case dom::element_type::NULL_VALUE:
            break;
        }
        return Json(nullptr);
    }

private:
    Json tooDeepValue()
    {
        tooDeep = true;
        return Json(nullptr);
    }

    Json makeArray(dom::array a, int depth)
    {
        Json out(Json::value_t::array);
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(a.size());
        for (dom::element child : a) {
            items.emplace_back(make(child, depth));
            if (tooDeep)
                break;
        }
        return out;
    }

    Json makeObject(dom::object o, int depth)
    {
        Json out(Json::value_t::object);
        auto& fields = out.get_ref<Json::object_t&>();
        fields.reserve(o.size());
        // A 256-bit sketch of the keys seen: a repeated key is looked for only on a hit.
        std::array<std::uint64_t, 4> seen{};
        for (dom::key_value_pair kv : o) {
            const std::string_view key = kv.key;
            const unsigned h = hash(key);
            std::uint64_t& word = seen[h >> 6];
            const std::uint64_t bit = std::uint64_t(1) << (h & 63);
            Json* repeated = nullptr;
            if (word & bit) {
                for (auto& f : fields) {
                    if (f.first == key) {
                        repeated = &f.second;
                        break;
                    }
                }
            }
            word |= bit;
            if (repeated)
                *repeated = make(kv.value, depth); // the first place, the last value
            else
                fields.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                    std::forward_as_tuple(make(kv.value, depth)));
            if (tooDeep)
                break;
        }
        return out;
    }

    static unsigned hash(std::string_view key)
    {
        std::uint32_t h = 2166136261u;
        for (char c : key)
            h = (h ^ std::uint8_t(c)) * 16777619u;
        return (h ^ (h >> 16)) & 255u;
    }
};

} // namespace

simdjson::error_code parseInto(dom::document& document, const char* data, std::size_t size, std::size_t padding,
                               dom::element& root)
{
    // Each worker thread keeps its parser for the next answer: its buffers (sized for the largest
    // text so far, up to 4 MB of text; a larger one gets a parser of its own) go with the thread,
    // which the pool ends after a while without work.
    constexpr std::size_t kKeptCapacity = 4 * 1024 * 1024;
    thread_local dom::parser kept;
    dom::parser own;
    dom::parser& parser = size <= kKeptCapacity ? kept : own;
    // At this depth simdjson takes exactly kMaxNestingDepth levels and refuses one more.
    if (const auto rc = parser.allocate(std::max(size, parser.capacity()), std::size_t(kMaxNestingDepth));
        rc != simdjson::SUCCESS)
        return rc;
    return parser.parse_into_document(document, data, size, padding < simdjson::SIMDJSON_PADDING).get(root);
}

std::shared_ptr<FastValue> parseFastValue(const char* data, std::size_t size, std::size_t padding)
{
    auto out = std::make_shared<FastValue>();
    if (parseInto(out->document, data, size, padding, out->element) != simdjson::SUCCESS)
        return nullptr;
    return out;
}

std::optional<Json> toJson(dom::element e)
{
    Builder builder;
    Json out = builder.make(e, 0);
    if (builder.tooDeep)
        return std::nullopt;
    return out;
}

Kind kindOf(dom::element e)
{
    switch (e.type()) {
    case dom::element_type::STRING: return Kind::Text;
    case dom::element_type::BOOL: return Kind::Boolean;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE: return Kind::Number;
    case dom::element_type::ARRAY: return Kind::List;
    case dom::element_type::OBJECT: return Kind::Object;
    case dom::element_type::NULL_VALUE: break;
    }
    return Kind::Null;
}

std::optional<std::size_t> ParsedValue::listSize() const
{
    if (fast) {
        if (!fast->element.is_array())
            return std::nullopt;
        return dom::array(fast->element).size();
    }
    if (!value.is_array())
        return std::nullopt;
    return value.size();
}

} // namespace tavo::json
