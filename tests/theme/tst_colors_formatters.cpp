/*
 * Checks the price colours and the number, amount and date formatters against tables of expected
 * results. Most tests come in pairs: a _data slot fills rows and the slot named without the suffix
 * runs once per row. Results can depend on two pieces of process-wide state,
 * UserData::priceColorMode and the script preference in LanguageController, so tests set what they
 * need and cleanup() puts both back to system. initTestCase() pins the system locale first, so
 * that the system setting does not vary with the machine.
 */
#include "theme/colors.h"
#include "text/formatters.h"
#include "platform/facilities.h"
#include "platform/system_locale.h"
#include "text/language_controller.h"
#include "store/user_data.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace tavo;

// Qt Test finds these slots by name, so a test and its _data partner must be renamed together;
// otherwise the test runs without rows and its QFETCH fails.
class TstColorsFormatters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void directionColours_data();
    void directionColours();
    void neutralColours();
    void formatFixed_data();
    void formatFixed();
    void formatPrice_data();
    void formatPrice();
    void formatAmount_data();
    void formatAmount();
    void signedPercent_data();
    void signedPercent();
    void yuanAndPercent_data();
    void yuanAndPercent();
    void compactDate_data();
    void compactDate();
    void amountUnitsFollowScript();
};

// The fixed locale must be registered before the controller is told of a change, so that it works
// from zh_CN and not from the machine's own locale.
void TstColorsFormatters::initTestCase()
{
    Facilities::set<SystemLocale>(std::make_shared<FixedSystemLocale>(QStringLiteral("zh_CN")));
    LanguageController::instance().handleSystemLocaleChange();
}

// Runs after each data row, even when a QCOMPARE failed and returned early, so a row may change
// both settings without restoring them.
void TstColorsFormatters::cleanup()
{
    UserData::priceColorMode = QStringLiteral("system");
    LanguageController::instance().setScriptPreference(ScriptPreference::System);
}

// The modes red_up and green_up decide alone. The system mode leaves it to the script: simplified
// shows a rise in red, traditional in green. So traditional gives true under system but false
// under red_up.
void TstColorsFormatters::directionColours_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("script");
    QTest::addColumn<bool>("greenUp");

    // Scripts travel as int, so the enum needs no metatype registration; directionColours() casts
    // them back.
    const int system = int(ScriptPreference::System);
    const int simplified = int(ScriptPreference::Simplified);
    const int traditional = int(ScriptPreference::Traditional);
    QTest::newRow("system-mode/simplified") << "system" << simplified << false;
    QTest::newRow("system-mode/traditional") << "system" << traditional << true;
    QTest::newRow("system-mode/system-script-zh_CN") << "system" << system << false;
    QTest::newRow("red_up/traditional") << "red_up" << traditional << false;
    QTest::newRow("red_up/simplified") << "red_up" << simplified << false;
    QTest::newRow("green_up/simplified") << "green_up" << simplified << true;
    QTest::newRow("green_up/traditional") << "green_up" << traditional << true;
    QTest::newRow("unknown-mode-is-system/traditional") << "GREEN_UP" << traditional << true;
    QTest::newRow("empty-mode-is-system/simplified") << "" << simplified << false;
}

void TstColorsFormatters::directionColours()
{
    QFETCH(QString, mode);
    QFETCH(int, script);
    QFETCH(bool, greenUp);
    UserData::priceColorMode = mode;
    LanguageController::instance().setScriptPreference(ScriptPreference(script));
    QCOMPARE(isGreenUp(), greenUp);

    for (bool dark : {false, true}) {
        const QRgb red = dark ? 0xFFFF5252 : 0xFFF43F5E;
        const QRgb green = dark ? 0xFF34D399 : 0xFF10B981; // the standard scheme's success colour
        QCOMPARE(upColor(dark).rgba(), greenUp ? green : red);
        QCOMPARE(downColor(dark).rgba(), greenUp ? red : green);
        QCOMPARE(colorBySign(dark, 0.01).rgba(), upColor(dark).rgba());
        QCOMPARE(colorBySign(dark, -3).rgba(), downColor(dark).rgba());
        const QRgb grey = dark ? 0xFFA0AEC0 : 0xFF718096;
        QCOMPARE(colorBySign(dark, 0).rgba(), grey);
        // Negative zero and NaN compare as neither above nor below zero, so both must get the
        // neutral grey and not the fall colour.
        QCOMPARE(colorBySign(dark, -0.0).rgba(), grey);
        QCOMPARE(colorBySign(dark, std::numeric_limits<double>::quiet_NaN()).rgba(), grey);
    }
}

void TstColorsFormatters::neutralColours()
{
    QCOMPARE(mutedColor(true).rgba(), 0x994A5568u);  // 60 %
    QCOMPARE(mutedColor(false).rgba(), 0x99CBD5E0u);
    QCOMPARE(borderColor(true).rgba(), 0x804A5568u); // 50 %, 127.5 rounds up
    QCOMPARE(borderColor(false).rgba(), 0x80CBD5E0u);
}

