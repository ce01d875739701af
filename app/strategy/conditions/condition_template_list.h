#pragma once
// The ready-made conditions of the add-condition dialog's templates tab, in display order. Each
// builds a new leaf (a fresh id, tokens of its own) on every call.
#include "strategy/model/condition_node.h"
#include "widgets/material_icon_name.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <functional>

namespace tavo {

struct ConditionTemplate {
    QString title; // simplified Chinese; localised where shown
    QString desc;  // simplified Chinese; localised where shown
    MaterialIconName icon;
    QRgb color;    // the card's own colour (icon and tile)
    std::function<ConditionLeafPtr()> builder;
};

// The eight templates.
const QList<ConditionTemplate>& conditionTemplates();

} // namespace tavo
