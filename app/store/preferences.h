#pragma once
// Access to the loaded preferences instance. Before start-up has loaded it, reads give nothing
// and writes do nothing (their completion gets nothing).
#include "store/preferences_store.h"

#include <functional>
#include <optional>

namespace tavo {

namespace Preferences {
// The loaded instance; nullptr until start-up attached one.
PreferencesStore* instance();
void attach(PreferencesStore* store);
} // namespace Preferences

using PreferenceWriteDone = std::function<void(std::optional<bool>)>;

// Nothing when not loaded or absent; a stored value of another type throws PreferenceTypeError.
std::optional<QString> readStringPreference(const QString& key);
std::optional<bool> readPreference(const QString& key);

void writeStringPreference(const QString& key, const QString& value, PreferenceWriteDone done = {});
void writeBoolPreference(const QString& key, bool value, PreferenceWriteDone done = {});
void writeIntPreference(const QString& key, std::int64_t value, PreferenceWriteDone done = {});
void writeDoublePreference(const QString& key, double value, PreferenceWriteDone done = {});
void removePreference(const QString& key, PreferenceWriteDone done = {});

} // namespace tavo