// Ties round away from zero and are judged on the decimal text of the number, not on its binary
// value. 1.005 is stored slightly below the tie, at about 1.0049999999999999, so rounding the
// binary value would print 1.00 where the row demands 1.01.
void TstColorsFormatters::formatFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("tie-up") << 2.5 << 0 << "3";
    QTest::newRow("tie-negative-away") << -2.5 << 0 << "-3";
    QTest::newRow("tie-0.5") << 0.5 << 0 << "1";
    QTest::newRow("tie-decimal-as-read") << 1.005 << 2 << "1.01";
    QTest::newRow("tie-0.125") << 0.125 << 2 << "0.13";
    QTest::newRow("below-tie") << 1.0049 << 2 << "1.00";
    QTest::newRow("carry") << 9.995 << 2 << "10.00";
    QTest::newRow("carry-999") << 999.96 << 1 << "1000.0";
    QTest::newRow("pad") << 3.0 << 3 << "3.000";
    QTest::newRow("small") << 0.0004 << 2 << "0.00";
    QTest::newRow("small-up") << 0.006 << 2 << "0.01";
    QTest::newRow("half-at-first-dropped") << 0.005 << 2 << "0.01";
    // A result that is all zeros carries no minus, whether the input was -0.0 or was rounded
    // there, as -0.001 is at two decimals.
    QTest::newRow("negative-zero") << -0.0 << 2 << "0.00";
    QTest::newRow("negative-rounds-to-zero") << -0.001 << 2 << "0.00";
    QTest::newRow("negative") << -12.345 << 1 << "-12.3";
    QTest::newRow("large") << 123456789012.0 << 2 << "123456789012.00";
    QTest::newRow("zero-decimals") << 1234.4 << 0 << "1234";
    // Past what is printed: never inf, nan or hundreds of digits.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 2 << "--";
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 2 << "--";
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 0 << "--";
    QTest::newRow("edge of double") << 1e308 << 2 << "--";
    QTest::newRow("negative edge of double") << -1.7976931348623157e308 << 0 << "--";
    // The cap itself is already refused: 1e15 gives dashes, while 999999999999999 still prints in
    // full.
    QTest::newRow("at the cap") << 1e15 << 0 << "--";
    QTest::newRow("below the cap") << 999999999999999.0 << 2 << "999999999999999.00";
}

void TstColorsFormatters::formatFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The qualifier is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(tavo::formatFixed(value, decimals), text);
}

// Without explicit decimals the code picks them: 159915 and 588000 get three, 600519 and a missing
// code get two, and the SH prefix does not matter. Explicit decimals beat the code, so 1.2346 with
// 1 gives 1.2 even for 159915.
void TstColorsFormatters::formatPrice_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals"); // -1: none given
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("etf-three") << 1.2346 << -1 << "159915" << "1.235";
    QTest::newRow("etf-prefixed") << 1.2346 << -1 << "SH588000" << "1.235";
    QTest::newRow("stock-two") << 1.2346 << -1 << "600519" << "1.23";
    QTest::newRow("no-code-two") << 1.2346 << -1 << "" << "1.23";
    QTest::newRow("decimals-win") << 1.2346 << 1 << "159915" << "1.2";
    QTest::newRow("negative-zero-price") << -0.0 << -1 << "" << "0.00";
}

void TstColorsFormatters::formatPrice()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, code);
    QFETCH(QString, text);
    // The column holds a plain int, so -1 marks an absent value and becomes nullopt here. Those
    // rows also go through the two-argument overload, which must agree.
    const auto d = decimals < 0 ? std::nullopt : std::optional<int>(decimals);
    QCOMPARE(tavo::formatPrice(value, d, code), text);
    if (decimals < 0)
        QCOMPARE(tavo::formatPrice(value, code), text);
    QCOMPARE(priceDecimals(QStringLiteral("512880")), 3);
    QCOMPARE(priceDecimals(), 2);
}

