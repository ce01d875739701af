// The keyword test of list rows and the pinyin cache behind it.
#include "text/language_controller.h"
#include "text/list_keyword.h"
#include "text/name_pinyin.h"
#include "test_env.h"

#include <QtTest>

using namespace tavo;

// The pinyin converter, its cache and the script preference are shared by the whole process, so
// init() and cleanup() run around each test to keep one test's settings out of the next.
class TstListKeyword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void matches_data();
    void matches();
    void traditionalNameMatches();
    void pinyinMayContain_data();
    void pinyinMayContain();
    void pinyinOfNameLowerCase();
    void failedConversionsAreCached();
    void cacheEmptiesAtCapacity();

private:
    // Held by pointer so that each test gets a fresh environment and cleanup() can destroy it
    // before the next one is built.
    std::unique_ptr<test::TestEnv> m_env;
};

void TstListKeyword::init()
{
    m_env = std::make_unique<test::TestEnv>();
    // An empty function selects the built-in conversion, which the pinyin rows need. Setting a
    // converter must also leave the cache empty, or the call and size counts below would not start
    // from zero.
    NamePinyinCache::setConverterForTests({});
}

void TstListKeyword::cleanup()
{
    // Some tests set a converter that captures a local counter by reference. That counter is gone
    // once the test returns, so the converter must be replaced before anything converts again.
    NamePinyinCache::setConverterForTests({});
    // Done here and not at the end of traditionalNameMatches(), because a failed QVERIFY returns
    // early and would leave the Traditional preference set.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    m_env.reset();
}

void TstListKeyword::matches_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("blanks match all") << "   " << "000001" << "平安银行" << true;
    QTest::newRow("an apostrophe matches all") << "'" << "000001" << "平安银行" << true;
    // Neither the code nor the name holds these characters, so the match can only come from the
    // keyword counting as blank.
    QTest::newRow("typographic apostrophe and U+2006") << QString::fromUtf8("’\u2006") << "1" << "x" << true;
    QTest::newRow("code part") << "60" << "600519" << "贵州茅台" << true;
    QTest::newRow("code part elsewhere") << "60" << "300760" << "迈瑞医疗" << true;
    QTest::newRow("code part missing") << "60" << "000001" << "平安银行" << false;
    QTest::newRow("code letters any case") << "sh" << "SH600000" << "浦发银行" << true;
    QTest::newRow("name part") << "茅台" << "600519" << "贵州茅台" << true;
    QTest::newRow("latin name any case") << "etf" << "510300" << "沪深300ETF" << true;
    QTest::newRow("upper-case keyword, mixed-case name") << "TcL" << "000100" << "TCL科技" << true;
    // "zb" is the last pair of letters in "XYZB"; a search that stops one position early would
    // miss it.
    QTest::newRow("letters at the very end of a name") << "zb" << "600000" << "XYZB" << true;
    // U+212A lies outside ASCII but folds to "k", so a comparison that folds only ASCII letters
    // would fail this row.
    QTest::newRow("Kelvin sign folds to k") << "k" << "1" << QString(QChar(0x212A)) << true;
    QTest::newRow("fullwidth letters are not ASCII") << "st" << "1" << QString::fromUtf8("ＳＴ中") << false;
    QTest::newRow("initials") << "GZMT" << "600519" << "贵州茅台" << true;
    QTest::newRow("initials inside") << "yh" << "000001" << "平安银行" << true;
    QTest::newRow("full pinyin with a blank") << "gui zhou" << "600519" << "贵州茅台" << true;
    // The apostrophe is dropped inside a keyword too: "gz'mt" is compared as "gzmt", the initials
    // of the name.
    QTest::newRow("composing pinyin") << "gz'mt" << "600519" << "贵州茅台" << true;
    // 行 is also read "xing"; the word 银行 decides for "hang".
    QTest::newRow("polyphonic word reading") << "yinhang" << "601398" << "工商银行" << true;
    QTest::newRow("no match") << "xyz" << "600519" << "贵州茅台" << false;
    // Without its blank the keyword would be "6005", which 600519 contains. Blanks are dropped for
    // the pinyin only; the code is searched for the keyword as typed.
    QTest::newRow("blank inside code does not match") << "60 05" << "600519" << "x" << false;
}

void TstListKeyword::matches()
{
    QFETCH(QString, keyword);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    // The free function and a ListKeyword built once for many rows must give the same answer.
    QCOMPARE(matchesListKeyword(keyword, code, name), expected);
    QCOMPARE(ListKeyword(keyword).matches(code, name), expected);
}

