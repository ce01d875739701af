#pragma once
// A fast parser for large JSON texts (answers of several megabytes) that gives exactly the values
// the strict reader's parser gives: the same number kinds (non-negative integers unsigned, reals
// as reals), keys in the order received, a repeated key keeping its first place and its last
// value. Texts it cannot settle itself (odd numbers, a byte order mark, any syntax error) go to
// the reader's parser (json::parse), so error messages stay the same too. Nesting deeper than
// json::kMaxNestingDepth is refused on both paths.
#include "base/json_reader.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace tavo::json {

// `padding`: how many readable bytes follow data[size] (the fast path wants 64; with fewer the
// text is copied first). Nothing, with the reason in `error`, for a text that is not JSON.
std::optional<Json> parseFast(const char* data, std::size_t size, std::size_t padding, QString* error);

} // namespace tavo::json
