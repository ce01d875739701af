// localizeText over one screen's worth of texts in both scripts, and the traditional
// conversion of a long text.
#include "text/language_controller.h"
#include "text/localization.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

using namespace tavo;

namespace {

// What one busy screen (market page with a list, a chart header and a sidebar) shows.
QStringList screenTexts()
{
    const QStringList labels = {
        QStringLiteral("市场"), QStringLiteral("自选"), QStringLiteral("选股"), QStringLiteral("回测"),
        QStringLiteral("设置"), QStringLiteral("退出登录"), QStringLiteral("服务已连接"), QStringLiteral("市场情绪温度计"),
        QStringLiteral("主力净流入"), QStringLiteral("上涨家数"), QStringLiteral("下跌家数"), QStringLiteral("涨停"),
        QStringLiteral("跌停"), QStringLiteral("炸板率"), QStringLiteral("连板天梯"), QStringLiteral("题材梯队"),
        QStringLiteral("龙虎榜"), QStringLiteral("板块全景"), QStringLiteral("日K"), QStringLiteral("周K"),
        QStringLiteral("月K"), QStringLiteral("成交量"), QStringLiteral("加入自选"), QStringLiteral("设置预警"),
        QStringLiteral("暂无数据"), QStringLiteral("刷新"), QStringLiteral("加载中..."), QStringLiteral("网络连接错误"),
        QStringLiteral("止盈止损预警"), QStringLiteral("模拟跟踪"), QStringLiteral("查看详情"), QStringLiteral("复制代码"),
        QStringLiteral("信号标签"), QStringLiteral("知行短线"), QStringLiteral("知行长线"), QStringLiteral("偏好设置"),
        QStringLiteral("今日全市场无炸板股票"), QStringLiteral("基于全市场实际封板涨停家数减去跌停家数"),
        QStringLiteral("消息通知"), QStringLiteral("客服已回复您的工单"),
    };
    const QStringList stocks = {
        QStringLiteral("贵州茅台"), QStringLiteral("宁德时代"), QStringLiteral("中国平安"), QStringLiteral("招商银行"),
        QStringLiteral("东方财富"), QStringLiteral("比亚迪"), QStringLiteral("隆基绿能"), QStringLiteral("长江电力"),
    };
    // Each round adds exactly one text, so the loop ends with 200 entries, fifty from each case.
    // The indexes wrap, so texts repeat: i = 0 and i = 40 both give 市场.
    QStringList texts;
    for (int i = 0; texts.size() < 200; ++i) {
        switch (i % 4) {
        case 0: texts << labels[i % labels.size()]; break;
        case 1: texts << stocks[i % stocks.size()]; break;
        case 2: texts << QStringLiteral("+%1%").arg(i * 0.37, 0, 'f', 2); break; // figures: no CJK
        // With the colon behind it the text no longer equals the plain label, it only contains it.
        // At i = 3 the index is 21 % 40 = 21, which gives 成交量：.
        default: texts << labels[(i * 7) % labels.size()] + QStringLiteral("："); break;
        }
    }
    return texts;
}

// About 2 KB (1,024 UTF-16 units) of running help text with figures and Latin words.
QString longText()
{
    const QString paragraph = QStringLiteral(
        "本策略基于知行短期趋势线与长期趋势线的多头排列，结合成交量缩量回调与MACD金叉确认，"
        "在日线级别筛选回踩到位的标的。触发买入条件后，请设置止盈止损预警，并在模拟跟踪中观察表现；"
        "若网络连接错误，请稍后刷新重试。默认设置下推送通知会在盘中每5分钟扫描一次。");
    QString text;
    // Whole paragraphs are added until the length reaches 1024, then the tail is cut, so the input
    // keeps its length when the paragraph is reworded. The paragraph must not be empty, or the
    // loop would not end.
    while (text.size() < 1024)
        text += paragraph;
    text.truncate(1024);
    return text;
}

// Works on the shared LanguageController, so the script and the corrections outlast the benchmark
// that set them. Three of the keys are whole labels of screenTexts(), while 炸板 and 题材 occur there
// only inside longer texts such as 炸板率 and 题材梯队.
void useScript(ScriptPreference script)
{
    auto& lc = LanguageController::instance();
    lc.setScriptPreference(script);
    // A few server corrections, as a real configuration carries them.
    lc.applyTextOverrides({{QStringLiteral("板块全景"), QStringLiteral("板块全景图")},
        {QStringLiteral("暂无数据"), QStringLiteral("暂无相关数据")}, {QStringLiteral("炸板"), QStringLiteral("开板")},
        {QStringLiteral("模拟跟踪"), QStringLiteral("模拟持仓跟踪")}, {QStringLiteral("题材"), QStringLiteral("主题")}});
}

void BM_LocalizeScreen(benchmark::State& state, ScriptPreference script)
{
    // The script has to be set before the untimed pass below, so that this pass runs under the
    // same script as the timed ones.
    useScript(script);
    const QStringList texts = screenTexts();
    for (const QString& t : texts)
        benchmark::DoNotOptimize(localizeText(t)); // tables built outside the timing
    for (auto _ : state) {
        for (const QString& t : texts)
            benchmark::DoNotOptimize(localizeText(t));
    }
    // One iteration is the whole screen, so the reported time is per 200 texts and the item rate
    // is per single text.
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK_CAPTURE(BM_LocalizeScreen, simplified, ScriptPreference::Simplified)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LocalizeScreen, traditional, ScriptPreference::Traditional)->Unit(benchmark::kMicrosecond);

void BM_ToTraditional2KB(benchmark::State& state)
{
    const QString text = longText();
    benchmark::DoNotOptimize(toTraditionalChinese(text));
    for (auto _ : state)
        benchmark::DoNotOptimize(toTraditionalChinese(text));
    // A QString holds two bytes per UTF-16 unit, so each iteration counts 1024 * 2 = 2048 bytes.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_ToTraditional2KB)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv, so whatever is left is reported and ends
    // the run before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
