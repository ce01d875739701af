#pragma once
// The dragon-tiger panel's amount texts: 亿 with two decimals from 1e8, 万 with none from 1e4, else
// the whole number; halves round away from zero and a negative amount keeps its minus sign.
// Other boards have formats of their own.
#include <QString>

namespace tavo {

QString formatDragonTigerAmount(double value);
// "+" before an amount above 0 (0 has no sign).
QString formatSignedDragonTigerAmount(double value);

} // namespace tavo
