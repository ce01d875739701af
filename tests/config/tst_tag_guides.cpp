/*
 * Checks how a JSON list of tag guides becomes the names, descriptions and colours held by
 * SignalTags. The path runs from parseTagGuideList through applyTagGuides to the static tables;
 * applyFetchedTagGuides adds the preference cache and a revision step, and loadCachedTagGuides
 * goes back from the cache to the tables. Those tables and the attached preferences are
 * process-wide, so init() and cleanup() reset them around each test. Within a test the order of
 * calls matters, because applyTagGuides returns whether anything changed against what is already
 * in force.
 */
#include "config/app_config_store.h"
#include "base/json_reader.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "config/tag_guides.h"
#include "config/signal_tags.h"
#include "support/test_env.h"
#include "tools/devserver/config_documents.h"

#include <QtTest>

using namespace tavo;

namespace {
// Stops the run on bad JSON, since a typo in a test literal would otherwise look like the refusal
// of a malformed answer that some tests expect.
Json doc(const QString& text)
{
    auto v = json::parse(text);
    if (!v)
        qFatal("bad test JSON: %s", qPrintable(text));
    return *v;
}
} // namespace

class TstTagGuides : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void colourForms_data();
    void colourForms();
    void exampleCodes_data();
    void exampleCodes();
    void olderSingleExample();
    void applyUsesEnabledGuidesOnly();
    void nothingAppliedWithoutColourOrName_data();
    void nothingAppliedWithoutColourOrName();
    void changeDetection();
    void guideOrderIsTheTableOrder();
    void fetchedListAppliesAnnouncesAndCaches();
    void fetchedMalformedAnswerChangesNothing();
    void cacheRoundTrip();
    void signalTagColorSources();
    void devServerGuidesCoverEveryTag();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_prefs;
};

void TstTagGuides::init()
{
    // The environment comes first because the preferences file lives in its config directory.
    m_env = std::make_unique<test::TestEnv>();
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + "/preferences.json");
    m_prefs->load();
    // Only a raw pointer is handed over, so m_prefs has to outlive the attachment; cleanup()
    // detaches before it destroys the store.
    Preferences::attach(m_prefs.get());
    SignalTags::resetForTests();
}

void TstTagGuides::cleanup()
{
    // Reverse order of init(): static tables first, then the detach, then the store, and last the
    // environment whose directory the store was given.
    SignalTags::resetForTests();
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_env.reset();
}

void TstTagGuides::colourForms_data()
{
    QTest::addColumn<QString>("text");
    // 64 bits wide because an opaque colour such as 0xFFFF0000 does not fit a signed 32-bit int,
    // which also leaves -1 free to mean no colour.
    QTest::addColumn<qint64>("argb"); // -1: no colour

    QTest::newRow("#rrggbb opaque") << "#FF0000" << qint64(0xFFFF0000);
    // Six digits carry no alpha, so FF is put in front: 00bfa5 becomes 0xFF00BFA5. With eight
    // digits the first two are the alpha.
    QTest::newRow("rrggbb lower case") << " 00bfa5 " << qint64(0xFF00BFA5);
    QTest::newRow("#aarrggbb half transparent") << "#80112233" << qint64(0x80112233);
    QTest::newRow("three digits") << "#F00" << qint64(-1);
    QTest::newRow("bad digits") << "#GG0000" << qint64(-1);
    // Six characters long, like a valid rrggbb, so a length check alone would let it pass; the
    // same holds for "+12345" below. A number parser that accepts prefixes or signs is not enough
    // here.
    QTest::newRow("hex prefix is no digit") << "0x1234" << qint64(-1);
    QTest::newRow("signed") << "+12345" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    // Removing one # leaves "#123456", seven characters of which the first is no hex digit.
    QTest::newRow("only the first # goes") << "##123456" << qint64(-1);
}

void TstTagGuides::colourForms()
{
    QFETCH(QString, text);
    QFETCH(qint64, argb);
    const auto c = parseTagColor(text);
    // value_or(0) turns a missing colour into a failed comparison instead of a dereference of an
    // empty optional; no row expects 0.
    if (argb < 0)
        QVERIFY(!c);
    else
        QCOMPARE(qint64(c.value_or(0)), argb);
}

void TstTagGuides::exampleCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters then six digits") << "SH600519" << "600519";
    QTest::newRow("suffix form") << " 000001.SZ " << "000001";
    // With no run of six digits the code is reduced to the digits it has, here 12.
    QTest::newRow("two digits and a letter") << "12a" << "12";
    QTest::newRow("first run of six wins") << "1234567890" << "123456";
    QTest::newRow("number") << "600519" << "600519";
}

