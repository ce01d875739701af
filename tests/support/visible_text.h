#pragma once
// What a person can read on a window: every text its visible widgets paint (labels, buttons,
// item views and hand-painted widgets alike), taken from the paint calls themselves, and the
// characters that may not remain once traditional characters are shown.
#include <QList>
#include <QSet>
#include <QString>

class QWidget;

namespace tavo::test {

struct PaintedText {
    QString widget; // class name and object name of the widget that painted it
    QString text;
};

// The texts `root` and its visible descendants paint as they are now. A text field the user can
// type into is left out while it holds a value (what was typed stays as typed); its placeholder
// counts. Glyph runs shaped in advance (the K-line chart's labels) carry no characters and are
// not seen.
QList<PaintedText> paintedTexts(QWidget* root);

// Simplified characters that the traditional script never shows: those the character table
// changes and that no traditional form of a word, a phrase or a character uses.
const QSet<char16_t>& simplifiedOnlyUnits();

// The painted texts that hold such a character, as "widget: text" lines.
QStringList textsWithSimplifiedOnlyUnits(QWidget* root);

} // namespace tavo::test
