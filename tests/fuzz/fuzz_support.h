#pragma once
// Shared set-up of the fuzz targets: a Qt core application (the parsers use Qt's containers and
// some singletons expect one) and a silent logger (error lines are expected here by the million).
#include "base/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace tavo::fuzz {

void setUp();

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The elements of a JSON list, or the one value that is not a list; nothing for what is not JSON.
QList<Json> jsonElements(const std::uint8_t* data, std::size_t size);

// Aborts unless the name as shown is on one line with every isolate it opens closed.
void checkShownName(const QString& name);

inline QString text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace tavo::fuzz
