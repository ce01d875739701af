#pragma once
// The readable form of a rule the server says fired: each indicator name with the value it had,
// outer parentheses dropped, an either-or rule as numbered branches, an all-of rule as bullets.
#include <QString>

namespace tavo {

// Never fails: malformed value pieces are skipped, a text without values is explained without
// them. The fixed phrases are localised; names and values stay as the server wrote them.
QString explainExpressionTrigger(const QString& desc);

// True when the first "(" of the text is closed only by its last ")".
bool isEnclosedInParentheses(const QString& text);

} // namespace tavo
