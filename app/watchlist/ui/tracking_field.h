#pragma once
// The single-line field of the tracking forms (the add/edit dialog, the close dialog): a compact
// field with a suffix (a unit or an icon) inside its right end and, for the line fields, an ink
// of its own (red take-profit, green stop-loss). Beside it, what those forms share.
#include "widgets/material_icon_name.h"
#include "widgets/ui/compact_text_field.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

class TrackingField : public CompactTextField {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    // suffix: a unit shown through localizeText, unless an icon is given; ink: none for the
    // theme's text colour.
    TrackingField(Options options, QString suffix, std::optional<MaterialIconName> icon, std::function<QColor()> ink,
                  QWidget* parent = nullptr);

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_suffix;
    std::optional<MaterialIconName> m_icon;
    std::function<QColor()> m_ink;
};

// The fill of the forms' boxes, as their text fields have it.
QColor trackingFieldFill(bool dark);

// The trimmed text as a finite number; nothing when it does not read as one.
std::optional<double> trackingNumber(const QString& text);

} // namespace tavo
