/*
 * Checks how Chinese text is turned into pinyin, both as full syllables and as initials. Two
 * tables feed names and mixed text to Pinyin::convert and compare both results, while a third test
 * looks at the list of syllables and at the reading of a single character. The last test runs two
 * columns of a sample listing through the same conversion and looks for Chinese characters left in
 * the output. The readings come from the Pinyin tables, so a change to that data can break rows
 * here without any change to code.
 */
#include "platform/pinyin.h"
#include "support/test_env.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QtTest>

using namespace tavo;

class TestPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realNames_data();
    void realNames();
    void passThrough_data();
    void passThrough();
    void syllablesPerCharacter();
    void wholeListing();
};

void TestPinyin::realNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("initials");
    // Listed names whose polyphonic characters need the word in context.
    const struct {
        const char* name;
        // Syllables run together without spaces or tone marks: ping, an, yin, hang give
        // "pinganyinhang".
        const char* full;
        // The first letter of each syllable, so "zh", "ch" and "sh" give one letter: zhong guo yin
        // hang is "zgyh".
        const char* initials;
    } rows[] = {
        {"平安银行", "pinganyinhang", "payh"},
        {"中国银行", "zhongguoyinhang", "zgyh"},
        {"兴业银行", "xingyeyinhang", "xyyh"},
        {"招商银行", "zhaoshangyinhang", "zsyh"},
        {"重庆银行", "chongqingyinhang", "cqyh"},
        {"重庆啤酒", "chongqingpijiu", "cqpj"},
        {"重庆燃气", "chongqingranqi", "cqrq"},
        {"中联重科", "zhonglianzhongke", "zlzk"},
        {"三一重工", "sanyizhonggong", "syzg"},
        {"海陆重工", "hailuzhonggong", "hlzg"},
        {"拓山重工", "tuoshanzhonggong", "tszg"},
        {"中国重汽", "zhongguozhongqi", "zgzq"},
        {"长安汽车", "changanqiche", "caqc"},
        {"长江电力", "changjiangdianli", "cjdl"},
        {"长城汽车", "changchengqiche", "ccqc"},
        {"长春高新", "changchungaoxin", "ccgx"},
        {"中国长城", "zhongguochangcheng", "zgcc"},
        {"岳阳兴长", "yueyangxingchang", "yyxc"},
        {"朝阳科技", "chaoyangkeji", "cykj"},
        {"西藏旅游", "xizanglvyou", "xzly"},
        {"厦门银行", "xiamenyinhang", "xmyh"},
        {"成都银行", "chengduyinhang", "cdyh"},
        {"会稽山", "kuaijishan", "kjs"},
        {"东阿阿胶", "dongeejiao", "deej"},
        {"劲仔食品", "jinzaishipin", "jzsp"},
        {"片仔癀", "pianzaihuang", "pzh"},
        {"金埔园林", "jinpuyuanlin", "jpyl"},
        {"血净", "xuejing", "xj"},
        {"瑞鹄模具", "ruihumuju", "rhmj"},
        {"亚厦股份", "yashagufen", "ysgf"},
        {"夏厦精密", "xiashajingmi", "xsjm"},
        {"广厦环能", "guangshahuanneng", "gshn"},
        {"厦工股份", "xiagonggufen", "xggf"},
        {"厦钨新能", "xiawuxinneng", "xwxn"},
        {"华厦眼科", "huaxiayanke", "hxyk"},
        {"厦门国贸", "xiamenguomao", "xmgm"},
        {"岱勒新材", "dailexincai", "dlxc"},
        {"开勒股份", "kailegufen", "klgf"},
        {"六安", "luan", "la"},
        {"比音勒芬", "biyinlefen", "bylf"},
        {"必得科技", "bidekeji", "bdkj"},
        {"乐普医疗", "lepuyiliao", "lpyl"},
        {"一汽解放", "yiqijiefang", "yqjf"},
        {"沪农商行", "hunongshanghang", "hnsh"},
        {"张家港行", "zhangjiaganghang", "zjgh"},
        {"佛山照明", "foshanzhaoming", "fszm"},
        {"哈空调", "hakongtiao", "hkt"},
        {"广晟有色", "guangshengyouse", "gsys"},
        {"蓝色光标", "lanseguangbiao", "lsgb"},
        {"承德露露", "chengdelulu", "cdll"},
        {"行动教育", "xingdongjiaoyu", "xdjy"},
        {"省广集团", "shengguangjituan", "sgjt"},
        {"贵州茅台", "guizhoumaotai", "gzmt"},
        {"银行", "yinhang", "yh"},
        {"行业", "hangye", "hy"},
        {"朝阳", "chaoyang", "cy"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << QString::fromUtf8(r.name) << QString::fromUtf8(r.full)
                              << QString::fromUtf8(r.initials);
}

void TestPinyin::realNames()
{
    QFETCH(QString, name);
    QFETCH(QString, full);
    QFETCH(QString, initials);
    const Pinyin::Text t = Pinyin::convert(name);
    QCOMPARE(t.full, full);
    QCOMPARE(t.initials, initials);
}

void TestPinyin::passThrough_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("initials");
    // Latin letters are copied as they are, case included: the capital A stays among lower-case
    // syllables, so a search that ignores case has to fold it itself.
    QTest::newRow("letter suffix") << QStringLiteral("万科A") << QStringLiteral("wankeA") << QStringLiteral("wkA");
    QTest::newRow("digits") << QStringLiteral("科创50") << QStringLiteral("kechuang50") << QStringLiteral("kc50");
    // The mark is copied whole into the initials too, not cut to one letter, and 长 after it still
    // gets its reading.
    QTest::newRow("risk mark") << QStringLiteral("*ST长药") << QStringLiteral("*STchangyao") << QStringLiteral("*STcy");
    QTest::newRow("u-umlaut as v") << QStringLiteral("绿色") << QStringLiteral("lvse") << QStringLiteral("ls");
    QTest::newRow("empty") << QString() << QString() << QString();
    // Characters without a reading go into both results unchanged, so nothing of the input is
    // lost.
    QTest::newRow("no reading") << QStringLiteral("、%_") << QStringLiteral("、%_") << QStringLiteral("、%_");
    // A character outside the BMP with a reading, and a lone surrogate that must not break.
    QTest::newRow("supplementary") << QString::fromUcs4(U"\U00020000") << QStringLiteral("he") << QStringLiteral("h");
    // 0xD800 is the first half of a pair with no second half behind it. It has to be copied
    // through without swallowing or reading past the end of the text.
    QTest::newRow("lone surrogate") << (QStringLiteral("中") + QChar(0xD800)) << (QStringLiteral("zhong") + QChar(0xD800))
                                    << (QStringLiteral("z") + QChar(0xD800));
}

