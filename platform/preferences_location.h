#pragma once
// Where the preferences store keeps its file.
#include <QString>

namespace tavo {

class PreferencesLocation {
public:
    virtual ~PreferencesLocation() = default;
    virtual QString filePath() const = 0;

    // The registered location, or the XDG one.
    static const PreferencesLocation& current();
};

// "preferences.json" in the application's XDG config folder.
class XdgPreferencesLocation : public PreferencesLocation {
public:
    QString filePath() const override;
};

} // namespace tavo
