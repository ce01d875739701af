// Names from the server as they are shown: on one line, and isolated in writing direction when
// they could reorder what stands around them.
#include "text/language_controller.h"
#include "text/localization.h"
#include "text/shown_name.h"

#include <QTextLayout>
#include <QtTest>

using namespace tavo;

namespace {

const QString kFsi(QChar(0x2068));
const QString kPdi(QChar(0x2069));
const QString kRlo(QChar(0x202E));
const QString kRli(QChar(0x2067));

// Whether the text after a name is drawn in its own order to the right of the whole name, as the
// text after a left-to-right name is: each character's middle further right than the one before
// and than every character of the name.
bool suffixFollowsName(const QString& name, const QString& suffix)
{
    const QString text = name + suffix;
    QTextLayout layout(text);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    auto middle = [&](int i) {
        int at = i;
        const qreal leading = line.cursorToX(&at, QTextLine::Leading);
        at = i;
        const qreal trailing = line.cursorToX(&at, QTextLine::Trailing);
        return (leading + trailing) / 2;
    };
    qreal right = 0;
    for (int i = 0; i < name.size(); ++i)
        if (name[i].category() != QChar::Other_Format)
            right = std::max(right, middle(i));
    for (int i = int(name.size()); i < text.size(); ++i) {
        const qreal x = middle(i);
        if (x <= right)
            return false;
        right = x;
    }
    return true;
}

} // namespace

class TstShownName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forms_data();
    void forms();
    void overrideStaysInsideTheName();
    void localizedNamesTakeTheForm();
};

void TstShownName::forms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain Chinese and Latin") << QStringLiteral("贵州茅台 MA5") << QStringLiteral("贵州茅台 MA5");
    QTest::newRow("line breaks and a tab") << QStringLiteral("甲\n乙\r\n丙\t丁\u2028戊") << QStringLiteral("甲 乙  丙 丁 戊");
    QTest::newRow("a NUL") << QStringLiteral("甲") + QChar(0) + QStringLiteral("乙") << QStringLiteral("甲 乙");
    QTest::newRow("an override") << kRlo + QStringLiteral("abc") << kFsi + kRlo + QStringLiteral("abc") + kPdi;
    QTest::newRow("right-to-left letters") << QStringLiteral("שלום") << kFsi + QStringLiteral("שלום") + kPdi;
    QTest::newRow("an isolate of its own left open") << kRli + QStringLiteral("x") << kFsi + kRli + QStringLiteral("x") + kPdi + kPdi;
    QTest::newRow("a closing isolate without its opening") << kPdi + kRlo + QStringLiteral("x")
                                                           << kFsi + kRlo + QStringLiteral("x") + kPdi;
    QTest::newRow("an override over two lines") << kRlo + QStringLiteral("a\nb") << kFsi + kRlo + QStringLiteral("a b") + kPdi;
    QTest::newRow("empty") << QString() << QString();
}

void TstShownName::forms()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(shownName(name), shown);
}

void TstShownName::overrideStaysInsideTheName()
{
    // Drawn beside other text, the override reverses the name and nothing after it.
    const QString name = kRlo + QStringLiteral("HOSTILE-bidi");
    const QString suffix = QStringLiteral(" string 策略");
    QVERIFY(!suffixFollowsName(name, suffix));
    QVERIFY(suffixFollowsName(shownName(name), suffix));
    QVERIFY(suffixFollowsName(QStringLiteral("HOSTILE-bidi"), suffix));
}

void TstShownName::localizedNamesTakeTheForm()
{
    // The one name helper of the screens gives the same form, in either script.
    const QString name = kRlo + QStringLiteral("贵州\n茅台");
    QCOMPARE(localizeName(name), shownName(name));
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    QCOMPARE(localizeName(name), shownName(toTraditionalChineseName(name)));
    QVERIFY(!localizeName(name).contains(QLatin1Char('\n')));
    LanguageController::instance().setScriptPreference(ScriptPreference::System);
}

QTEST_MAIN(TstShownName)
#include "tst_shown_name.moc"
