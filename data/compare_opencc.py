#!/usr/bin/env python3
"""How far our simplified -> traditional conversion agrees with OpenCC's s2tw on real texts.

It reads the generated tables (data/chinese_tables.inc, or another with --inc) in full, converts
each corpus the way platform/chinese_tables.cpp and text/localization.cpp do (interface
phrases, then words, then one map per code unit; names without the interface phrases), runs
`opencc -c s2tw.json` on the same texts and prints the character-level agreement over the
Chinese characters that no interface phrase covers (those carry Taiwan wording on purpose).

Corpora: the app's own texts (tests/text/data/app_texts.txt), the stock names and industries
of the sample listing (data/a-share-list.csv), and the 50 000 most frequent words of Rime's
essay. --write-expected rewrites the expected output that tst_localization compares with the
app's conversion; --check (no OpenCC needed, run by CTest) fails when this script's reading of
the tables gives another output than that file.

    apt-get install opencc libopencc-data rime-essay
    python3 data/compare_opencc.py [--inc FILE] [--show 20] [--write-expected | --check]
"""

import argparse
import csv
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
APP_TEXTS = os.path.join(ROOT, 'tests', 'text', 'data', 'app_texts.txt')
APP_EXPECTED = os.path.join(ROOT, 'tests', 'text', 'data', 'app_texts_traditional.txt')
LISTING = os.path.join(HERE, 'a-share-list.csv')
ESSAY = '/usr/share/rime-data/essay.txt'


def in_cjk(ch):
    return 0x4E00 <= ord(ch) <= 0x9FFF


def read_tables(path):
    """The tables of the generated file, in the form data/gen_chinese_tables.py writes them."""
    text = open(path, encoding='utf-8').read()

    def block(name):
        m = re.search(r'%s\[\] = \{(.*?)\n\};' % name, text, re.S)
        if not m:
            sys.exit(f'{path}: no table {name}')
        return m.group(1)

    def declared(name):
        """The row count that the comment over a table gives."""
        m = re.search(r'\((\d+) (?:pairs|rows)[^)]*\)[^\n]*\n(?://[^\n]*\n)*static constexpr \w+ %s\[\]' % name, text)
        return int(m.group(1)) if m else None

    chars = {}
    for name in ('kCharacterPairs', 'kCharacterOverrides'):
        rows = re.findall(r"\{u'(.)', u'(.)'\}", block(name))
        if len(rows) != declared(name):
            sys.exit(f'{path}: read {len(rows)} rows of {name}, the file says {declared(name)}')
        for a, b in rows:
            chars[a] = b
    interface = re.findall(r'\{u"([^"]*)", u"([^"]*)"\}', block('kInterfacePhrases'))
    if len(interface) != declared('kInterfacePhrases'):
        sys.exit(f'{path}: read {len(interface)} interface phrases, the file says {declared("kInterfacePhrases")}')
    # The words' texts are one pool of string pieces; each row is (place, length) of its
    # simplified form, the traditional form right after it (every unit is in the BMP).
    m = re.search(r'kWordText\[\] =\n(.*?);\n', text, re.S)
    if not m:
        sys.exit(f'{path}: no kWordText')
    pool = ''.join(re.findall(r'u"([^"]*)"', m.group(1)))
    words = {}
    places = re.findall(r'\{(\d+), (\d+)\}', block('kWordPhrases'))
    for place, length in places:
        at, n = int(place), int(length)
        words[pool[at:at + n]] = pool[at + n:at + 2 * n]
    if len(words) != declared('kWordPhrases') or not words:
        sys.exit(f'{path}: read {len(words)} words, the file says {declared("kWordPhrases")}')
    return chars, interface, words


class Converter:
    def __init__(self, chars, interface, words):
        self.chars, self.interface, self.words = chars, interface, words
        self.longest = max((len(w) for w in words), default=0)

    def words_and_chars(self, text):
        out, i, n = [], 0, len(text)
        while i < n:
            for length in range(min(self.longest, n - i), 1, -1):
                t = self.words.get(text[i:i + length])
                if t is not None:
                    out.append(t)
                    i += length
                    break
            else:
                out.append(self.chars.get(text[i], text[i]))
                i += 1
        return ''.join(out)

    def convert(self, text):
        for s, t in self.interface:
            if s in text:
                text = text.replace(s, t)
        return self.words_and_chars(text)

    def covered(self, text):
        """Positions of the text inside an interface phrase."""
        marks = [False] * len(text)
        for s, _ in self.interface:
            start = text.find(s)
            while start >= 0:
                for k in range(start, start + len(s)):
                    marks[k] = True
                start = text.find(s, start + 1)
        return marks


