#pragma once
#include <QString>

namespace tavo {

// Where the application keeps its files. The Linux implementation follows XDG.
class AppPaths {
public:
    virtual ~AppPaths() = default;
    virtual QString appDataDir() const = 0;   // database, caches that must survive
    virtual QString configDir() const = 0;    // the preferences file
    virtual QString cacheDir() const = 0;     // throw-away caches
    virtual QString stateDir() const = 0;     // state that outlives a run but is no setting

    // The registered facility, or the XDG one when none was registered.
    static const AppPaths& current();
};

class XdgAppPaths : public AppPaths {
public:
    QString appDataDir() const override;
    QString configDir() const override;
    QString cacheDir() const override;
    QString stateDir() const override; // $XDG_STATE_HOME (~/.local/state) + the application's folder
};

// Fixed folders, for tests.
class FixedAppPaths : public AppPaths {
public:
    explicit FixedAppPaths(QString root) : m_root(std::move(root)) {}
    QString appDataDir() const override { return m_root + QStringLiteral("/data"); }
    QString configDir() const override { return m_root + QStringLiteral("/config"); }
    QString cacheDir() const override { return m_root + QStringLiteral("/cache"); }
    QString stateDir() const override { return m_root + QStringLiteral("/state"); }

private:
    QString m_root;
};

} // namespace tavo
