#!/usr/bin/env python3
"""Development check (not run by CI): how far our simplified -> traditional conversion agrees
with OpenCC's s2tw on real texts.

It reads the generated tables (data/chinese_tables.inc, or another with --inc), converts each
corpus the way platform/chinese_tables.cpp and text/localization.cpp do (interface phrases,
then words, then one map per code unit), runs `opencc -c s2tw.json` on the same texts and
prints the character-level agreement over the Chinese characters that no interface phrase
covers (those carry Taiwan wording on purpose).

Corpora: the app's own texts (tests/text/data/app_texts.txt), the stock names of the shared
sample listing when it is beside the checkout, and the 50 000 most frequent words of Rime's
essay. --write-expected rewrites the expected output that tst_localization compares with.

    apt-get install opencc libopencc-data rime-essay
    python3 data/compare_opencc.py [--inc FILE] [--show 20] [--write-expected]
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
LISTING = os.environ.get('TAVO_LISTING', os.path.join(ROOT, '..', 'shared', 'data', 'a-share-list.csv'))
ESSAY = '/usr/share/rime-data/essay.txt'


def in_cjk(ch):
    return 0x4E00 <= ord(ch) <= 0x9FFF


def read_tables(path):
    text = open(path, encoding='utf-8').read()

    def block(name):
        m = re.search(r'%s\[\] = \{(.*?)\n\};' % name, text, re.S)
        return m.group(1) if m else ''

    chars = {}
    # Old tables list traditional -> simplified pairs; new ones simplified -> traditional.
    for a, b in re.findall(r"\{u'(.)', u'(.)'\}", block('kOneToOnePairs')):
        chars[b] = a
    for a, b in re.findall(r"\{u'(.)', u'(.)'\}", block('kCharacterPairs')):
        chars[a] = b
    for a, b in re.findall(r"\{u'(.)', u'(.)'\}", block('kCharacterOverrides')):
        chars[a] = b
    interface = re.findall(r'\{u"([^"]*)", u"([^"]*)"\}', block('kInterfacePhrases'))
    words = dict(re.findall(r'\{u"([^"]*)", u"([^"]*)", \d+\}', block('kWordPhrases')))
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


def agreement(conv, texts, show):
    theirs = opencc(texts)
    same = total = 0
    differing = []
    for text, ref in zip(texts, theirs):
        ours = conv.words_and_chars(text)
        if len(ours) != len(text) or len(ref) != len(text):
            continue
        marks = conv.covered(text)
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
            differing.append((text, conv.convert(text), ref))
    for text, ours, ref in differing[:show]:
        print(f'    {text} -> ours {ours}, OpenCC {ref}')
    return same, total, len(differing)


def load_texts(path):
    if not os.path.exists(path):
        return []
    return [l.rstrip('\n') for l in open(path, encoding='utf-8') if l.strip()]


def listing_names():
    if not os.path.exists(LISTING):
        return []
    with open(LISTING, encoding='utf-8') as f:
        return [row['name'] for row in csv.DictReader(f) if row.get('name')]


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
    ap.add_argument('--write-expected', action='store_true')
    args = ap.parse_args()
    conv = Converter(*read_tables(args.inc))
    corpora = [('app texts', load_texts(APP_TEXTS)), ('stock names', listing_names()),
               ('essay words (top 50 000)', essay_words())]
    for name, texts in corpora:
        if not texts:
            print(f'{name}: not available here')
            continue
        print(f'{name}: {len(texts)} texts')
        same, total, bad = agreement(conv, texts, args.show)
        print(f'  agreement {100.0 * same / max(total, 1):.2f} % of {total} characters; {bad} texts differ')
    if args.write_expected:
        texts = load_texts(APP_TEXTS)
        with open(APP_EXPECTED, 'w', encoding='utf-8') as f:
            for t in texts:
                f.write(conv.convert(t) + '\n')
        print(f'{APP_EXPECTED}: {len(texts)} lines')


if __name__ == '__main__':
    sys.exit(main())
