#pragma once
// The server-controlled documents the development server hands out: the app configuration
// (app/config) and the signal-tag guides (app/guide/tags). Fixed content, the same on every run.
#include <nlohmann/json.hpp>

namespace tavo::dev {

nlohmann::ordered_json appConfigDocument();
nlohmann::ordered_json tagGuidesDocument();

} // namespace tavo::dev
