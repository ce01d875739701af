#pragma once
// The 34 trading maxims that empty pages show, in simplified Chinese (pass through
// localizeText to show). A line break inside a maxim is "\n".
#include <QString>
#include <QStringList>

class QRandomGenerator;

namespace tavo {

const QStringList& tradingMaxims();

// A uniformly random index into tradingMaxims(), different from `current` when `current` is a
// valid index. Draws from the system's secure source unless a generator is given (tests).
int pickTradingMaxim(int current = -1, QRandomGenerator* random = nullptr);

} // namespace tavo
