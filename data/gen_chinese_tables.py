#!/usr/bin/env python3
"""Generates data/chinese_tables.inc, the simplified -> traditional conversion tables.

Inputs:
  - OpenCC's dictionaries (Debian libopencc-data, dumped to text with opencc_dict from the
    opencc package): STCharacters and STPhrases, each value taken through TWVariants, as
    the s2tw conversion chains them;
  - a general word list for the words that the hand-kept character rows would otherwise
    spoil: the 50 000 most frequent words of Rime's essay (Debian rime-essay, traditional
    characters with frequencies), turned into simplified characters with OpenCC's t2s;
  - data/chinese_char_overrides.txt, the hand-kept character rows (they win over OpenCC's
    first choice);
  - data/chinese_words.txt, the hand-kept words (they win over OpenCC's phrases);
  - data/chinese_phrases_tw.txt, the interface phrases with Taiwan wording.

Output tables, in the order the conversion uses them:
  1. kInterfacePhrases: the interface phrases, longest first;
  2. kWordPhrases: words whose conversion is not the character-by-character one: OpenCC's
     phrases, and the list's words that hold a hand-kept character and read otherwise in
     OpenCC; only those whose result differs from the character map are kept;
  3. kCharacterPairs and kCharacterOverrides: the character map (OpenCC's first choice, then
     the hand rows).

The output is committed, so a build never needs this script or the packages. Run it again
after editing either list, then data/compare_opencc.py to see the agreement:

    apt-get install opencc libopencc-data rime-essay
    python3 data/gen_chinese_tables.py
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CJK_FIRST, CJK_LAST = 0x4E00, 0x9FFF  # the range the converter scans and maps
OPENCC_DIR = '/usr/share/opencc'
ESSAY = '/usr/share/rime-data/essay.txt'
WORD_LIST_SIZE = 50000

# The section of hand rows meant in every word too (the others yield to the words).
USAGE_SECTION = 'Taiwan usage'


def in_cjk(ch):
    return CJK_FIRST <= ord(ch) <= CJK_LAST


def bmp(text):
    return all(ord(c) <= 0xFFFF for c in text)


def dump_dict(name, workdir):
    out = os.path.join(workdir, name + '.txt')
    subprocess.run(['opencc_dict', '-i', os.path.join(OPENCC_DIR, name + '.ocd2'), '-o', out,
                    '-f', 'ocd2', '-t', 'text'], check=True)
    table = {}
    with open(out, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line:
                key, values = line.split('\t')
                table[key] = values.split(' ')
    return table


def opencc(config, lines):
    """Runs the OpenCC command on the lines (one text per line)."""
    done = subprocess.run(['opencc', '-c', config], input='\n'.join(lines) + '\n', capture_output=True,
                          text=True, check=True)
    out = done.stdout.split('\n')
    return out[:len(lines)]


def read_pairs(path, single_chars, section=None):
    """The pairs of the file, or of one section (from its heading to the next)."""
    pairs, seen = [], {}
    inside = section is None
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if line.startswith('#') and section is not None:
                # A section is its one-line heading and the rows under it.
                inside = line[1:].strip().startswith(section)
                continue
            if not line or line.startswith('#') or not inside:
                continue
            parts = line.split()
            if len(parts) != 2:
                sys.exit(f'{path}:{n}: expected two fields')
            a, b = parts
            if single_chars and (len(a) != 1 or len(b) != 1 or not in_cjk(a) or not bmp(b)):
                sys.exit(f'{path}:{n}: expected two CJK characters')
            if a in seen:
                sys.exit(f'{path}:{n}: {a} already given on line {seen[a]}')
            seen[a] = n
            pairs.append((a, b))
    return pairs


def word_list():
    """The most frequent words of the essay, in simplified characters."""
    weights = {}
    with open(ESSAY, encoding='utf-8') as f:
        for line in f:
            cols = line.rstrip('\n').split('\t')
            if len(cols) < 2 or len(cols[0]) < 2 or not bmp(cols[0]):
                continue
            try:
                weights[cols[0]] = weights.get(cols[0], 0) + int(cols[1])
            except ValueError:
                continue
    ranked = sorted(weights, key=lambda w: -weights[w])[:WORD_LIST_SIZE]
    out, seen = [], set()
    for w in opencc('t2s.json', ranked):
        if w and w not in seen:
            seen.add(w)
            out.append(w)
    return out


def rows(out, declaration, items, per_row):
    """A C array of the items' texts, several to a line."""
    out.append(declaration)
    for k in range(0, len(items), per_row):
        out.append('    ' + ', '.join(items[k:k + per_row]) + ',')
    out.append('};')
    out.append('')


