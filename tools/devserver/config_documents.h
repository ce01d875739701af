#pragma once
// The server-controlled documents the development server hands out: the app configuration
// (app/config) and the signal-tag guides (app/guide/tags). Fixed content, the same on every run.
#include <nlohmann/json.hpp>

namespace tavo::dev {

nlohmann::ordered_json appConfigDocument();
// reordered: the guides in another order, with a tag the client has no name for (256 新高).
nlohmann::ordered_json tagGuidesDocument(bool reordered = false);

} // namespace tavo::dev