// The unit is chosen from the magnitude before rounding: 亿 with one decimal from 1e8, 万 with none
// from 1e4, otherwise a plain whole number. So 99999999 is 9999.9999万 and prints as 10000万, and
// 9999.6 becomes 10000 without a unit.
void TstColorsFormatters::formatAmount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("withSign");
    QTest::addColumn<QString>("text");
    QTest::newRow("yi") << 123456789.0 << true << "+1.2亿";
    QTest::newRow("yi-threshold") << 100000000.0 << true << "+1.0亿";
    QTest::newRow("yi-tie") << 125000000.0 << true << "+1.3亿";
    QTest::newRow("below-yi-rounds-in-wan") << 99999999.0 << true << "+10000万";
    QTest::newRow("wan") << 23000.0 << true << "+2万";
    QTest::newRow("wan-tie") << 25000.0 << true << "+3万";
    QTest::newRow("wan-threshold") << 10000.0 << true << "+1万";
    QTest::newRow("negative-wan") << -26000.0 << true << "-3万";
    // Without the sign the minus goes too, leaving the magnitude: 2.6万 rounds to 3万.
    QTest::newRow("negative-wan-unsigned") << -26000.0 << false << "3万";
    QTest::newRow("threshold-before-rounding") << 9999.6 << true << "+10000";
    QTest::newRow("plain") << 512.4 << true << "+512";
    QTest::newRow("plain-negative-tie") << -0.5 << true << "-1";
    QTest::newRow("zero") << 0.0 << true << "+0";
    QTest::newRow("negative-zero") << -0.0 << true << "+0";
    QTest::newRow("zero-unsigned") << 0.0 << false << "0";
    // The sign comes from the value before rounding, so -0.2 keeps its minus although
    // formatFixed() drops it for a rounded zero. -0.0 is not below zero and takes the plus.
    QTest::newRow("tiny-negative") << -0.2 << true << "-0";
    QTest::newRow("negative-yi") << -350000000.0 << true << "-3.5亿";
    QTest::newRow("edge of double") << 1e308 << true << "--";
    QTest::newRow("inf unsigned") << -std::numeric_limits<double>::infinity() << false << "--";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << true << "--";
}

void TstColorsFormatters::formatAmount()
{
    QFETCH(double, value);
    QFETCH(bool, withSign);
    QFETCH(QString, text);
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    QCOMPARE(tavo::formatAmount(value, withSign), text);
}

// The value is already a percentage and is not multiplied by 100. Zero has no sign here, whereas
// formatPercent() with plusSign gives +0.00%.
void TstColorsFormatters::signedPercent_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("positive") << 1.234 << "+1.23%";
    QTest::newRow("negative") << -0.5 << "-0.50%";
    QTest::newRow("zero") << 0.0 << "0.00%";
    QTest::newRow("negative-zero") << -0.0 << "0.00%";
    QTest::newRow("tie") << 2.345 << "+2.35%";
    QTest::newRow("negative-tie") << -2.345 << "-2.35%";
    QTest::newRow("large") << 1000.0 << "+1000.00%";
    QTest::newRow("edge of double") << 1e308 << "--";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "--";
}

void TstColorsFormatters::signedPercent()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(signedPercentText(value), text);
}

// The plus stands before the ¥ but the minus after it, as in +¥1235 and ¥-1234.
void TstColorsFormatters::yuanAndPercent_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("plusSign");
    QTest::addColumn<QString>("yuan"); // 0 decimals
    QTest::addColumn<QString>("percent"); // 2 decimals
    QTest::newRow("gain") << 1234.5 << true << "+¥1235" << "+1234.50%";
    QTest::newRow("zero") << 0.0 << true << "+¥0" << "+0.00%";
    QTest::newRow("loss") << -1234.4 << true << "¥-1234" << "-1234.40%";
    QTest::newRow("unsigned") << 12.0 << false << "¥12" << "12.00%";
    // 1e308 * 10 exceeds the range of double and becomes infinity.
    QTest::newRow("an overflowed product") << 1e308 * 10 << true << "--" << "--";
    QTest::newRow("edge of double") << -1e308 << true << "--" << "--";
}

void TstColorsFormatters::yuanAndPercent()
{
    QFETCH(double, value);
    QFETCH(bool, plusSign);
    QFETCH(QString, yuan);
    QFETCH(QString, percent);
    QCOMPARE(formatYuan(value, 0, plusSign), yuan);
    QCOMPARE(formatPercent(value, 2, plusSign), percent);
}

// Exactly eight ASCII digits are split as 4-2-2; other input comes back unchanged. The full-width
// row rules out a check by QChar::isDigit(), which accepts those digits too.
void TstColorsFormatters::compactDate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("eight-digits") << "20251215" << "2025-12-15";
    QTest::newRow("hyphenated") << "2025-12-15" << "2025-12-15";
    QTest::newRow("seven-digits") << "2025121" << "2025121";
    QTest::newRow("letter") << "2025121a" << "2025121a";
    QTest::newRow("nine-digits") << "202512150" << "202512150";
    QTest::newRow("full-width-digits") << "２０２５１２１５" << "２０２５１２１５";
    QTest::newRow("empty") << "" << "";
}

void TstColorsFormatters::compactDate()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QCOMPARE(formatCompactDate(input), output);
}

// Leaving out withSign must mean true, as the plus in the first result shows.
void TstColorsFormatters::amountUnitsFollowScript()
{
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    QCOMPARE(tavo::formatAmount(123456789.0), QStringLiteral("+1.2億"));
    QCOMPARE(tavo::formatAmount(-26000.0), QStringLiteral("-3萬"));
}

QTEST_MAIN(TstColorsFormatters)
#include "tst_colors_formatters.moc"
