/*
 * Builds the development server's list of securities and a version derived from its content. A
 * shares come from a CSV, or from a seeded generator when that yields no row; B shares are partly
 * derived from them, and ETFs and indices come from tables in the code. buildDevStockUniverse
 * joins the groups, sorts them by code, keeps one row per code and hashes the result;
 * devStockUniverse does this once and then hands out the same object.
 */
#include "tools/devserver/dev_stock_universe.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <cstdint>
#include <random>

namespace tavo::dev {

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Pads with leading zeros, so 1 becomes "000001"; a number of more than six digits is not cut.
QString code6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// Raw engine output only: std::mt19937 is the same everywhere, the distributions are not.
struct Dice {
    std::mt19937 engine;
    explicit Dice(std::uint32_t seed) : engine(seed) {}
    // Gives 0 to n - 1; n must be above zero, since it is the divisor.
    int below(int n) { return int(engine() % std::uint32_t(n)); }
    template <class T, std::size_t N>
    QString pick(const T (&pool)[N]) { return s(pool[below(int(N))]); }
};

QList<DevStock> readListing(const QString& path)
{
    QList<DevStock> out;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return out;
    QTextStream in(&f);
    in.readLine(); // header
    while (!in.atEnd()) {
        // Empty fields keep their place, so a row ending in a comma still has a fifth field, which
        // becomes nullopt below. Quoting is not understood: a field must not contain a comma.
        const QStringList c = in.readLine().trimmed().split(QLatin1Char(','));
        if (c.size() < 5 || c[1].size() != 6 || c[2].isEmpty())
            continue;
        out.push_back({c[1], c[2], c[4].isEmpty() ? std::nullopt : std::optional<QString>(c[4])});
    }
    return out;
}

const char* const kRegions[] = {"重庆", "长安", "长江", "厦门", "朝阳", "成都", "西藏", "长春", "北京", "上海",
                                "深圳", "广州", "杭州", "南京", "天津", "武汉", "银川", "蚌埠", "乐山", "大理",
                                "长城", "朝华", "重庆港", "沈阳", "都江", "宿迁", "六安", "番禺", "台州", "丽水"};
const char* const kCores[] = {"华", "兴", "盛", "信", "通", "达", "泰", "瑞", "安", "和", "恒", "宏", "中", "远",
                              "海", "天", "金", "银", "长", "重", "乐", "行", "朝", "厦", "藏", "调", "传", "强"};
const char* const kSuffixes[] = {"银行", "科技", "股份", "重工", "药业", "电子", "能源", "汽车", "传媒", "证券",
                                 "行业", "电力", "材料", "智能", "生物", "控股", "实业", "发展", "精密", "乐器"};
const char* const kIndustries[] = {"银行", "电气设备", "元器件", "软件服务", "专用机械", "化工原料", "汽车配件",
                                   "中成药", "区域地产", "证券", "通信设备", "半导体", "食品", "白酒", "电力"};

// Sample A shares with the listing's spread over the markets, for when the listing cannot be read.
QList<DevStock> generatedAShares()
{
    Dice dice(20240601);
    // Each market takes the codes first + i * step: {1, 1485, 2} runs from 000001 to 002969. The
    // runs do not overlap, so a generated code never repeats.
    const struct {
        int first;
        int count;
        int step;
    } markets[] = {{1, 1485, 2}, {300001, 1386, 1}, {600000, 1694, 2}, {688001, 589, 1},
                   {430001, 15, 7}, {830799, 173, 9}, {870001, 54, 13}, {920001, 33, 11}};
    QList<DevStock> out;
    QSet<QString> names;
    for (const auto& m : markets) {
        for (int i = 0; i < m.count; ++i) {
            QString name;
            // The two name forms can meet (the region 朝华 is also the cores 朝 and 华), hence the
            // check. A taken name gets one more core character and is drawn afresh only if that is
            // taken too; after 20 attempts the last name stands, duplicate or not.
            for (int attempt = 0; attempt < 20 && (name.isEmpty() || names.contains(name)); ++attempt) {
                name = dice.below(2) ? dice.pick(kRegions) + dice.pick(kSuffixes)
                                     : dice.pick(kCores) + dice.pick(kCores) + dice.pick(kSuffixes);
                if (names.contains(name))
                    name += dice.pick(kCores);
            }
            names.insert(name);
            out.push_back({code6(m.first + i * m.step), name, dice.pick(kIndustries)});
        }
    }
    return out;
}

// B shares: Shenzhen 200xxx beside their "A" counterparts, Shanghai 900xxx.
QList<DevStock> bShares(const QList<DevStock>& aShares)
{
    QList<DevStock> out;
    for (const DevStock& a : aShares) {
        // "000012" with a name ending in A gives "200012" with that name ending in B. No word in
        // the generator's pools ends in A, so generated shares bring no 200xxx rows.
        if (a.code.startsWith(QLatin1String("000")) && a.name.endsWith(QLatin1Char('A')))
            out.push_back({QStringLiteral("200") + a.code.right(3), a.name.chopped(1) + QLatin1Char('B'), a.industry});
    }
    const char* const shanghai[] = {"云赛B股", "市北B股", "大众B股", "神奇B股", "老凤祥B", "中毅达B", "鼎立B股",
                                    "氯碱B股", "华谊B股", "海立B股", "金桥B股", "外高B股", "联华B股", "锦江B股",
                                    "陆家B股", "重庆B股", "长安B股", "行业B股", "朝阳B股", "厦华B股"};
    int i = 0;
    // Numbered in table order, 900901 to 900920; a name inserted in the middle shifts the codes
    // after it.
    for (const char* n : shanghai)
        out.push_back({code6(900901 + i++), s(n), s("B股")});
    return out;
}

QList<DevStock> etfs()
{
    QList<DevStock> out;
    const struct {
        const char* code;
        const char* name;
    } known[] = {{"510050", "上证50ETF"},   {"510300", "沪深300ETF"},  {"510500", "中证500ETF"},  {"512880", "证券ETF"},
                 {"512800", "银行ETF"},     {"515030", "新能源车ETF"}, {"512480", "半导体ETF"},   {"512010", "医药ETF"},
                 {"513100", "纳指ETF"},     {"518880", "黄金ETF"},     {"159915", "创业板ETF"},   {"159919", "沪深300ETF易方达"},
                 {"159949", "创业板50ETF"}, {"159995", "芯片ETF"},     {"159928", "消费ETF"},     {"588000", "科创50ETF"},
                 {"588080", "科创板50ETF"}, {"588200", "科创芯片ETF"}, {"516160", "新能源ETF"},   {"512690", "酒ETF"}};
    QSet<QString> used;
    for (const auto& k : known) {
        out.push_back({s(k.code), s(k.name), QStringLiteral("ETF")});
        used.insert(s(k.code));
    }
    const char* const themes[] = {"银行", "证券", "医药", "军工", "光伏", "芯片", "通信", "传媒", "游戏", "有色金属",
                                  "煤炭", "钢铁", "房地产", "家电", "食品饮料", "养殖", "电力", "红利", "央企", "中药",
                                  "创新药", "机器人", "人工智能", "云计算", "大数据", "稀土", "化工", "汽车", "重庆",
                                  "长三角", "行业龙头", "乐享"};
    const char* const families[] = {"", "华夏", "易方达", "南方", "广发", "嘉实"};
    // Paired with families by position through r: a new family needs its own row here, or the
    // index runs past the end.
    const struct {
        int first;
        int step;
    } ranges[] = {{512000, 7}, {159800, 3}, {588300, 5}, {560010, 11}, {515100, 13}, {561100, 9}};
    int r = 0;
    for (const char* family : families) {
        int code = ranges[r].first;
        for (const char* theme : themes) {
            // Steps over codes already given out. The first family runs from 512000 to 512217 in
            // steps of 7 and so misses the known 512010 by itself; other starts or steps may not.
            while (used.contains(code6(code)))
                code += ranges[r].step;
            out.push_back({code6(code), s(theme) + QStringLiteral("ETF") + s(family), QStringLiteral("ETF")});
            used.insert(code6(code));
            code += ranges[r].step;
        }
        ++r;
    }
    return out;
}

// Only the indices the app's code helpers know (others would be read as stock codes).
QList<DevStock> indices()
{
    const struct {
        const char* code;
        const char* name;
    } rows[] = {{"0AMV", "活跃市值"},       {"000001.SH", "上证指数"}, {"399001.SZ", "深证成指"},
                {"399106.SZ", "深证综指"},  {"399006.SZ", "创业板指"}, {"000688.SH", "科创50"},
                {"000300.SH", "沪深300"},   {"000905.SH", "中证500"},  {"000510.SH", "中证A500"}};
    QList<DevStock> out;
    // The market suffix keeps "000001.SH" apart from the share "000001" when duplicate codes are
    // dropped.
    for (const auto& r : rows)
        out.push_back({s(r.code), s(r.name), s("指数")});
    return out;
}

} // namespace

