#include "platform/chinese_tables.h"
#include "support/test_env.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "text/phrase_replacer.h"

#include <QFile>
#include <QTextStream>
#include <QRandomGenerator>
#include <QtTest>

using namespace tavo;

class TstLocalization : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textWithoutCjkNeverBuildsTables();
    void toTraditional_data();
    void toTraditional();
    void tablesAreComplete();
    void corpusAsExpected();
    void namesTakeNoInterfacePhrase_data();
    void namesTakeNoInterfacePhrase();
    void noListedNameChangedByAnInterfacePhrase();
    void phraseReplacerMatchesPlainReplacement();
    void localePrefersTraditional_data();
    void localePrefersTraditional();
};

// Runs first: nothing before it in this process has converted a Chinese text.
void TstLocalization::textWithoutCjkNeverBuildsTables()
{
    QCOMPARE(toTraditionalChinese(QStringLiteral("ABC 123 kline")), QStringLiteral("ABC 123 kline"));
    QCOMPARE(toTraditionalChinese(QString()), QString());
    QCOMPARE(toTraditionalChinese(QStringLiteral("，。！")), QStringLiteral("，。！")); // CJK punctuation only
    QVERIFY(!ChineseTables::isBuilt());
    QCOMPARE(toTraditionalChinese(QStringLiteral("设置")), QStringLiteral("設定"));
    QVERIFY(ChineseTables::isBuilt());
}

void TstLocalization::toTraditional_data()
{
    QTest::addColumn<QString>("simplified");
    QTest::addColumn<QString>("traditional");

    // Longest phrase first: the whole phrase wins over the shorter one inside it.
    QTest::newRow("login") << "登录" << "登入";
    QTest::newRow("logout-before-login") << "退出登录" << "登出";
    QTest::newRow("login-in-sentence") << "请先登录账号" << "請先登入帳號";
    QTest::newRow("restore-defaults") << "恢复默认设置" << "恢復預設設定";
    QTest::newRow("every-occurrence") << "设置与设置" << "設定與設定";
    // Character overrides win over the Unihan pairs (and settle one-to-many characters).
    QTest::newRow("week-line") << "周线" << "週線";
    QTest::newRow("override-beats-unihan") << "净流入" << "淨流入";
    QTest::newRow("account-char") << "账单" << "帳單";
    QTest::newRow("identity-rows") << "券跌算" << "券跌算";
    QTest::newRow("after") << "稍后重试" << "稍後重試";
    QTest::newRow("inside-lists") << "组里的" << "組裡的";
    // Interface wording.
    QTest::newRow("push") << "推送设置" << "推播設定";
    QTest::newRow("support") << "四大平台全端支持" << "四大平臺全端支援";
    QTest::newRow("network") << "网络连接错误" << "網路連線錯誤";
    QTest::newRow("tags") << "信号标签" << "訊號標籤";
    QTest::newRow("copy") << "代码已复制" << "代號已複製";
    QTest::newRow("review-kept") << "全景复盘" << "全景復盤";
    QTest::newRow("stop-loss") << "止盈止损预警" << "停利停損預警";
    QTest::newRow("highlight-not-cursor") << "代表性高光标的" << "代表性高光標的";
    QTest::newRow("next-stock") << "下一只" << "下一檔";
    QTest::newRow("units") << "亿万" << "億萬";
    // Characters with several traditional forms: the word decides.
    QTest::newRow("hair-and-send") << "头发发送" << "頭髮發送";
    QTest::newRow("noodles-and-face") << "面条面对" << "麵條面對";
    QTest::newRow("measure-word-and-only") << "一只只有" << "一隻只有";
    QTest::newRow("kilometre") << "公里" << "公里";
    QTest::newRow("complex") << "复杂" << "複雜";
    QTest::newRow("long-march") << "长征" << "長征";
    QTest::newRow("empress") << "皇后" << "皇后";
    QTest::newRow("relaxed") << "轻松" << "輕鬆";
    QTest::newRow("register") << "注册" << "註冊";
    QTest::newRow("surroundings-not-week") << "周围" << "周圍";
    QTest::newRow("connect-not-connection") << "连接条件组" << "連接條件組";
    // Characters whose table pair lists the simplified form among its own variants.
    QTest::newRow("taiwan") << "台湾" << "臺灣";
    QTest::newRow("welcome-situation-difficulty") << "欢迎情况困难" << "歡迎情況困難";
    QTest::newRow("stock-names") << "中国宝安深粮控股丰原药业" << "中國寶安深糧控股豐原藥業";
    QTest::newRow("surname-zhou") << "周大生" << "周大生";
    // 周 is the week only in the week words.
    QTest::newRow("surname-zhou-given-name") << "周鸿祎" << "周鴻禕";
    QTest::newRow("mister-zhou") << "周先生" << "周先生";
    QTest::newRow("peripheral") << "外周" << "外周";
    QTest::newRow("weekend") << "周末" << "週末";
    QTest::newRow("every-week") << "以每周交易数据" << "以每週交易資料";
    QTest::newRow("week-bars") << "周K" << "週K";
    QTest::newRow("period") << "统计周期" << "統計週期";
    // Interface wording stays inside the phrases that need it.
    QTest::newRow("senior-high-school") << "高级中学" << "高級中學";
    QTest::newRow("diploma") << "毕业证书" << "畢業證書";
    QTest::newRow("audio-video") << "音视频" << "音視頻";
    QTest::newRow("source-code") << "源代码" << "源代碼";
    QTest::newRow("informatisation") << "信息化" << "信息化";
    QTest::newRow("advanced-settings") << "高级设置" << "進階設定";
    QTest::newRow("certificate-fingerprint") << "当前证书指纹" << "當前憑證指紋";
    QTest::newRow("copy-code") << "复制代码" << "複製代號";
    QTest::newRow("account-info") << "查看账户信息" << "查看帳戶資訊";
    QTest::newRow("sidebar") << "左侧导航栏" << "左側導覽列";
    // Words that read in another sense without their own row.
    QTest::newRow("cloud-after-you") << "所有云端数据" << "所有雲端資料";
    QTest::newRow("hua-fa-name") << "深华发A" << "深華發A";
    QTest::newRow("hua-fa-shares") << "华发股份" << "華發股份";
    // One form of the review word.
    QTest::newRow("review") << "历史复盘" << "歷史復盤";
    QTest::newRow("review-phrase") << "全景复盘" << "全景復盤";
    QTest::newRow("review-close") << "收盘复盘" << "收盤復盤";
    // Mixed scripts and what lies outside the map.
    QTest::newRow("ascii-around") << "K线 MACD 金叉" << "K線 MACD 金叉";
    QTest::newRow("already-traditional") << "繁體中文" << "繁體中文";
    QTest::newRow("supplementary-plane") << QString::fromUtf8("\xF0\xA0\x80\x80线") << QString::fromUtf8("\xF0\xA0\x80\x80線");
}

