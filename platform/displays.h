#pragma once
// Display enumeration and the cursor position, in logical pixels.
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <optional>
#include <variant>

namespace tavo {

struct DisplayInfo {
    QString name;
    QSizeF size;
    // The area not covered by panels and docks; absent when the system does not say.
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
};

struct DisplayError {
    QString message;
};

class Displays {
public:
    virtual ~Displays() = default;
    virtual std::variant<DisplayInfo, DisplayError> primaryDisplay() const = 0;
    virtual std::variant<QVector<DisplayInfo>, DisplayError> allDisplays() const = 0;
    // Nothing when the window system keeps the cursor to itself.
    virtual std::optional<QPointF> cursorPosition() const = 0;
};

// The screens Qt knows of.
class QtDisplays : public Displays {
public:
    std::variant<DisplayInfo, DisplayError> primaryDisplay() const override;
    std::variant<QVector<DisplayInfo>, DisplayError> allDisplays() const override;
    std::optional<QPointF> cursorPosition() const override;
};

} // namespace tavo
