#pragma once
// The strict reading rules of the market answers. A key that is absent or null gives the default;
// a value of another JSON type than the rule allows throws MarketJsonError, so a record is never
// half parsed. The parsers run inside the API client's success callbacks, which turn the error
// into a failed request and leave the screen's previous record in place.
#include "base/json_fwd.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace tavo {

class MarketJsonError : public std::runtime_error {
public:
    explicit MarketJsonError(const QString& message);
};

namespace market_json {

// The value must be an object (the record itself).
void requireObject(const Json& value, const char* record);
// A JSON string; absent or null: the fallback.
QString text(const Json& object, const char* key, const QString& fallback = {});
// Any JSON value in its text form (a number as its digits); absent or null: empty.
QString anyText(const Json& object, const char* key);
// The text form of one value; null gives "null".
QString textForm(const Json& value);
// A JSON string, or nothing when absent or null.
std::optional<QString> optionalText(const Json& object, const char* key);
// A JSON number, truncated towards zero.
int integer(const Json& object, const char* key, int fallback = 0);
std::int64_t integer64(const Json& object, const char* key, std::int64_t fallback = 0);
// A JSON number.
double real(const Json& object, const char* key);
// Must be a number when present; the value is not kept.
void numberNotKept(const Json& object, const char* key);
// Must be a string when present; the value is not kept.
void textNotKept(const Json& object, const char* key);
// An array of any values, each in its text form.
QStringList anyTextList(const Json& object, const char* key);
// An array of numbers; a null element reads as 0.
QList<double> realList(const Json& object, const char* key);
// The nested object, or nullptr when absent or null (another type throws).
const Json* object(const Json& object, const char* key);

// An array of objects, each parsed by R::fromJson.
template <class R>
QList<R> list(const Json& object, const char* key);

// The nested object parsed by R::fromJson; absent or null: R's zero form.
template <class R>
R record(const Json& parent, const char* key)
{
    const Json* v = object(parent, key);
    return v ? R::fromJson(*v) : R{};
}

const Json* arrayOf(const Json& object, const char* key); // nullptr when absent or null
void requireObjectElement(const Json& element, const char* key);

template <class R>
QList<R> list(const Json& object, const char* key)
{
    QList<R> out;
    const Json* array = arrayOf(object, key);
    if (!array)
        return out;
    out.reserve(qsizetype(array->size()));
    for (const Json& element : *array) {
        requireObjectElement(element, key);
        out.append(R::fromJson(element));
    }
    return out;
}

// The records' writers, in list order.
template <class R>
Json listJson(const QList<R>& items)
{
    Json out = Json::array();
    for (const R& r : items)
        out.push_back(r.toJson());
    return out;
}

} // namespace market_json

} // namespace tavo
