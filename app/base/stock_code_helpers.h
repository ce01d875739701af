#pragma once
// Recognising and normalising security codes: stocks, ETFs, indices and the 0AMV index.
#include <QString>

namespace tavo {

bool isEtfCode(const QString& code, const QString& type = {});
bool isIndexCode(const QString& code, const QString& name = {});
// Six characters beginning with 900, with 20, or with 9 but not 920 (the Beijing 920 codes are
// A shares).
bool isBShareCode(const QString& code);
QString canonicalIndexCode(const QString& code, const QString& name = {});
// The six-digit form used in requests (stocks and funds, never indices).
QString normalizeStockCode(const QString& code);
QString stripExchangeSuffix(const QString& code);

} // namespace tavo
