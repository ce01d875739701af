#!/usr/bin/env python3
"""Generates data/pinyin_table.inc, the reading table behind platform/pinyin.cpp.

Sources (Debian packages):
  unicode-data            /usr/share/unicode/Unihan_Readings.txt.bz2  (kMandarin and the
                          dictionary readings), Unihan_Variants.txt.bz2 (traditional -> simplified)
  rime-data-luna-pinyin   /usr/share/rime-data/luna_pinyin.dict.yaml   (word readings)

Output: one C++ raw string literal holding three kinds of lines,
  "C <syllable> <characters>"  the default reading of every listed character;
  "W <word> <syllable> ..."    the reading of a word that holds a polyphonic character;
  "P <pair> <syllable> ..."    a two-character reading derived from longer words (trusted less
                               than a listed word of the same length).
Syllables are toneless and lower case, with "v" for u-umlaut (what pinyin keyboards type).

The word list is in traditional characters; words are converted to simplified form, and a word
is kept only when every converted character's reading in it is a modern reading of that
character (drops words whose traditional character merges into a simplified one with another
sound, such as the old yan reading of the traditional form of guang).  Two-character readings
that the list holds only inside longer words (hang ye, inside hang ye xie hui) are derived from
them when the longer words agree.

Run:  python3 data/gen_pinyin.py [--out data/pinyin_table.inc]
"""

import argparse
import bz2
import collections
import os
import re
import sys
import unicodedata

UNIHAN_DIR = "/usr/share/unicode"
LUNA_DICT = "/usr/share/rime-data/luna_pinyin.dict.yaml"

# Default readings where the most frequent reading in general text is the wrong one for the
# names of listed companies, funds and places.  Each is checked against the character's modern
# readings below, so a typo here fails the run.
NAME_DEFAULTS = {
    "长": "chang",  # 长城, 长江, 长安, 长春, 长虹 (zhang mostly in titles)
    "藏": "zang",   # 西藏 and the companies named after it (藏格)
    "都": "du",     # 成都, 京都, 都市 (dou is the adverb)
    "拓": "tuo",    # 拓普, 拓维, 拓斯达
    "地": "di",     # 地产, 地铁 (de is the particle)
    "佛": "fo",     # 佛山, 佛慈 (fu only in old words)
    "晟": "sheng",  # 广晟, 晟通 (the modern standard reading)
    "勒": "le",     # 岱勒, 开勒, 比音勒芬 (the word list reads le 96 %; lei in its words 勒紧, 勒住)
}

# Words of company names that the word list reads in another sense (乐 as music, 长 as to grow).
NAME_WORDS = {
    "乐歌": "le ge",
    "仙乐": "xian le",
    "飞乐": "fei le",
    "长高": "chang gao",
    "步长": "bu chang",
    "酒行": "jiu hang",
    "联行": "lian hang",
    "东阿": "dong e",          # 东阿阿胶 (the place)
    "阿胶": "e jiao",
    "劲仔": "jin zai",         # zai as in the dialect word for "boy"
    "片仔": "pian zai",        # 片仔癀
    "金埔": "jin pu",
    "血净": "xue jing",
    "瑞鹄": "rui hu",
    "比音勒芬": "bi yin le fen",  # le in transliterated names
    "必得": "bi de",
    # 厦 is sha (亚厦, 广厦, 大厦); xia only in 厦门 and the names shortened from it.
    "厦工": "xia gong",
    "厦钨": "xia wu",
    "华厦": "hua xia",         # 华厦眼科, of 厦门
    "六安": "lu an",           # the city
    "模具": "mu ju",           # listed with mo ju as well, at the same weight
}

# Readings that the word list gives in Taiwan use where mainland names read otherwise: the
# character, the list's reading, the mainland one, and the words that keep the list's reading.
# The list reads 厦 xia in every word (大厦, 五角大厦); on the mainland it is sha but in 厦门.
TAIWAN_READINGS = {
    "厦": ("xia", "sha", ("厦门", "厦大", "厦华", "噶厦")),
}

TONE_MAP = {}
for base, marked in {
    "a": "āáǎàa", "e": "ēéěèe", "i": "īíǐìi", "o": "ōóǒòo", "u": "ūúǔùu",
    "v": "ǖǘǚǜü", "m": "ḿm̀", "n": "ńňǹ",
}.items():
    for ch in marked:
        TONE_MAP[ch] = base
TONE_MAP["ê"] = "e"


def toneless(reading):
    """'lǜ' -> 'lv', 'zhōng' -> 'zhong'; combining marks are dropped."""
    out = []
    for ch in unicodedata.normalize("NFC", reading.strip().lower()):
        if ch in TONE_MAP:
            out.append(TONE_MAP[ch])
        elif unicodedata.combining(ch):
            continue
        elif "a" <= ch <= "z":
            out.append(ch)
        else:
            decomposed = unicodedata.normalize("NFD", ch)
            base = decomposed[0]
            if "a" <= base <= "z":
                out.append(base)
    return "".join(out)


def code_point(text):
    return chr(int(text[2:], 16))


def read_unihan(name):
    path = os.path.join(UNIHAN_DIR, name)
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            cp, field, value = line.rstrip("\n").split("\t", 2)
            yield code_point(cp), field, value