void TstLocalization::toTraditional()
{
    QFETCH(QString, simplified);
    QFETCH(QString, traditional);
    QCOMPARE(toTraditionalChinese(simplified), traditional);
}

void TstLocalization::tablesAreComplete()
{
    const ChineseTables& t = ChineseTables::get();
    // OpenCC's characters plus the overrides, and its words: full tables, not samples.
    QVERIFY2(t.mappedCount() > 2500, qPrintable(QString::number(t.mappedCount())));
    QVERIFY2(t.wordCount() > 40000, qPrintable(QString::number(t.wordCount())));
    QVERIFY(t.interfacePhrases().size() > 100);
    for (std::size_t i = 1; i < t.interfacePhrases().size(); ++i)
        QVERIFY(t.interfacePhrases()[i - 1].simplified.size() >= t.interfacePhrases()[i].simplified.size());
    // Common characters that need no override still convert.
    QCOMPARE(toTraditionalChinese(QStringLiteral("东丝严书")), QStringLiteral("東絲嚴書"));
}

// The app's texts (and the words above) convert as the committed expected output says; it is
// written by data/compare_opencc.py, which also measures the agreement with OpenCC.
void TstLocalization::corpusAsExpected()
{
    const QString dir = QString::fromLocal8Bit(qgetenv("TAVO_SOURCE_DIR")) + QStringLiteral("/tests/text/data/");
    QFile in(dir + QStringLiteral("app_texts.txt"));
    QFile expected(dir + QStringLiteral("app_texts_traditional.txt"));
    QVERIFY2(in.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly), qPrintable(dir));
    const QStringList texts = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList converted = QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(texts.size(), converted.size());
    QVERIFY(texts.size() > 150);
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(toTraditionalChinese(texts[i]), converted[i]);
}

void TstLocalization::namesTakeNoInterfacePhrase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("traditional");
    QTest::newRow("information") << "浪潮信息" << "浪潮信息";
    QTest::newRow("navigation") << "华测导航" << "華測導航";
    QTest::newRow("software") << "远光软件" << "遠光軟件";
    QTest::newRow("network") << "巨人网络" << "巨人網絡";
    QTest::newRow("data") << "科华数据" << "科華數據";
    QTest::newRow("word-decides") << "深华发A" << "深華發A";
    QTest::newRow("surname") << "周大生" << "周大生";
    QTest::newRow("industry") << "软件服务" << "軟件服務";
    QTest::newRow("board") << "数据中心" << "數據中心";
    QTest::newRow("strategy") << "信息反馈策略" << "信息反饋策略";
    QTest::newRow("latin") << "*ST云网" << "*ST雲網";
}

// Names take the words and characters only: whatever the interface says, a name stays a name.
void TstLocalization::namesTakeNoInterfacePhrase()
{
    QFETCH(QString, name);
    QFETCH(QString, traditional);
    QCOMPARE(toTraditionalChineseName(name), traditional);
    LanguageController& controller = LanguageController::instance();
    controller.applyTextOverrides({{QStringLiteral("信息"), QStringLiteral("资讯")}});
    controller.setScriptPreference(ScriptPreference::Simplified);
    QCOMPARE(localizeName(name), name);
    controller.setScriptPreference(ScriptPreference::Traditional);
    QCOMPARE(localizeName(name), traditional);
    controller.setScriptPreference(ScriptPreference::System);
    controller.applyTextOverrides({});
}

