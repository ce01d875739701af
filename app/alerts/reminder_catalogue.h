#pragma once
// The catalogue of rule types: the built-in list, the list offered for new rules (a configured
// list replaces the built-in one) and the list searched to describe existing rules (built-in
// first, then the configured one). Every call reads the configuration as it is now.
#include "alerts/reminder_task.h"
#include "config/reminder_type_definition.h"

#include <QList>
#include <optional>

namespace tavo {

// The one type the app treats specially without a catalogue entry: an index type shown in 亿.
inline const QString kThemePulseInflowType = QStringLiteral("themePulseInflow");

const QList<ReminderTypeDefinition>& builtInReminderTypes();
// The configured list when there is one, else the built-in list; enabled entries only.
QList<ReminderTypeDefinition> effectiveReminderTypes();
// The built-in list, then the configured one, unfiltered.
QList<ReminderTypeDefinition> reminderTypeLookupList();
std::optional<ReminderTypeDefinition> findReminderType(const QString& key);
// The found type's index-only flag; without one, the index types known by key.
bool isIndexRule(const ReminderTask& task);
// The type's label through localizeText; an unknown key shows as itself.
QString reminderTypeLabel(const ReminderTask& task);

} // namespace tavo
