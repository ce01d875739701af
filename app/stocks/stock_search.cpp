/*
 * Holds the fixed index table, filters it by a query and grades how well a record fits one. The
 * ranking has two forms: one lower-cases a StockCode and passes views of the results to the other,
 * which serves callers that have lower-cased text ready. Nothing here lower-cases the query, so
 * callers must do that first.
 */
#include "stocks/stock_search.h"


namespace tavo {

const QList<StockCode>& coreIndexEntries()
{
    static const QList<StockCode> entries = [] {
        const struct {
            const char* code;
            const char* name;
            const char* pinyin;
            const char* initials;
        } rows[] = {
            {"0AMV", "活跃市值", "huoyueshizhi", "hysz"},
            {"000001.SH", "上证指数", "shangzhengzhishu", "szzs"},
            {"399001.SZ", "深证成指", "shenzhengchengzhi", "szcz"},
            {"399106.SZ", "深证综指", "shenzhengzongzhi", "szzz"},
            {"399006.SZ", "创业板指", "chuangyebanzhi", "cybz"},
            {"000688.SH", "科创50", "kechuang50", "kc50"},
            {"000300.SH", "沪深300", "hushen300", "hs300"},
            {"000905.SH", "中证500", "zhongzheng500", "zz500"},
            {"000510.SH", "中证A500", "zhongzhenga500", "zza500"},
        };
        QList<StockCode> list;
        for (const auto& r : rows) {
            StockCode s;
            s.code = QString::fromUtf8(r.code);
            s.name = QString::fromUtf8(r.name);
            s.industry = QStringLiteral("核心指数");
            s.pinyin = QString::fromUtf8(r.pinyin);
            s.pinyinShort = QString::fromUtf8(r.initials);
            list.push_back(s);
        }
        return list;
    }();
    return entries;
}

QList<StockCode> matchingCoreIndices(const QString& lower, const QString& key)
{
    QList<StockCode> out;
    for (const StockCode& s : coreIndexEntries()) {
        // The test for an empty key is needed because each text contains the empty one, and the
        // whole table would match.
        if (s.code.toLower().contains(lower) || s.name.toLower().contains(lower)
            || (!key.isEmpty() && (s.pinyin.contains(key) || s.pinyinShort.contains(key))))
            out.push_back(s);
    }
    return out;
}

int searchRank(const LowerCasedStockFields& f, QStringView lower, QStringView key)
{
    // For 000688.SH (科创50) the query "kc50" gives 0 by its initials, "0006" gives 1, "kechuang"
    // gives 2, and "688", found only inside the code, gives 3.
    if (f.code == lower || f.name == lower || f.initials == key)
        return 0;
    if (f.code.startsWith(lower))
        return 1;
    if (f.name.startsWith(lower) || f.initials.startsWith(key) || f.pinyin.startsWith(key))
        return 2;
    return 3;
}

int searchRank(const StockCode& record, const QString& lower, const QString& key)
{
    // These strings must be named locals: the fields passed on are views and need them alive
    // during the call.
    const QString code = record.code.toLower();
    const QString name = record.name.toLower();
    const QString initials = record.pinyinShort.toLower();
    const QString pinyin = record.pinyin.toLower();
    return searchRank({code, name, initials, pinyin}, lower, key);
}

} // namespace tavo