def opencc(lines):
    done = subprocess.run(['opencc', '-c', 's2tw.json'], input='\n'.join(lines) + '\n', capture_output=True,
                          text=True, check=True)
    return done.stdout.split('\n')[:len(lines)]


def agreement(conv, texts, show, names=False):
    """Names take no interface phrase, so every character of theirs counts."""
    theirs = opencc(texts)
    same = total = 0
    differing = []
    for text, ref in zip(texts, theirs):
        ours = conv.words_and_chars(text)
        if len(ours) != len(text) or len(ref) != len(text):
            continue
        marks = [False] * len(text) if names else conv.covered(text)
        bad = False
        for k, ch in enumerate(text):
            if not in_cjk(ch) or marks[k]:
                continue
            total += 1
            if ours[k] == ref[k]:
                same += 1
            else:
                bad = True
        if bad:
            differing.append((text, ours if names else conv.convert(text), ref))
    for text, ours, ref in differing[:show]:
        print(f'    {text} -> ours {ours}, OpenCC {ref}')
    return same, total, len(differing)


def load_texts(path):
    if not os.path.exists(path):
        return []
    return [l.rstrip('\n') for l in open(path, encoding='utf-8') if l.strip()]


def listing_names():
    """The listing's stock names and industries (both are names: no interface phrase)."""
    with open(LISTING, encoding='utf-8') as f:
        rows = list(csv.DictReader(f))
    return list(dict.fromkeys([r['name'] for r in rows if r.get('name')] +
                              [r['industry'] for r in rows if r.get('industry')]))


def essay_words(limit=50000):
    if not os.path.exists(ESSAY):
        return []
    weights = {}
    for line in open(ESSAY, encoding='utf-8'):
        cols = line.rstrip('\n').split('\t')
        if len(cols) >= 2 and len(cols[0]) >= 2 and cols[1].isdigit():
            weights[cols[0]] = weights.get(cols[0], 0) + int(cols[1])
    ranked = sorted(weights, key=lambda w: -weights[w])[:limit]
    done = subprocess.run(['opencc', '-c', 't2s.json'], input='\n'.join(ranked) + '\n', capture_output=True,
                          text=True, check=True)
    return [w for w in dict.fromkeys(done.stdout.split('\n')) if w]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--inc', default=os.path.join(HERE, 'chinese_tables.inc'))
    ap.add_argument('--show', type=int, default=10, help='differing texts to print per corpus')
    mode = ap.add_mutually_exclusive_group()
    mode.add_argument('--write-expected', action='store_true')
    mode.add_argument('--check', action='store_true')
    args = ap.parse_args()
    conv = Converter(*read_tables(args.inc))
    print(f'{args.inc}: {len(conv.chars)} characters, {len(conv.interface)} interface phrases, '
          f'{len(conv.words)} words')
    texts = load_texts(APP_TEXTS)
    if args.check:
        expected = load_texts(APP_EXPECTED)
        wrong = [(t, conv.convert(t), e) for t, e in zip(texts, expected) if conv.convert(t) != e]
        for t, ours, e in wrong[:args.show]:
            print(f'    {t} -> {ours}, expected {e}')
        if len(texts) != len(expected) or wrong:
            print(f'{APP_EXPECTED}: {len(wrong)} of {len(texts)} texts differ ({len(expected)} expected lines)')
            return 1
        print(f'{APP_EXPECTED}: all {len(texts)} texts as expected')
        return 0
    if args.write_expected:
        with open(APP_EXPECTED, 'w', encoding='utf-8') as f:
            for t in texts:
                f.write(conv.convert(t) + '\n')
        print(f'{APP_EXPECTED}: {len(texts)} lines')
        return 0
    corpora = [('app texts', texts, False), ('stock names and industries', listing_names(), True),
               ('essay words (top 50 000)', essay_words(), False)]
    for name, corpus, names in corpora:
        if not corpus:
            print(f'{name}: not available here')
            continue
        print(f'{name}: {len(corpus)} texts')
        same, total, bad = agreement(conv, corpus, args.show, names)
        print(f'  agreement {100.0 * same / max(total, 1):.2f} % of {total} characters; {bad} texts differ')
    return 0


if __name__ == '__main__':
    sys.exit(main())
