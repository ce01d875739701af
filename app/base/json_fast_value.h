#pragma once
// The document simdjson makes of a JSON text, kept so that readers can take their values from it
// directly, and what they need around it. Whatever simdjson cannot settle (odd numbers, a byte
// order mark, any syntax, UTF-8 or escape error, nesting deeper than json::kMaxNestingDepth) gives
// no document: the caller then takes the reader's path (json::parseFast), so values and messages
// stay those of the reader.
#include "base/json_parsed_value.h"

#include <simdjson.h>

#include <QString>
#include <cstddef>
#include <memory>

namespace tavo::json {

struct FastValue {
    simdjson::dom::document document; // owns the values (tape and strings); never moved once parsed
    simdjson::dom::element element;   // the value within it
};

// Parses with the worker thread's kept parser into a document of its own; `padding` as for
// parseFast. Nothing when simdjson does not settle the text.
std::shared_ptr<FastValue> parseFastValue(const char* data, std::size_t size, std::size_t padding);

// Into a given document (reused between texts by parseFast).
simdjson::error_code parseInto(simdjson::dom::document& document, const char* data, std::size_t size,
                               std::size_t padding, simdjson::dom::element& root);

// Exactly the value the reader's parser gives for the text of e (number kinds, key order, a
// repeated key keeping its first place and its last value); nothing when it nests deeper than
// the limit.
std::optional<Json> toJson(simdjson::dom::element e);

Kind kindOf(simdjson::dom::element e);
inline QString kindName(simdjson::dom::element e) { return kindName(kindOf(e)); }

} // namespace tavo::json
