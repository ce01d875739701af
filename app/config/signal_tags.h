#pragma once
// The signal-tag tables: built-in names and colours, and the server's tables from the tag guides,
// which every lookup consults first. Colours are ARGB values.
#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

namespace tavo {

using SignalTagNameMap = QMap<int, QString>;
using SignalTagColorMap = QMap<int, QRgb>;

// The eleven built-in tags in their display order (1 缩量 ... 4096 洗盘, then 128 整理).
const QList<QPair<int, QString>>& builtInSignalTagNames();
// The built-in colour of every tag bit.
const SignalTagColorMap& defaultSignalTagColors();

constexpr QRgb kUnknownSignalTagColor = 0xFF9E9E9E;

class SignalTags {
public:
    // Absent until tag guides were first applied; replaced whole, never cleared.
    static const std::optional<SignalTagNameMap>& serverNames();
    static const std::optional<SignalTagNameMap>& serverDescriptions();
    static const std::optional<SignalTagColorMap>& serverColors();
    // The bits of serverNames() in the order the guides listed them (the map sorts by bit).
    static const QList<int>& serverNameOrder();

    // nameOrder: the bits of names in display order; bits it leaves out follow by value.
    static void replaceServerTables(SignalTagNameMap names, SignalTagNameMap descriptions, SignalTagColorMap colors,
                                    QList<int> nameOrder = {});
    // Tests: back to the state before any guides.
    static void resetForTests();
};

// The set bits of a tag mask as values (1, 2, 4, ...), lowest first; empty for 0 or less. Masks
// are 64-bit: the server may send bits beyond the tables, which show with the fallbacks below.
QList<qint64> splitTagMaskBits(qint64 mask);

// The server's colour for the bit, else the built-in one, else neutral grey.
QColor signalTagColor(qint64 bit);
// The server's description table when loaded (it replaces the built-in one whole), else the
// built-in description; "暂无说明" when the table in use has none. Localised.
QString signalTagDescription(int bit);
// The tag-name table in force, in its order: the tag guides' names as a whole (in the guides'
// order) once they name at least one tag, else the eleven built-in entries.
QList<QPair<int, QString>> activeSignalTagNames();
// The active table's name for the bit, "未知" when it has none; localised for display.
QString signalTagName(qint64 bit);

} // namespace tavo
