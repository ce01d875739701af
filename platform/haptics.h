#pragma once

namespace tavo {

// Light taps that mark selections and chart edges; desktops have no haptic engine, so it does nothing.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void lightImpact() {}
    static Haptics& current();
};

void hapticLightImpact();

} // namespace tavo
