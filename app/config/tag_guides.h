#pragma once
// The server's tag guides (app/guide/tags): names, descriptions, colours and example stocks of the
// signal tags. Enabled guides become the server tables of SignalTags.
#include "base/json_fwd.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

struct TagGuideExample {
    QString code;
    QString name;
    QString date;

    static TagGuideExample fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const TagGuideExample&) const = default;
};

struct TagGuide {
    int tagId = 0;
    QString title;
    QString description;
    QString practiceDesc;
    std::optional<QString> colorHex;
    bool enabled = true;
    QList<TagGuideExample> examples;

    static TagGuide fromJson(const Json& map);
    // The cached form: "colorHex" only when present.
    Json toJson() const;
    bool operator==(const TagGuide&) const = default;
};

inline constexpr const char* kTagGuidesCacheKey = "sys_tag_guides_cache_v1";

// "#RRGGBB" / "RRGGBB" (opaque) or "AARRGGBB"; nothing for any other form.
std::optional<QRgb> parseTagColor(const QString& text);

// Every element must be an object; nothing when one is not (or when the value is no list).
std::optional<QList<TagGuide>> parseTagGuideList(const Json& list);
Json tagGuidesToJson(const QList<TagGuide>& guides);

// Replaces the server tables from the enabled guides; true when they changed. A list without any
// colour, or without any usable name, changes nothing.
bool applyTagGuides(const QList<TagGuide>& guides);

// Applies the cached list (start-up). Never throws.
void loadCachedTagGuides();
// Handles the data of a successful app/guide/tags answer: applies the guides, announces a change
// of the tables, caches a non-empty list. The guides received; empty when the answer is malformed.
QList<TagGuide> applyFetchedTagGuides(const Json& data);
// GET app/guide/tags (no repeat, no toast), then applyFetchedTagGuides; done receives the guides
// (empty on any failure). Never throws.
void refreshTagGuides(std::function<void(const QList<TagGuide>&)> done = {});

} // namespace tavo