void TestPinyin::passThrough()
{
    QFETCH(QString, text);
    QFETCH(QString, full);
    QFETCH(QString, initials);
    const Pinyin::Text t = Pinyin::convert(text);
    QCOMPARE(t.full, full);
    QCOMPARE(t.initials, initials);
}

void TestPinyin::syllablesPerCharacter()
{
    // One entry for each character here, with the letter A as an entry of its own. 重 is "chong"
    // because the whole text is looked at.
    QCOMPARE(Pinyin::syllables(QStringLiteral("重庆A股")),
             (QStringList{QStringLiteral("chong"), QStringLiteral("qing"), QStringLiteral("A"), QStringLiteral("gu")}));
    // The single-character default differs from the reading in context.
    QCOMPARE(Pinyin::reading(U'行'), QStringLiteral("xing"));
    QCOMPARE(Pinyin::reading(U'长'), QStringLiteral("chang"));
    // A character without a reading gives an empty string here, whereas convert keeps the
    // character itself.
    QCOMPARE(Pinyin::reading(U'a'), QString());
}

// Every Chinese character of the real listing has a reading (nothing Chinese is left over).
void TestPinyin::wholeListing()
{
    // Lower bounds on the data, so tables that loaded empty or cut short fail here first and not
    // as puzzling wrong readings.
    QVERIFY(Pinyin::characterCount() > 20000);
    QVERIFY(Pinyin::wordCount() > 5000);
    QFile f(test::sampleListingPath());
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    QTextStream in(&f);
    // The first line is skipped and not counted as a row.
    in.readLine();
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    int rows = 0;
    while (!in.atEnd()) {
        // A plain split at commas: a quoted field with a comma inside would shift the columns
        // after it.
        const QStringList cols = in.readLine().split(QLatin1Char(','));
        // Columns 2 and 4 are read below, so a row needs at least five; shorter ones are passed
        // over.
        if (cols.size() < 5)
            continue;
        ++rows;
        for (const QString& text : {cols[2], cols[4]}) {
            const Pinyin::Text t = Pinyin::convert(text);
            QVERIFY2(!t.full.contains(han), qPrintable(text + QStringLiteral(" -> ") + t.full));
            QVERIFY2(!t.initials.contains(han), qPrintable(text));
        }
    }
    // Without this count an empty or wrongly split file would pass, as the loop would have checked
    // nothing.
    QVERIFY(rows > 5000);
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
