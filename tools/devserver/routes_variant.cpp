// POST dev/variant {"tagGuides": "reordered" | "default", "schema": "extra-category" | "default"}:
// which sample documents app/guide/tags and strategy/schema serve from now on. Keys left out keep
// their setting; the answer holds both settings.
#include "tools/devserver/dev_server.h"

namespace tavo::dev {

namespace {

// Changes the server's shared variant settings through one POST handler. setVariant edits a copy
// and stores it only after the keys sent have passed, so a bad "schema" also leaves a good
// "tagGuides" unapplied. variantsJson turns the flags back into the words a request uses, so an
// answer can be posted again as it is.
Json variantsJson(const DevVariants& v)
{
    Json data = Json::object();
    data["tagGuides"] = v.reorderedTagGuides ? "reordered" : "default";
    data["schema"] = v.extraSchemaCategory ? "extra-category" : "default";
    return data;
}

DevReply setVariant(DevServer& server, const DevRequest& req)
{
    // JSON that is no object, such as [1], is refused too, since the lookups below go by key.
    if (!req.bodyIsJson || !req.body.is_object())
        return DevReply::refuse(400, QStringLiteral("body must be an object"));
    // Starting from the current settings keeps the omitted ones: with "extra-category" already
    // set, {"tagGuides": "reordered"} ends with both flags true.
    DevVariants next = server.variants();
    if (req.body.contains("tagGuides")) {
        const QString v = req.field("tagGuides");
        if (v == QLatin1String("reordered"))
            next.reorderedTagGuides = true;
        else if (v == QLatin1String("default"))
            next.reorderedTagGuides = false;
        else
            return DevReply::refuse(400, QStringLiteral("unknown tagGuides variant"));
    }
    if (req.body.contains("schema")) {
        const QString v = req.field("schema");
        if (v == QLatin1String("extra-category"))
            next.extraSchemaCategory = true;
        else if (v == QLatin1String("default"))
            next.extraSchemaCategory = false;
        else
            return DevReply::refuse(400, QStringLiteral("unknown schema variant"));
    }
    server.variants() = next;
    server.log(QStringLiteral("variant: tag guides %1, schema %2")
                   .arg(next.reorderedTagGuides ? QStringLiteral("reordered") : QStringLiteral("default"),
                        next.extraSchemaCategory ? QStringLiteral("extra-category") : QStringLiteral("default")));
    return DevReply::ok(variantsJson(next));
}

} // namespace

void registerVariantRoutes(DevServer& server)
{
    server.addRoute("POST", QStringLiteral("dev/variant"), setVariant);
}

} // namespace tavo::dev
