#pragma once
// What the host programs of the end-to-end scripts share: the lines they report on stdout, which
// the scripts read, and the look they start in.
#include <QPoint>
#include <QString>

class QWidget;

namespace tavo::test {

// One line on stdout, flushed at once: the script waits for it.
void emitLine(const QString& line);
// "WIDGET <name> <x> <y>": where a point of a widget lies on the screen.
void reportWidget(const QString& name, const QWidget* w, QPoint local);
// The appearance and script a run asks for, with the app's style sheet installed.
void applyHostLook(bool dark, bool traditional);

} // namespace tavo::test