def utf16_length(text):
    return len(text.encode('utf-16-le')) // 2


def c_string(text):
    for ch in text:
        if ch in '"\\' or ord(ch) < 0x20:
            sys.exit(f'unexpected character in {text!r}')
    return 'u"' + text + '"'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', default=os.path.join(HERE, 'chinese_tables.inc'))
    args = ap.parse_args()
    for path in (os.path.join(OPENCC_DIR, 'STPhrases.ocd2'), ESSAY):
        if not os.path.exists(path):
            sys.exit(f'{path} not found (apt-get install opencc libopencc-data rime-essay)')

    with tempfile.TemporaryDirectory() as work:
        st_chars = dump_dict('STCharacters', work)
        st_phrases = dump_dict('STPhrases', work)
        tw_variants = dump_dict('TWVariants', work)

    def tw(text):
        return ''.join(tw_variants[c][0] if c in tw_variants else c for c in text)

    # 3. The character map: OpenCC's first choice (Taiwan variant), then the hand rows.
    opencc_char = {}
    for s, ts in st_chars.items():
        t = tw(ts[0])
        if len(s) == 1 and in_cjk(s) and len(t) == 1 and bmp(t) and t != s:
            opencc_char[s] = t
    # TWVariants applies to every character of the result, also those with no simplified form.
    for s, ts in tw_variants.items():
        if len(s) == 1 and in_cjk(s) and s not in st_chars and len(ts[0]) == 1 and bmp(ts[0]):
            opencc_char[s] = ts[0]
    overrides_path = os.path.join(HERE, 'chinese_char_overrides.txt')
    overrides = read_pairs(overrides_path, True)
    usage_rows = dict(read_pairs(overrides_path, True, section=USAGE_SECTION))
    char_map = dict(opencc_char)
    for s, t in overrides:
        char_map[s] = t

    def by_char(text):
        return ''.join(char_map.get(c, c) for c in text)

    # 2. Words. OpenCC's phrases (only BMP text of the same length, as the converter keeps
    # every code unit in its place) ...
    words = {}
    for s, ts in st_phrases.items():
        t = tw(ts[0])
        if len(s) >= 2 and len(s) == len(t) and bmp(s) and bmp(t):
            words[s] = t
    # ... and the list's words that a hand row changes, read as OpenCC reads them.
    hand_chars = {s for s, t in overrides if opencc_char.get(s, s) != t and s not in usage_rows}
    candidates = [w for w in word_list() if w not in words and any(c in hand_chars for c in w)]
    for w, t in zip(candidates, opencc(os.path.join(OPENCC_DIR, 's2tw.json'), candidates)):
        if len(t) != len(w) or not bmp(t):
            continue
        if t != by_char(w):
            words[w] = t
    # Rows of Taiwan usage hold inside words as well.
    for w, t in list(words.items()):
        if any(c in usage_rows for c in w):
            words[w] = ''.join(usage_rows.get(c, o) for c, o in zip(w, t))
    # The hand-kept words, exactly as written.
    for w, t in read_pairs(os.path.join(HERE, 'chinese_words.txt'), False):
        if len(w) < 2 or len(w) != len(t) or not bmp(w + t):
            sys.exit(f'chinese_words.txt: {w} {t}: two BMP texts of one length (at least two) expected')
        words[w] = t
    # Keep what the character map would not give by itself, and the words that the longest
    # match would take in place of a kept one: a word that holds a kept word, or ends in the
    # beginning of one (dropping it would let the kept word match where OpenCC does not).
    differs = {s for s, t in words.items() if by_char(s) != t}
    while True:
        prefixes = {w[:k] for w in differs for k in range(1, len(w) + 1)}
        inner = set(differs)
        more = set()
        for s in words:
            if s in differs:
                continue
            if any(s[j:] in prefixes for j in range(1, len(s))) or any(
                    s[j:j + k] in inner for j in range(len(s)) for k in range(2, len(s) - j + 1)):
                more.add(s)
        if not more:
            break
        differs |= more
    kept = sorted(((s, words[s]) for s in differs), key=lambda p: [ord(c) for c in p[0]])

    interface = read_pairs(os.path.join(HERE, 'chinese_phrases_tw.txt'), False)
    # Longest first; equal lengths keep the order of the list, so the output is stable.
    interface = sorted(interface, key=lambda p: -len(p[0]))

    pairs = sorted(opencc_char.items())
    out = []
    out.append('// Generated by data/gen_chinese_tables.py from OpenCC\'s dictionaries (STCharacters,')
    out.append('// STPhrases, TWVariants), a general word list and the three hand-kept lists beside it.')
    out.append('// Do not edit: edit the lists and run the script. Included by platform/chinese_tables.cpp only.')
    out.append('')
    out.append('// Simplified -> traditional, OpenCC\'s first choice in Taiwan form (%d pairs), by simplified.' % len(pairs))
    rows(out, 'static constexpr CharPair kCharacterPairs[] = {', ["{u'%s', u'%s'}" % p for p in pairs], 8)
    out.append('// Simplified -> traditional overrides (%d rows, identity rows included); they win.' % len(overrides))
    rows(out, 'static constexpr CharPair kCharacterOverrides[] = {', ["{u'%s', u'%s'}" % p for p in overrides], 8)
    out.append('// Interface phrases, simplified -> Taiwan wording (%d rows), longest first.' % len(interface))
    out.append('static constexpr PhrasePair kInterfacePhrases[] = {')
    for a, b in interface:
        out.append('    {%s, %s},' % (c_string(a), c_string(b)))
    out.append('};')
    out.append('')
    # The words' texts in one pool, each simplified form followed by its traditional one: the
    # rows hold places in it, not pointers, so loading the library relocates nothing here.
    pool, places, at = [], [], 0
    for a, b in kept:
        if utf16_length(a) != utf16_length(b):
            sys.exit(f'{a} and {b} differ in length')
        places.append((at, utf16_length(a)))
        pool.append(a + b)
        at += utf16_length(a) + utf16_length(b)
    out.append('// The words\' texts (%d UTF-16 code units): each simplified form, then its traditional one.' % at)
    out.append('static constexpr char16_t kWordText[] =')
    for k in range(0, len(pool), 12):
        out.append('    ' + c_string(''.join(pool[k:k + 12])))
    out[-1] += ';'
    out.append('')
    out.append('// Words, simplified -> traditional (%d rows), sorted by their UTF-16 code units: the place' % len(kept))
    out.append('// of the simplified form in kWordText and its length; the traditional form follows it.')
    rows(out, 'static constexpr WordPair kWordPhrases[] = {', ['{%d, %d}' % p for p in places], 8)
    # Every word's first two code units, with the run of words that begin with them.
    runs = []
    for n, (a, _) in enumerate(kept):
        key = (ord(a[0]) << 16) | ord(a[1])
        if runs and runs[-1][0] == key:
            runs[-1][2] += 1
            runs[-1][3] = max(runs[-1][3], len(a))
        else:
            runs.append([key, n, 1, len(a)])
    out.append('// The words by their first two code units: (unit << 16 | next unit, first row, rows, longest).')
    rows(out, 'static constexpr WordRun kWordRuns[] = {', ['{0x%08X, %d, %d, %d}' % tuple(r) for r in runs], 4)

    with open(args.out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out))
    print(f'{args.out}: {len(pairs)} pairs, {len(overrides)} overrides, {len(interface)} interface phrases, '
          f'{len(kept)} words ({len(candidates)} list words checked)')


if __name__ == '__main__':
    main()