DevStockUniverse buildDevStockUniverse(const QString& listingCsv)
{
    DevStockUniverse u;
    QList<DevStock> aShares = readListing(listingCsv);
    u.fromListing = !aShares.isEmpty();
    if (aShares.isEmpty())
        aShares = generatedAShares();
    // The order of these appends matters: the sort is stable and the first row of a code is kept,
    // so an earlier group wins over a later one.
    u.stocks = aShares;
    u.stocks += bShares(aShares);
    u.stocks += etfs();
    u.stocks += indices();
    std::stable_sort(u.stocks.begin(), u.stocks.end(), [](const DevStock& a, const DevStock& b) { return a.code < b.code; });
    // One record per code (a listing row wins over a sample row with the same code).
    QList<DevStock> unique;
    QSet<QString> seen;
    for (const DevStock& st : u.stocks) {
        if (!seen.contains(st.code)) {
            seen.insert(st.code);
            unique.push_back(st);
        }
    }
    u.stocks = unique;

    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const DevStock& st : u.stocks) {
        // A missing industry hashes like an empty one, and fromListing does not enter the version.
        hash.addData(st.code.toUtf8() + '\t' + st.name.toUtf8() + '\t' + st.industry.value_or(QString()).toUtf8() + '\n');
    }
    u.version = QStringLiteral("dev-") + QString::fromLatin1(hash.result().toHex().left(12));
    return u;
}

const DevStockUniverse& devStockUniverse()
{
    // Built by the first caller, even when several threads arrive together; the reference stays
    // valid until the process exits.
    static const DevStockUniverse universe =
        buildDevStockUniverse(QStringLiteral(":/devserver/a-share-list.csv"));
    return universe;
}

} // namespace tavo::dev
