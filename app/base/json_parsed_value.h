#pragma once
// A JSON value as a reader takes it from an answer: straight from the document simdjson parsed
// (no JSON value is built for it), or, where the fast parser did not settle the text, as the JSON
// value the reader's parser built. Readers of the fast form live beside their JSON-value readers
// and give exactly the same results.
#include "base/json_reader.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace tavo::json {

struct FastValue; // base/json_fast_value.h

struct ParsedValue {
    std::shared_ptr<const FastValue> fast; // when set, the value is this one
    Json value;                            // otherwise this

    // The number of items when the value is a list, else nothing.
    std::optional<std::size_t> listSize() const;
};

} // namespace tavo::json
