/*
 * Builds stock rows and wraps them in the JSON shape of a list answer, keeping the order of the
 * rows. An empty list still gives an empty "data" array.
 */
#include "stock_list_fixture.h"

namespace tavo::test {

StockCode stockRow(const QString& code, const QString& name, std::optional<QString> industry)
{
    StockCode s;
    s.code = code;
    s.name = name;
    s.industry = std::move(industry);
    return s;
}

Json stockListAnswer(const QList<StockCode>& rows, const char* version)
{
    Json data = Json::object();
    data["data"] = Json::array();
    for (const StockCode& s : rows) {
        Json r = Json::object();
        r["code"] = s.code.toStdString();
        r["name"] = s.name.toStdString();
        // A row without an industry has no such key at all, while an empty string is written as
        // "".
        if (s.industry)
            r["industry"] = s.industry->toStdString();
        data["data"].push_back(r);
    }
    data["version"] = version;
    return data;
}

} // namespace tavo::test
