#pragma once
// The floor of a list's keyword search: each row's code and name lower-cased and its pinyin taken
// once, then a plain `contains` of the lower-cased keyword on each.
#include "text/name_pinyin.h"

#include <QString>
#include <vector>

namespace tavo::bench {

struct PlainKeywordRow {
    QString code, name, pinyin, initials;
};

inline PlainKeywordRow plainKeywordRow(const QString& code, const QString& name)
{
    const NamePinyin p = pinyinOfName(name);
    return {code.toLower(), name.toLower(), p.full, p.initials};
}

inline bool plainKeywordMatch(const PlainKeywordRow& r, const QString& lower)
{
    return r.code.contains(lower) || r.name.contains(lower) || r.initials.contains(lower) || r.pinyin.contains(lower);
}

} // namespace tavo::bench
