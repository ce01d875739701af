/*
 * Turns the texts of the screening fields into request bodies and names the first missing input
 * before a run. The checks ask only whether a text is empty, not whether it is a number; the body
 * builders then read it leniently, so an unreadable number goes out as 0 instead of stopping the
 * run. Each builder adds the period and scope last, through one helper.
 */
#include "screening/builtin_screening_params.h"

#include "base/json_reader.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tavo {

double parseDoubleOrZero(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int parseIntOrZero(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString periodCountLabel(const QString& period)
{
    if (period == QLatin1String("102"))
        return QStringLiteral("周数");
    if (period == QLatin1String("103"))
        return QStringLiteral("月数");
    return QStringLiteral("天数");
}

QString periodUnit(const QString& period)
{
    if (period == QLatin1String("102"))
        return QStringLiteral("周");
    if (period == QLatin1String("103"))
        return QStringLiteral("月");
    return QStringLiteral("天");
}

std::optional<QString> checkPlainRun(const ScreeningRunBase& base)
{
    if (!base.date || !base.date->isValid())
        return QStringLiteral("请选择日期");
    return std::nullopt;
}

std::optional<QString> checkB1(const B1Params& p, const ScreeningRunBase& base)
{
    if (p.j.isEmpty())
        return QStringLiteral("请输入勾值");
    return checkPlainRun(base);
}

std::optional<QString> checkVolumeMultiple(const VolumeMultipleParams& p, const ScreeningRunBase& base)
{
    // The label follows the period: with "102" an empty text asks for 周数, not 天数.
    if (p.days.isEmpty())
        return QStringLiteral("请输入") + periodCountLabel(base.period);
    if (p.volCount.isEmpty())
        return QStringLiteral("请输入倍量数");
    return checkPlainRun(base);
}

namespace {

std::string dateText(const ScreeningRunBase& base)
{
    // checkPlainRun rejects a missing date, so the empty string appears only in a body built
    // without that check.
    return base.date ? json::ss(base.date->toString(QStringLiteral("yyyy-MM-dd"))) : std::string();
}

void addPeriodAndScope(Json& body, const ScreeningRunBase& base)
{
    body["klt"] = json::ss(base.period);
    body["scope"] = json::ss(base.scope);
}

} // namespace

Json b1Body(const B1Params& p, const ScreeningRunBase& base)
{
    Json body = Json::object();
    body["date"] = dateText(base);
    body["j"] = parseDoubleOrZero(p.j);
    addPeriodAndScope(body, base);
    return body;
}

Json volumeMultipleBody(const VolumeMultipleParams& p, const ScreeningRunBase& base)
{
    Json body = Json::object();
    body["date"] = dateText(base);
    body["days"] = parseIntOrZero(p.days);
    body["volCount"] = parseIntOrZero(p.volCount);
    // checkVolumeMultiple doesn't look at the ratio, so an empty one is sent as 0.
    body["volRatio"] = parseDoubleOrZero(p.volRatio);
    addPeriodAndScope(body, base);
    return body;
}

Json winsBody(const WinsParams& p, const ScreeningRunBase& base)
{
    Json body = Json::object();
    body["date"] = dateText(base);
    body["zxtOption"] = 0;
    body["volRatio"] = parseDoubleOrZero(p.volRatio);
    // Operator and value go out as a pair: an empty value blanks both to "" and 0, whatever op
    // holds, while the value "abc" keeps op and sends 0.
    const bool hasValue = !p.value.isEmpty();
    body["zxtHitOp"] = hasValue ? json::ss(p.op) : std::string();
    body["zxtHitVal"] = hasValue ? parseIntOrZero(p.value) : 0;
    addPeriodAndScope(body, base);
    return body;
}

Json signalTagBody(const ScreeningRunBase& base)
{
    Json body = Json::object();
    body["date"] = dateText(base);
    addPeriodAndScope(body, base);
    return body;
}

bool restoresStoredText(const std::optional<QString>& stored, bool emptyAllowed)
{
    // When nothing is stored the start text stays, even for a field that may be empty.
    return stored && (emptyAllowed || !stored->isEmpty());
}

} // namespace tavo
