#pragma once
// A fast parser for large JSON texts (answers of several megabytes) that gives exactly the values
// the strict reader's parser gives: the same number kinds (non-negative integers unsigned, reals
// as reals), keys in the order received, a repeated key keeping its first place and its last
// value. Texts it cannot settle itself (odd numbers, a byte order mark, any syntax error) go to
// the reader's parser, so error messages stay the same too.
#include "base/json_reader.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace tavo::json {

// Deepest nesting of lists and objects that a parsed text may have: the reader's own limit.
inline constexpr int kFastParseMaxDepth = kMaxNestingDepth;

// `padding`: how many readable bytes follow data[size] (the fast path wants 64; with fewer the
// text is copied first). Nothing, with the reason in `error`, for a text that is not JSON.
std::optional<Json> parseFast(const char* data, std::size_t size, std::size_t padding, QString* error);

} // namespace tavo::json
