#pragma once
// The stored session for tests: rewrite the default preferences file (the default store is
// opened once per process) and read the remembered login back synchronously.
#include "account/auth_service.h"

#include <functional>
#include <optional>

namespace tavo {
class PreferencesStore;
}

namespace tavo::test {

// Replaces the default store's file with what fill writes, then reloads the store.
bool rewriteDefaultPreferences(const std::function<void(PreferencesStore&)>& fill);
// Rewrites the preferences and runs AuthService::restoreSession on them.
bool restoreSessionWith(const std::function<void(PreferencesStore&)>& fill);
// The remembered login as the secret store holds it now.
std::optional<RememberedLogin> rememberedLoginNow();

} // namespace tavo::test
