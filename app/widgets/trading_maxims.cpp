/*
 * Holds a fixed list of sayings and draws a random index into it, drawing again while the result
 * is the index to avoid.
 */
#include "widgets/trading_maxims.h"

#include <QRandomGenerator>

namespace tavo {

const QStringList& tradingMaxims()
{
    // Built once, on the first call; every caller gets a reference to the same list.
    static const QStringList list = {
        QStringLiteral("给一个票十次机会，还是给十个票一次机会。"),
        QStringLiteral("慢就是快，快就是慢。"),
        QStringLiteral("只输一根。"),
        QStringLiteral("有什么问题吗？不让跌吗？"),
        QStringLiteral("拿具不动。"),
        QStringLiteral("你的碗有多大？"),
        QStringLiteral("踏踏实实。"),
        QStringLiteral("知行合一，心无杂念。"),
        QStringLiteral("不追，不慌，不动，不乱摸。"),
        QStringLiteral("几千个票，不行咱就换。"),
        QStringLiteral("熄火。"),
        QStringLiteral("当市场没有证明你是对的，那你就是错的。"),
        QStringLiteral("你要当县长夫人，县长是谁不重要。"),
        QStringLiteral("永远不要怕踏空。"),
        QStringLiteral("完美图形做错也要做。"),
        QStringLiteral("大哥来没来？大哥走没走？"),
        QStringLiteral("紧盯活跃市值。"),
        QStringLiteral("上有顶，下有底。"),
        QStringLiteral("龙队负责慢，活跃负责牛。"),
        QStringLiteral("只选最美，宁缺毋滥。"),
        QStringLiteral("建仓，拉升，冲刺。\n滴滴，补票，放飞。"),
        QStringLiteral("山上青松山下花，花笑青松不如它，\n有朝一日寒霜降，只见青松不见花。"),
        QStringLiteral("怕，就会输一辈子。"),
        QStringLiteral("给没给机会？"),
        QStringLiteral("箭在弦上，不得不发。"),
        QStringLiteral("一切大的变化都是从莫明奇妙开始。"),
        QStringLiteral("闷声发大财。"),
        QStringLiteral("只输时间不输钱。"),
        QStringLiteral("给了就拿，不给就走。"),
        QStringLiteral("策略优势，成本优势，心理优势。"),
        QStringLiteral("空仓也是种策略。"),
        QStringLiteral("登起来就卖，有几个航天发展。"),
        QStringLiteral("赚钱的票别做亏了，什么时候走都不臭。"),
        QStringLiteral("能理解在理解中执行，不理解在执行中理解。"),
    };
    return list;
}

int pickTradingMaxim(int current, QRandomGenerator* random)
{
    QRandomGenerator* source = random ? random : QRandomGenerator::system();
    const int count = int(tradingMaxims().size());
    // A current outside the list, such as the default -1, excludes nothing. The count > 1 test
    // keeps the loop below from running forever on a list of one, where each draw would equal
    // current.
    const bool exclude = current >= 0 && current < count && count > 1;
    // Drawing again, rather than moving to a neighbour, leaves the other indices equally likely.
    // With 34 entries about one draw in 34 is rejected, so a second pass is rare.
    for (;;) {
        const int pick = int(source->bounded(quint32(count)));
        if (!exclude || pick != current)
            return pick;
    }
}

} // namespace tavo
