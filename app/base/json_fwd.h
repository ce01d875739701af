#pragma once
// The Json alias without the whole JSON library, for headers that only pass values through.
#include <nlohmann/json_fwd.hpp>

namespace tavo {
using Json = nlohmann::ordered_json;
}
