#pragma once
// The parameters of the four built-in screenings: how their texts are read, the checks before a
// run, the request bodies (keys in the server's order) and which stored texts come back at start.
#include "base/json_fwd.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tavo {

// 0 for an empty text or one that is not a number.
double parseDoubleOrZero(const QString& text);
// 0 for an empty text or one that is not a whole number ("2.5" gives 0).
int parseIntOrZero(const QString& text);

// "天数", "周数" or "月数" after the screening period, and the matching unit "天", "周", "月".
QString periodCountLabel(const QString& period);
QString periodUnit(const QString& period);

struct ScreeningRunBase {
    std::optional<QDate> date;
    QString period; // klt
    QString scope;
};

struct B1Params {
    QString j;
};
struct VolumeMultipleParams {
    QString days;
    QString volCount;
    QString volRatio;
};
struct WinsParams {
    QString op;
    QString value;
    QString volRatio;
};

// The message of the first failed check ("请选择日期" last), none when the run may go.
std::optional<QString> checkB1(const B1Params& p, const ScreeningRunBase& base);
std::optional<QString> checkVolumeMultiple(const VolumeMultipleParams& p, const ScreeningRunBase& base);
std::optional<QString> checkPlainRun(const ScreeningRunBase& base);

Json b1Body(const B1Params& p, const ScreeningRunBase& base);
Json volumeMultipleBody(const VolumeMultipleParams& p, const ScreeningRunBase& base);
Json winsBody(const WinsParams& p, const ScreeningRunBase& base);
Json signalTagBody(const ScreeningRunBase& base);

// Whether a stored text replaces the field's start text: an empty one does only for the fields
// that may be left empty (the two volume ratios and the brick value).
bool restoresStoredText(const std::optional<QString>& stored, bool emptyAllowed);

} // namespace tavo
