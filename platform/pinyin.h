#pragma once
// Chinese text to pinyin, for search by sound. Readings come from the generated table
// data/pinyin_table.inc: a default reading per character and the readings of words that hold a
// polyphonic character (银行 yin hang, 重庆 chong qing), applied longest word first.
// Syllables are toneless, lower case, with "v" for u-umlaut. Thread-safe (the table is built once
// and never changes).
#include <QString>
#include <QStringList>

namespace tavo {

class Pinyin {
public:
    struct Text {
        QString full;      // syllables written together: "yinhang"
        QString initials;  // first letter of each syllable: "yh"
    };

    // One entry per character (code point) of the text: the syllable of a Chinese character with
    // a reading, otherwise the character itself, unchanged.
    static QStringList syllables(const QString& text);

    // Syllables written together; characters without a reading pass through unchanged.
    static Text convert(const QString& text);
    static QString full(const QString& text) { return convert(text).full; }
    static QString initials(const QString& text) { return convert(text).initials; }

    // The default reading of one character, empty when it has none.
    static QString reading(char32_t ch);

    // Sizes of the loaded table (tests, diagnostics).
    static int characterCount();
    static int wordCount();
};

} // namespace tavo
