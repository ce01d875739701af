#pragma once
// The form in which a name from the server or a user (a stock, strategy, group, industry or tag)
// is shown: on one line, its control characters (line breaks among them) as blanks, and, when it
// holds right-to-left letters or bidirectional controls, inside a first-strong isolate, so that an
// override in a name reorders nothing around it. A name of only left-to-right and neutral
// characters shows the same either way and comes back as it is. Never stored or sent: the
// name itself is.
#include <QString>

namespace tavo {

QString shownName(const QString& name);

} // namespace tavo
