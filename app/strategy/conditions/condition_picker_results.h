#pragma once
// What the pickers of a condition row hand back when the user confirms a choice.
#include <QString>

namespace tavo {

// The signal tag picker: the tag mask (never 0), its display label and the day offset.
struct SignalTagChoice {
    int mask = 1;
    QString label;
    int shift = 0;
    bool operator==(const SignalTagChoice&) const = default;
};

// The indicator picker: the runtime code, its localised label and the day offset.
struct IndicatorChoice {
    QString indicator;
    QString label;
    int shift = 0;
    bool operator==(const IndicatorChoice&) const = default;
};

} // namespace tavo