// Over the whole listing (names and industries): a name never shows an interface phrase's
// wording where its own characters read otherwise (信息 -> 訊息, 软件 -> 軟體, 数据 -> 資料).
void TstLocalization::noListedNameChangedByAnInterfacePhrase()
{
    QFile f(test::sampleListingPath());
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    QTextStream in(&f);
    in.readLine();
    QStringList names;
    while (!in.atEnd()) {
        const QStringList c = in.readLine().split(QLatin1Char(','));
        if (c.size() >= 5)
            names << c[2] << c[4];
    }
    names.removeDuplicates();
    QVERIFY(names.size() > 5400);
    const ChineseTables& tables = ChineseTables::get();
    // A name is changed by a phrase when the phrase's wording, where the words and characters
    // read otherwise (信息 -> 訊息, not 复合 -> 複合), stands where the phrase stood.
    auto changedByAPhrase = [&](const QString& name, const QString& shown) {
        for (const ChineseTables::Phrase& p : tables.interfacePhrases()) {
            if (p.traditional == toTraditionalChineseName(p.simplified))
                continue;
            for (qsizetype at = name.indexOf(p.simplified); at >= 0; at = name.indexOf(p.simplified, at + 1)) {
                if (QStringView(shown).mid(at, p.traditional.size()) == p.traditional)
                    return true;
            }
        }
        return false;
    };
    QStringList changed;
    int throughInterfaceWording = 0;
    for (const QString& name : std::as_const(names)) {
        if (changedByAPhrase(name, toTraditionalChineseName(name)))
            changed << name;
        throughInterfaceWording += changedByAPhrase(name, toTraditionalChinese(name));
    }
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char(' '))));
    // The check itself sees the names that the interface conversion would change.
    QVERIFY2(throughInterfaceWording > 30, qPrintable(QString::number(throughInterfaceWording)));
}

// The first-unit index must not change the result of applying every pair in order.
void TstLocalization::phraseReplacerMatchesPlainReplacement()
{
    const QString alphabet = QStringLiteral("甲乙丙丁戊");
    QRandomGenerator rng(20251215);
    auto randomText = [&](int maxLen) {
        QString s;
        const int len = 1 + int(rng.bounded(maxLen));
        for (int i = 0; i < len; ++i)
            s += alphabet[int(rng.bounded(alphabet.size()))];
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        QList<PhraseReplacer::Pair> pairs;
        const int count = 1 + int(rng.bounded(8));
        for (int i = 0; i < count; ++i)
            pairs.push_back({randomText(3), randomText(3)});
        std::stable_sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        const PhraseReplacer replacer(pairs);
        for (int t = 0; t < 20; ++t) {
            const QString text = randomText(12);
            QString expected = text;
            for (const auto& [from, to] : pairs)
                expected.replace(from, to);
            QCOMPARE(replacer.apply(text), expected);
        }
    }
    // A replacement can bring in the first unit of a later phrase.
    const PhraseReplacer chain({{QStringLiteral("甲乙"), QStringLiteral("丙丁")}, {QStringLiteral("丙"), QStringLiteral("戊")}});
    QCOMPARE(chain.apply(QStringLiteral("甲乙")), QStringLiteral("戊丁"));
}

void TstLocalization::localePrefersTraditional_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("traditional");

    QTest::newRow("zh_TW") << "zh_TW" << true;
    QTest::newRow("zh_HK") << "zh_HK" << true;
    QTest::newRow("zh_MO") << "zh_MO" << true;
    QTest::newRow("zh-Hant") << "zh-Hant" << true;
    QTest::newRow("zh-Hant-CN") << "zh-Hant-CN" << true;
    QTest::newRow("zh_Hant_TW") << "zh_Hant_TW" << true;
    QTest::newRow("posix-name") << "zh_TW.UTF-8" << true;
    QTest::newRow("posix-modifier") << "zh_HK.big5hkscs@stroke" << true;
    QTest::newRow("lower-region") << "zh-tw" << true;
    QTest::newRow("upper-language") << "ZH_HK" << true;
    QTest::newRow("glibc-mandarin") << "cmn_TW.UTF-8" << true;
    QTest::newRow("zh_CN") << "zh_CN" << false;
    QTest::newRow("zh-Hans-CN") << "zh-Hans-CN" << false;
    QTest::newRow("zh_SG") << "zh_SG" << false;
    QTest::newRow("bare-zh") << "zh" << false;
    QTest::newRow("en_TW") << "en_TW" << false;
    QTest::newRow("en-US") << "en-US" << false;
    QTest::newRow("hebrew-legacy") << "iw_IL" << false;
    QTest::newRow("posix-C") << "C" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("garbage") << "-_." << false;
}

void TstLocalization::localePrefersTraditional()
{
    QFETCH(QString, locale);
    QFETCH(bool, traditional);
    QCOMPARE(localePrefersTraditionalChinese(locale), traditional);
}

QTEST_MAIN(TstLocalization)
#include "tst_localization.moc"
