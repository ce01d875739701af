#pragma once
// Whether the platform prefers dark surfaces. Tests register a fixed answer.

namespace tavo {

class PlatformBrightness {
public:
    virtual ~PlatformBrightness() = default;
    virtual bool isDark() const;
    static const PlatformBrightness& current();
};

class FixedPlatformBrightness : public PlatformBrightness {
public:
    explicit FixedPlatformBrightness(bool dark) : m_dark(dark) {}
    bool isDark() const override { return m_dark; }

private:
    bool m_dark;
};

} // namespace tavo
