#pragma once
// Stock rows for tests and the app/stock/list answer that carries them.
#include "base/json_reader.h"
#include "base/stock_code.h"

#include <QList>
#include <optional>

namespace tavo::test {

StockCode stockRow(const QString& code, const QString& name, std::optional<QString> industry = std::nullopt);
// The full-list answer: {"data": [{code, name, industry?}...], "version": version}.
Json stockListAnswer(const QList<StockCode>& rows, const char* version = "v1");

} // namespace tavo::test
