/*
 * Turns fingerprint entries into compact JSON text and back, and chooses the fingerprint that
 * request signing uses. One remembered fingerprint is held for the whole process, and while it is
 * not empty it takes precedence over the list in UserData.
 */
#include "store/pinned_fingerprint.h"

#include "store/user_data.h"

namespace tavo {

namespace {
QString& remembered()
{
    static QString r;
    return r;
}
} // namespace

Json PinnedFingerprint::toMap() const
{
    Json m = Json::object();
    m["f"] = json::ss(fingerprint);
    m["s"] = json::ss(signature);
    m["l"] = signing;
    return m;
}

QString PinnedFingerprint::toJsonText() const
{
    return json::dump(toMap());
}

// A missing field is accepted and keeps the struct's default, so "{}" gives empty texts with
// signing true. Unknown fields are ignored, but one known field of the wrong type rejects the
// whole entry.
std::optional<PinnedFingerprint> parsePinnedFingerprint(const QString& text)
{
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    PinnedFingerprint fp;
    const Json& o = *parsed;
    auto field = [&o](const char* key) -> const Json* {
        auto it = o.find(key);
        return it == o.end() ? nullptr : &*it;
    };
    if (const Json* f = field("f")) {
        if (!f->is_string())
            return std::nullopt;
        fp.fingerprint = json::qs(f->get<std::string>());
    }
    if (const Json* s = field("s")) {
        if (!s->is_string())
            return std::nullopt;
        fp.signature = json::qs(s->get<std::string>());
    }
    if (const Json* l = field("l")) {
        if (!l->is_boolean())
            return std::nullopt;
        fp.signing = l->get<bool>();
    }
    return fp;
}

QString normalizeFingerprint(const QString& fingerprint)
{
    // White space is trimmed from the ends only, so " ab:cd " becomes "ABCD" while "ab cd" keeps
    // its inner space.
    return fingerprint.toUpper().remove(QLatin1Char(':')).trimmed();
}

QString storedFingerprintList(const QList<PinnedFingerprint>& list)
{
    QStringList texts;
    for (const auto& e : list)
        texts << e.toJsonText();
    return texts.join(QLatin1Char('|'));
}

QString signingFingerprint()
{
    if (!remembered().isEmpty())
        return remembered();
    const auto& list = UserData::trustedFingerprints;
    for (const auto& e : list) {
        if (e.signing)
            return e.fingerprint;
    }
    return list.isEmpty() ? QString() : list.first().fingerprint;
}

void rememberSigningFingerprint(const QString& fingerprint)
{
    // An empty text clears the choice, since signingFingerprint() then falls back to the list.
    remembered() = fingerprint;
}

QString rememberedSigningFingerprint()
{
    return remembered();
}

} // namespace tavo
