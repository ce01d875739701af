#pragma once

namespace tavo {

// Light taps that mark selections and chart edges; desktops have no haptic engine, so it does nothing.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void lightImpact() {}
    // The selection click (a crosshair moving onto another bar, a tab or tick changing).
    virtual void selectionClick() {}
    // The firmer tap of a change that matters (an end reached, the watchlist changed).
    virtual void mediumImpact() {}
    // The heaviest tap, before something is removed.
    virtual void heavyImpact() {}
    static Haptics& current();
};

void hapticLightImpact();
void hapticSelectionClick();
void hapticMediumImpact();
void hapticHeavyImpact();

} // namespace tavo
