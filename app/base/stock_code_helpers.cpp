/*
 * Classifies security codes by their digits, exchange marks and names, and rewrites them into
 * fixed forms. isIndexCode() first rules out what isEtfCode() accepts, and canonicalIndexCode()
 * relies on isIndexCode() before it maps anything. Beyond constant tables and patterns no state is
 * kept.
 */
#include "base/stock_code_helpers.h"

#include <QRegularExpression>
#include <QSet>

namespace tavo {

namespace {
const QRegularExpression& sixDigits()
{
    static const QRegularExpression re(QStringLiteral("\\d{6}"));
    return re;
}

const QRegularExpression& nonDigit()
{
    static const QRegularExpression re(QStringLiteral("\\D"));
    return re;
}

QString digitsOnly(const QString& s)
{
    return QString(s).remove(nonDigit());
}
} // namespace

bool isEtfCode(const QString& code, const QString& type)
{
    // A matching type settles it; any other type is ignored and the code still decides.
    if (!type.isNull() && type.compare(QLatin1String("ETF"), Qt::CaseInsensitive) == 0)
        return true;
    if (code.isNull())
        return false;
    // Letters and dots are removed first, so SH510300 becomes 510300, whose leading 5 and 1 make
    // it an ETF.
    const QString d = digitsOnly(code.trimmed());
    if (d.size() < 2)
        return false;
    const QChar a = d[0], b = d[1];
    if (a == QLatin1Char('5'))
        return QStringLiteral("0123689").contains(b);
    if (a == QLatin1Char('1'))
        return QStringLiteral("568").contains(b);
    return false;
}

bool isIndexCode(const QString& code, const QString& name)
{
    const QString c = code.trimmed().toUpper();
    if (c.isEmpty())
        return false;
    const QString n = name.trimmed();
    // Runs before the name tests below, so code 000510 with a name such as A500ETF is not taken
    // for an index.
    if (isEtfCode(c) || n.toUpper().contains(QLatin1String("ETF")))
        return false;
    // These digits mean a stock with the Shenzhen mark and an index with the Shanghai one, so the
    // marked stock forms are ruled out before the name is looked at.
    static const QSet<QString> stocks = {QStringLiteral("000001.SZ"), QStringLiteral("SZ000001"),
                                         QStringLiteral("000688.SZ"), QStringLiteral("SZ000688")};
    if (stocks.contains(c))
        return false;
    static const QSet<QString> known = {
        QStringLiteral("0AMV"), QStringLiteral("AMV"),
        QStringLiteral("000001.SH"), QStringLiteral("SH000001"),
        QStringLiteral("399001.SZ"), QStringLiteral("SZ399001"), QStringLiteral("399001"),
        QStringLiteral("399106.SZ"), QStringLiteral("SZ399106"), QStringLiteral("399106"),
        QStringLiteral("399006.SZ"), QStringLiteral("SZ399006"), QStringLiteral("399006"),
        QStringLiteral("000688.SH"), QStringLiteral("SH000688"),
        QStringLiteral("000300.SH"), QStringLiteral("SH000300"),
        QStringLiteral("000905.SH"), QStringLiteral("SH000905"),
        QStringLiteral("000510.SH"), QStringLiteral("SH000510"),
    };
    if (known.contains(c))
        return true;
    if (n.contains(QStringLiteral("活跃市值")))
        return true;
    // Without an exchange mark these digits are ambiguous, so the name decides; with an empty name
    // the answer is no.
    if (c == QLatin1String("000001"))
        return n.contains(QStringLiteral("上证")) || n.contains(QStringLiteral("综指")) || n.contains(QStringLiteral("指数"));
    if (c == QLatin1String("000688"))
        return n.contains(QStringLiteral("科创")) || n.contains(QStringLiteral("指数"));
    if (c == QLatin1String("000300"))
        return n.contains(QStringLiteral("沪深300"));
    if (c == QLatin1String("000905"))
        return n.contains(QStringLiteral("中证500"));
    if (c == QLatin1String("000510"))
        return n.contains(QStringLiteral("A500"));
    return false;
}

bool isBShareCode(const QString& code)
{
    const QString c = code.trimmed();
    if (c.size() != 6)
        return false;
    return c.startsWith(QLatin1String("900")) || c.startsWith(QLatin1String("20"))
           || (c.startsWith(QLatin1Char('9')) && !c.startsWith(QLatin1String("920")));
}

QString canonicalIndexCode(const QString& code, const QString& name)
{
    if (!isIndexCode(code, name))
        return code.trimmed();
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("0AMV") || c == QLatin1String("AMV") || name.trimmed().contains(QStringLiteral("活跃市值")))
        return QStringLiteral("0AMV");
    static const std::pair<const char*, const char*> map[] = {
        {"000001", "000001.SH"}, {"399001", "399001.SZ"}, {"399106", "399106.SZ"}, {"399006", "399006.SZ"},
        {"000688", "000688.SH"}, {"000300", "000300.SH"}, {"000905", "000905.SH"}, {"000510", "000510.SH"},
    };
    for (const auto& [needle, canonical] : map) {
        // Substring matching takes both SH000001 and 000001.SH to 000001.SH; 000001.SZ does not
        // get this far, as it is no index.
        if (c.contains(QLatin1String(needle)))
            return QString::fromLatin1(canonical);
    }
    return c;
}

QString normalizeStockCode(const QString& code)
{
    // The first run of six digits wins: SH600000 gives 600000, and 1234567 gives 123456.
    const auto m = sixDigits().match(code);
    if (m.hasMatch())
        return m.captured(0);
    // Without such a run the scattered digits are joined, so 60-00 gives 6000 and a text without
    // digits gives an empty one.
    return digitsOnly(code);
}

QString stripExchangeSuffix(const QString& code)
{
    // Cuts at the first dot, so 600000.SH gives 600000, while a prefixed SH600000 comes back
    // whole.
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    return dot >= 0 ? code.left(dot) : code;
}

} // namespace tavo
