#pragma once
// Recognising and normalising security codes: stocks, ETFs, indices and the 0AMV index.
#include <QString>

namespace tavo {

bool isEtfCode(const QString& code, const QString& type = {});
bool isIndexCode(const QString& code, const QString& name = {});
QString canonicalIndexCode(const QString& code, const QString& name = {});
// The six-digit form used in requests (stocks and funds, never indices).
QString normalizeStockCode(const QString& code);
QString stripExchangeSuffix(const QString& code);

} // namespace tavo