void TstTagGuides::exampleCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    // The template puts the code in quotes, so the "number" row is tested as text too. The name is
    // trimmed, and the absent date reads as an empty string.
    const TagGuide g = TagGuide::fromJson(doc(QStringLiteral(R"({"tagId":1,"examples":[{"code":"%1","name":" 茅台 "}]})").arg(code)));
    QCOMPARE(g.examples.size(), 1);
    QCOMPARE(g.examples[0].code, expected);
    QCOMPARE(g.examples[0].name, QStringLiteral("茅台"));
    QCOMPARE(g.examples[0].date, QString());
}

void TstTagGuides::olderSingleExample()
{
    // A fractional tagId is cut, not rounded: 2.7 gives 2.
    TagGuide g = TagGuide::fromJson(doc(R"({"tagId":2.7,"exampleCode":"SH600519","exampleDate":"2025-01-02"})"));
    QCOMPARE(g.tagId, 2);
    QCOMPARE(g.enabled, true);
    QVERIFY(!g.colorHex);
    // The older pair becomes one example without a name. Its code is expected with the letters
    // still on, SH600519, unlike the codes from an examples list, which are reduced to digits.
    QCOMPARE(g.examples, (QList<TagGuideExample>{{"SH600519", "", "2025-01-02"}}));
    // Both keys are needed; a proper list wins over them.
    QVERIFY(TagGuide::fromJson(doc(R"({"exampleCode":"600519"})")).examples.isEmpty());
    // An empty list is still a list, so the older keys are not consulted. The text "x" in the next
    // case is no list, and there the older pair is used.
    g = TagGuide::fromJson(doc(R"({"examples":[],"exampleCode":"1","exampleDate":"d"})"));
    QVERIFY(g.examples.isEmpty());
    g = TagGuide::fromJson(doc(R"({"examples":"x","exampleCode":"1","exampleDate":"d"})"));
    QCOMPARE(g.examples.size(), 1);
}

void TstTagGuides::applyUsesEnabledGuidesOnly()
{
    // Each guide tests one reason to be used or passed over: 1 is complete, 4 is disabled, 0 is no
    // tag bit, 8 has a blank title and a three-digit colour, and 256 has a null enabled, which
    // counts as enabled.
    const auto guides = parseTagGuideList(doc(R"([
        {"tagId":1,"title":" 缩量回踩 ","description":" 量能萎缩 ","colorHex":"#123456"},
        {"tagId":4,"title":"知长X","colorHex":"#654321","enabled":false},
        {"tagId":0,"title":"零","colorHex":"#111111"},
        {"tagId":8,"title":"  ","description":"","colorHex":"#F00"},
        {"tagId":256,"title":"新标签","colorHex":"80ABCDEF","enabled":null}
    ])"));
    // QVERIFY returns from the test on failure, so the dereferences below are reached only with a
    // parsed list.
    QVERIFY(guides);
    QVERIFY(applyTagGuides(*guides));
    QCOMPARE(*SignalTags::serverNames(), (SignalTagNameMap{{1, "缩量回踩"}, {256, "新标签"}}));
    QCOMPARE(*SignalTags::serverDescriptions(), (SignalTagNameMap{{1, "量能萎缩"}}));
    const SignalTagColorMap& colors = *SignalTags::serverColors();
    QCOMPARE(colors.value(1), QRgb(0xFF123456));
    QCOMPARE(colors.value(4), defaultSignalTagColors().value(4)); // disabled: built-in colour
    QCOMPARE(colors.value(8), defaultSignalTagColors().value(8)); // three digits: no colour
    QCOMPARE(colors.value(256), QRgb(0x80ABCDEF));
    QVERIFY(!colors.contains(0));
    // The server colours start as a copy of the built-in table: 1 overwrites an entry, 256 adds
    // one, and the other guides add none.
    QCOMPARE(colors.size(), defaultSignalTagColors().size() + 1);
}

void TstTagGuides::nothingAppliedWithoutColourOrName_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("empty") << "[]";
    // A colorHex of blanks counts as none, so this list has names but not a single colour.
    QTest::newRow("no colorHex at all") << R"([{"tagId":1,"title":"甲"},{"tagId":2,"title":"乙","colorHex":"  "}])";
    QTest::newRow("colour but no name") << R"([{"tagId":1,"colorHex":"#123456"}])";
    QTest::newRow("names only on disabled guides") << R"([{"tagId":1,"title":"甲","colorHex":"#123456","enabled":false}])";
}

