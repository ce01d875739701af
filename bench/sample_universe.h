#pragma once
// The stock universe the search benchmarks run on: the checkout's A-share listing
// (data/a-share-list.csv), topped up with generated fund rows to the wanted size.
#include "base/stock_code.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTextStream>

namespace tavo::bench {

inline QList<StockCode> sampleUniverse(int atLeast)
{
    QList<StockCode> rows;
    // The checkout's root from TAVO_SOURCE_DIR, else the build folder's parent.
    const QByteArray root = qgetenv("TAVO_SOURCE_DIR");
    const QString base = root.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../..")
                                        : QString::fromLocal8Bit(root);
    QFile f(base + QStringLiteral("/data/a-share-list.csv"));
    if (f.open(QIODevice::ReadOnly)) {
        QTextStream in(&f);
        in.readLine();
        while (!in.atEnd()) {
            const QStringList c = in.readLine().split(QLatin1Char(','));
            if (c.size() >= 5)
                rows.push_back(StockCode{0, c[1], c[4], c[2], {}, {}});
        }
    }
    const char* const parts[] = {"重庆", "长安", "银行", "科技", "朝阳", "行业", "兴业", "中国", "华夏", "厦门"};
    for (int i = 0; rows.size() < atLeast; ++i) {
        const QString name = QString::fromUtf8(parts[i % 10]) + QString::fromUtf8(parts[(i / 10) % 10]);
        rows.push_back(StockCode{0, QStringLiteral("%1").arg(510000 + i), QStringLiteral("ETF"), name, {}, {}});
    }
    return rows;
}

} // namespace tavo::bench
