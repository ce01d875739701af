#pragma once
// The platform's locale as the user set it. Tests register a fixed answer; the default asks Qt.
#include <QString>

namespace tavo {

class SystemLocale {
public:
    virtual ~SystemLocale() = default;
    // The preferred interface locale as the platform names it: "zh_TW", "zh-Hant-HK",
    // "en_US.UTF-8", ... Empty when unknown.
    virtual QString localeName() const;
    static const SystemLocale& current();
};

class FixedSystemLocale : public SystemLocale {
public:
    explicit FixedSystemLocale(QString name) : m_name(std::move(name)) {}
    QString localeName() const override { return m_name; }

private:
    QString m_name;
};

} // namespace tavo