def load_readings():
    """(default reading per character, modern readings per character)."""
    default = {}
    modern = collections.defaultdict(set)
    historic = collections.defaultdict(set)
    for ch, field, value in read_unihan("Unihan_Readings.txt.bz2"):
        if field == "kMandarin":
            first = value.split()[0]
            default[ch] = toneless(first)
            for v in value.split():
                modern[ch].add(toneless(v))
        elif field in ("kXHC1983", "kTGHZ2013"):
            for item in value.split():
                for r in item.split(":", 1)[1].split(","):
                    modern[ch].add(toneless(r))
        elif field == "kHanyuPinlu":
            for item in value.split():
                modern[ch].add(toneless(item.split("(")[0]))
        elif field == "kHanyuPinyin":
            for item in value.split():
                for r in item.split(":", 1)[1].split(","):
                    historic[ch].add(toneless(r))
    # Characters known only to the historic dictionary keep those readings as their modern set.
    for ch, rs in historic.items():
        if ch not in modern:
            modern[ch] = set(rs)
    for ch in list(modern):
        modern[ch].discard("")
    return default, modern


def load_simplified():
    simp = {}
    for ch, field, value in read_unihan("Unihan_Variants.txt.bz2"):
        if field != "kSimplifiedVariant":
            continue
        targets = [code_point(v.split("<")[0]) for v in value.split()]
        # A traditional form that is also its own simplified form (乾 in 乾坤) stays itself.
        simp[ch] = ch if ch in targets else targets[0]
    return simp


def load_luna():
    """Yields (text, [syllables], weight or None) of the dictionary body."""
    in_body = False
    with open(LUNA_DICT, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not in_body:
                if line == "...":
                    in_body = True
                continue
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) < 2:
                continue
            weight = parts[2] if len(parts) > 2 else None
            yield parts[0], parts[1].split(), weight


def is_han(ch):
    return unicodedata.name(ch, "").startswith("CJK UNIFIED IDEOGRAPH") or \
        unicodedata.name(ch, "").startswith("CJK COMPATIBILITY IDEOGRAPH")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  "pinyin_table.inc"))
    args = ap.parse_args()

    default, modern = load_readings()
    simp = load_simplified()

    for ch, reading in NAME_DEFAULTS.items():
        if reading is None or len(ch) != 1:
            continue
        if reading not in modern.get(ch, ()):
            sys.exit(f"NAME_DEFAULTS: {reading} is no reading of {ch}")
        default[ch] = reading

    polyphonic = {ch for ch, rs in modern.items() if len(rs) >= 2 and ch in default}

    # Words, converted to simplified characters; readings tallied per converted word.
    tallies = collections.defaultdict(collections.Counter)
    for text, syllables, weight in load_luna():
        if len(text) < 2 or len(text) != len(syllables):
            continue
        if not all(is_han(c) for c in text):
            continue
        word = "".join(simp.get(c, c) for c in text)
        sy = [s.replace("ü", "v") for s in syllables]
        if not all(re.fullmatch(r"[a-z]+", s) for s in sy):
            continue
        if not any(c in polyphonic for c in word):
            continue
        for k, c in enumerate(word):
            if c in TAIWAN_READINGS:
                listed, mainland, keep = TAIWAN_READINGS[c]
                if sy[k] == listed and not any(w in word for w in keep):
                    sy[k] = mainland
        ok = True
        for c, s in zip(word, sy):
            if c in modern and s not in modern[c]:
                ok = False
                break
        if not ok:
            continue
        w = 1.0
        if weight:
            try:
                w = float(weight.rstrip("%")) + 1.0
            except ValueError:
                w = 1.0
        tallies[word][" ".join(sy)] += w

    words = {}
    for word, counter in tallies.items():
        words[word] = counter.most_common(1)[0][0]
    for word, reading in NAME_WORDS.items():
        for c, sy in zip(word, reading.split()):
            if sy not in modern.get(c, ()):
                sys.exit(f"NAME_WORDS: {sy} is no reading of {c} in {word}")
        words[word] = reading

    # Two-character windows around a polyphonic character, read from the longer words.
    windows = collections.defaultdict(collections.Counter)
    for word, reading in words.items():
        if len(word) < 3:
            continue
        sy = reading.split()
        for i in range(len(word) - 1):
            pair = word[i:i + 2]
            if not any(c in polyphonic for c in pair):
                continue
            windows[pair][" ".join(sy[i:i + 2])] += 1
    derived = 0
    derived_pairs = set()
    for pair, counter in windows.items():
        if pair in words:
            continue
        reading, count = counter.most_common(1)[0]
        total = sum(counter.values())
        if count < 2 or count * 10 < total * 9:
            continue
        plain = " ".join(default.get(c, "") for c in pair)
        if reading == plain:
            continue
        words[pair] = reading
        derived_pairs.add(pair)
        derived += 1

    kept = words

    by_reading = collections.defaultdict(list)
    for ch, reading in default.items():
        if reading:
            by_reading[reading].append(ch)

    lines = []
    for reading in sorted(by_reading):
        chars = "".join(sorted(by_reading[reading]))
        lines.append(f"C {reading} {chars}")
    for word in sorted(kept):
        kind = "P" if word in derived_pairs else "W"
        lines.append(f"{kind} {word} {kept[word]}")

    body = "\n".join(lines)
    if ")PINYIN\"" in body:
        sys.exit("delimiter clash")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("// Generated by data/gen_pinyin.py from Unihan (unicode-data) and the luna_pinyin\n")
        f.write("// word list (rime-data-luna-pinyin). Do not edit by hand: run the script.\n")
        f.write('R"PINYIN(\n')
        f.write(body)
        f.write('\n)PINYIN"\n')
    print(f"{len(default)} characters, {len(polyphonic)} polyphonic, {len(kept)} words "
          f"({derived} derived pairs) -> {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