void TstTagGuides::nothingAppliedWithoutColourOrName()
{
    QFETCH(QString, list);
    const auto guides = parseTagGuideList(doc(list));
    QVERIFY(guides);
    // A list needs at least one usable colour and one usable name. Otherwise the tables stay
    // unset, not empty, so the built-in ones remain in use.
    QVERIFY(!applyTagGuides(*guides));
    QVERIFY(!SignalTags::serverNames());
    QVERIFY(!SignalTags::serverColors());
}

// Each step is compared with what the step before it left in force, so the order of the calls is
// part of the test. The list b differs from a in one colour digit, and c differs from b only by a
// description.
void TstTagGuides::changeDetection()
{
    const auto a = *parseTagGuideList(doc(R"([{"tagId":1,"title":"甲","colorHex":"#123456"}])"));
    QVERIFY(applyTagGuides(a));
    QVERIFY(!applyTagGuides(a));
    const auto b = *parseTagGuideList(doc(R"([{"tagId":1,"title":"甲","colorHex":"#123457"}])"));
    QVERIFY(applyTagGuides(b));
    const auto c = *parseTagGuideList(doc(R"([{"tagId":1,"title":"甲","description":"说明","colorHex":"#123457"}])"));
    QVERIFY(applyTagGuides(c));
}

void TstTagGuides::guideOrderIsTheTableOrder()
{
    // The guides' order, not the bits' order; a repeated guide keeps its first place.
    const auto a = *parseTagGuideList(doc(R"([{"tagId":4096,"title":"洗盘","colorHex":"#123456"},{"tagId":1,"title":"缩量"},
                                              {"tagId":256,"title":"新高"},{"tagId":4096,"title":"洗盘二"}])"));
    // A single colour in the list is enough to apply all of it, including the guides that have
    // none.
    QVERIFY(applyTagGuides(a));
    // 4096 comes twice: the first guide fixes its place in front, the last one gives its name.
    QCOMPARE(activeSignalTagNames(), (QList<QPair<int, QString>>{{4096, "洗盘二"}, {1, "缩量"}, {256, "新高"}}));
    // Only the order changed: still a change.
    const auto b = *parseTagGuideList(doc(R"([{"tagId":1,"title":"缩量"},{"tagId":256,"title":"新高"},
                                              {"tagId":4096,"title":"洗盘二","colorHex":"#123456"}])"));
    QVERIFY(applyTagGuides(b));
    QCOMPARE(activeSignalTagNames(), (QList<QPair<int, QString>>{{1, "缩量"}, {256, "新高"}, {4096, "洗盘二"}}));
    QVERIFY(!applyTagGuides(b));
}

void TstTagGuides::fetchedListAppliesAnnouncesAndCaches()
{
    // The store is a singleton and init() does not reset it, so the revision is compared with its
    // starting value and not with a fixed number.
    const int revision = AppConfigStore::instance().revision().value();
    const Json answer = doc(R"([{"tagId":4096,"title":"洗盘","practiceDesc":"p","colorHex":"#00FF00","examples":[{"code":"SZ000001","name":"平安银行","date":"2025-03-04"}]},
                               {"tagId":2,"title":"低J"}])");
    QList<TagGuide> got = applyFetchedTagGuides(answer);
    QCOMPARE(got.size(), 2);
    // One step for the whole answer, not one per guide.
    QCOMPARE(AppConfigStore::instance().revision().value(), revision + 1);
    QCOMPARE(signalTagColor(4096).rgba(), QRgb(0xFF00FF00));
    // The cache holds the guides as parsed, not the answer as received: SZ000001 is stored as
    // 000001, absent texts become "", enabled is written out, and colorHex is left out where there
    // was none. The comparison is exact, so the order of the keys counts as well.
    const QString cached = readStringPreference(kTagGuidesCacheKey).value_or(QString());
    QCOMPARE(cached, QStringLiteral(
        R"([{"tagId":4096,"title":"洗盘","description":"","practiceDesc":"p","colorHex":"#00FF00","enabled":true,)"
        R"("examples":[{"code":"000001","name":"平安银行","date":"2025-03-04"}]},)"
        R"({"tagId":2,"title":"低J","description":"","practiceDesc":"","enabled":true,"examples":[]}])"));

    // The same answer again changes nothing and announces nothing.
    applyFetchedTagGuides(answer);
    QCOMPARE(AppConfigStore::instance().revision().value(), revision + 1);

    // Guides without colours change no table but are still cached.
    applyFetchedTagGuides(doc(R"([{"tagId":1,"title":"新"}])"));
    QCOMPARE(AppConfigStore::instance().revision().value(), revision + 1);
    // The names in force are still those of the first answer, which has 4096 and 2 but no 1, so
    // the lookup gives an empty string.
    QCOMPARE(SignalTags::serverNames()->value(1), QString());
    QVERIFY(readStringPreference(kTagGuidesCacheKey)->contains(QStringLiteral("新")));

    // An empty list is not cached over the last good one.
    const QString before = *readStringPreference(kTagGuidesCacheKey);
    QVERIFY(applyFetchedTagGuides(Json::array()).isEmpty());
    QCOMPARE(*readStringPreference(kTagGuidesCacheKey), before);
}

void TstTagGuides::fetchedMalformedAnswerChangesNothing()
{
    // The first guide is good, but the 5 after it makes the whole list invalid; nothing is applied
    // in part and nothing is cached.
    QVERIFY(applyFetchedTagGuides(doc(R"([{"tagId":1,"title":"甲","colorHex":"#123456"}, 5])")).isEmpty());
    QVERIFY(applyFetchedTagGuides(doc(R"({"tagId":1})")).isEmpty());
    QVERIFY(!SignalTags::serverColors());
    QVERIFY(!readStringPreference(kTagGuidesCacheKey));
}

void TstTagGuides::cacheRoundTrip()
{
    const QList<TagGuide> guides = applyFetchedTagGuides(
        doc(R"([{"tagId":16,"title":"蓄势","colorHex":"#ABCDEF","examples":[{"code":"600519","name":"茅台"}]}])"));
    // Clearing the tables first means that the names found after loading can only have come from
    // the cache.
    SignalTags::resetForTests();
    loadCachedTagGuides();
    QCOMPARE(SignalTags::serverNames()->value(16), QStringLiteral("蓄势"));
    QCOMPARE(*parseTagGuideList(*json::parse(*readStringPreference(kTagGuidesCacheKey))), guides);

    // A cache that is not JSON, not a list or holds a non-object is ignored without harm.
    for (const char* bad : {"{oops", R"({"tagId":1})", R"([{"tagId":1,"title":"x","colorHex":"#000000"},3])"}) {
        // Reset on each pass, or a table left by an earlier text could be mistaken for one loaded
        // from this text. The third text starts with a complete guide, so it also shows that a bad
        // entry rejects the good one before it.
        SignalTags::resetForTests();
        m_prefs->setString(kTagGuidesCacheKey, QString::fromUtf8(bad));
        loadCachedTagGuides();
        QVERIFY(!SignalTags::serverNames());
    }
    // The key can also hold a value of another type; a boolean is treated like no cache.
    m_prefs->setBool(kTagGuidesCacheKey, true);
    loadCachedTagGuides();
    QVERIFY(!SignalTags::serverNames());
}

void TstTagGuides::signalTagColorSources()
{
    // Before any guide is applied, these are the colours in force without a server. They are
    // compared again below to show which of them one guide changes.
    QCOMPARE(signalTagColor(4096).rgba(), QRgb(0xFF00BFA5));
    QCOMPARE(signalTagColor(1).rgba(), QRgb(0xFF558B2F));
    QCOMPARE(signalTagColor(256).rgba(), QRgb(0xFF9E9E9E));
    QVERIFY(applyTagGuides(*parseTagGuideList(doc(R"([{"tagId":1,"title":"缩量","colorHex":"#010203"}])"))));
    QCOMPARE(signalTagColor(1).rgba(), QRgb(0xFF010203));
    QCOMPARE(signalTagColor(4096).rgba(), QRgb(0xFF00BFA5)); // copied from the built-in table
    QCOMPARE(signalTagColor(256).rgba(), QRgb(0xFF9E9E9E));
    QCOMPARE(signalTagName(1), QStringLiteral("缩量"));
    // The guides' names replace the built-in table as a whole.
    QCOMPARE(signalTagName(128), QStringLiteral("未知"));
}

void TstTagGuides::devServerGuidesCoverEveryTag()
{
    const auto guides = parseTagGuideList(dev::tagGuidesDocument());
    QVERIFY(guides);
    QCOMPARE(guides->size(), 11);
    QVERIFY(applyTagGuides(*guides));
    // The dev server's document has to agree with the built-in names and colours for each built-in
    // tag, so a change to one of those tables needs the same change in the document.
    for (const auto& [bit, name] : builtInSignalTagNames()) {
        QCOMPARE(SignalTags::serverNames()->value(bit), name);
        QVERIFY(!SignalTags::serverDescriptions()->value(bit).isEmpty());
        QCOMPARE(signalTagColor(bit).rgba(), defaultSignalTagColors().value(bit));
    }
    for (const TagGuide& g : *guides) {
        QVERIFY(!g.examples.isEmpty());
        QCOMPARE(g.examples[0].code.size(), 6);
    }
}

QTEST_GUILESS_MAIN(TstTagGuides)
#include "tst_tag_guides.moc"