void TstListKeyword::pinyinMayContain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("letters") << "yinhang" << true;
    QTest::newRow("digits and marks") << "300*" << true;
    QTest::newRow("a character with a reading") << "银" << false;
    // One character that the conversion replaces rules out the whole text, whatever stands beside
    // it.
    QTest::newRow("letters and a character with a reading") << "yh银" << false;
    QTest::newRow("a character without a reading passes through") << QString::fromUtf8("·") << true;
    QTest::newRow("full-width letters pass through") << QString::fromUtf8("ＳＴ") << true;
}

// A keyword the conversion always replaces is never looked for in the pinyin; one that can stand
// in it is.
void TstListKeyword::pinyinMayContain()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // The qualifier is needed: inside the class the plain name finds this test method, which takes
    // no arguments.
    QCOMPARE(tavo::pinyinMayContain(text), expected);
    NamePinyinCache::setConverterForTests([](const QString& name) { return PinyinConversion{name, name}; });
    QVERIFY(tavo::pinyinMayContain(text)); // a test's conversion may keep anything
}

void TstListKeyword::traditionalNameMatches()
{
    QVERIFY(!matchesListKeyword(QStringLiteral("銀行"), QStringLiteral("000001"), QStringLiteral("平安银行")));
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    QVERIFY(matchesListKeyword(QStringLiteral("銀行"), QStringLiteral("000001"), QStringLiteral("平安银行")));
    // The simplified name still matches as typed.
    QVERIFY(matchesListKeyword(QStringLiteral("银行"), QStringLiteral("000001"), QStringLiteral("平安银行")));
}

void TstListKeyword::pinyinOfNameLowerCase()
{
    const NamePinyin p = pinyinOfName(QStringLiteral("ST 银行"));
    // Letters are lowered and the blank is dropped: "st" + "yin" + "hang". The initials keep a
    // Latin run whole, giving "st" + "y" + "h".
    QCOMPARE(p.full, QStringLiteral("styinhang"));
    QCOMPARE(p.initials, QStringLiteral("styh"));
}

void TstListKeyword::failedConversionsAreCached()
{
    int calls = 0;
    NamePinyinCache::setConverterForTests([&calls](const QString& name) {
        ++calls;
        PinyinConversion c;
        if (name == QLatin1String("initials fail"))
            c.full = QStringLiteral("full");
        else if (name == QLatin1String("full fails"))
            c.initials = QStringLiteral("ff");
        return c;
    });
    // The two failures differ. Without initials the whole result is empty and the full pinyin is
    // discarded; without full pinyin the initials are kept.
    QCOMPARE(pinyinOfName(QStringLiteral("initials fail")), (NamePinyin{QString(), QString()}));
    QCOMPARE(pinyinOfName(QStringLiteral("full fails")), (NamePinyin{QString(), QStringLiteral("ff")}));
    QCOMPARE(calls, 2);
    // Asked again on every keystroke: the failures are not converted again.
    pinyinOfName(QStringLiteral("initials fail"));
    pinyinOfName(QStringLiteral("full fails"));
    QCOMPARE(calls, 2);
    // "ff" stands in neither the code nor the name, so the cached initials make this match. "fu"
    // would match the discarded "full", so the next check shows that it is really gone.
    QVERIFY(matchesListKeyword(QStringLiteral("ff"), QStringLiteral("1"), QStringLiteral("full fails")));
    QVERIFY(!matchesListKeyword(QStringLiteral("fu"), QStringLiteral("1"), QStringLiteral("initials fail")));
}

void TstListKeyword::cacheEmptiesAtCapacity()
{
    int calls = 0;
    NamePinyinCache::setConverterForTests([&calls](const QString& name) {
        ++calls;
        return PinyinConversion{name, name.left(1)};
    });
    for (int i = 0; i < NamePinyinCache::kCapacity; ++i)
        pinyinOfName(QStringLiteral("n%1").arg(i));
    // The number is written out on purpose: a change of kCapacity has to be made here as well.
    QCOMPARE(NamePinyinCache::size(), 12000);
    QCOMPARE(calls, 12000);
    // A stored name is answered from the full cache without a conversion and without emptying it.
    pinyinOfName(QStringLiteral("n5"));
    QCOMPARE(calls, 12000);
    // The 12001st distinct name empties the cache before it is stored.
    QCOMPARE(pinyinOfName(QStringLiteral("another")).full, QStringLiteral("another"));
    QCOMPARE(NamePinyinCache::size(), 1);
    pinyinOfName(QStringLiteral("n5"));
    // 12000 names, then "another", then "n5" again, which was lost when the cache was emptied.
    QCOMPARE(calls, 12002);
}

// Runs on a QCoreApplication, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TstListKeyword)
#include "tst_list_keyword.moc"
