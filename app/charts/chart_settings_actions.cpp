/*
 * Applies a changed chart setting to the UserData field that chart styles are built from, to the
 * stored preference and to the settings revision. Menu switches are described by options that
 * point at UserData fields, and toggleOption() changes the field in the store's callback. Trend
 * lines, moving averages and tags change the field first and write afterwards. In both paths the
 * revision is bumped after the field is set, so that a listener rebuilding its style reads the new
 * value.
 */
#include "charts/chart_settings_actions.h"

#include "config/signal_tags.h"
#include "platform/haptics.h"
#include "store/preferences.h"
#include "store/user_data.h"

#include <QPointer>
#include <algorithm>

namespace tavo::ChartSettingsActions {

namespace {

using U = UserData;

void bump() { U::chartSettingsRevision().bump(); }

// Captures the field's address, not its value, so read() gives the current setting however old the
// option is. The field must outlive the option, as a static member of UserData does.
ChartToggleOption boolOption(const char* title, const char* subtitle, MaterialIconName icon, const char* key, bool* field)
{
    return ChartToggleOption{QString::fromUtf8(title), QString::fromUtf8(subtitle), icon,
        QString::fromLatin1(key), [field] { return *field; }, [field](bool v) { *field = v; }};
}

void storeHiddenTags(QList<int> bits)
{
    // Assigned before the write because the stored text is made from the new list.
    U::hiddenTags = std::move(bits);
    writeStringPreference(QStringLiteral("global_hidden_tags"), U::hiddenTagsText(U::hiddenTags));
    bump();
}

} // namespace

ChartToggleOption rsiOption()
{
    return boolOption("RSI 指标", "", "show_chart", "global_show_rsi", &U::showRsi);
}

ChartToggleOption shortWashoutOption()
{
    return boolOption("短线洗盘", "", "waves", "global_show_zl", &U::showShakeoutMarks);
}

ChartToggleOption macdZxStyleOption()
{
    return boolOption("知行样式", "DIFF穿0轴", "bar_chart", "global_show_macd_zx_style", &U::macdZhixingStyle);
}

ChartToggleOption brick4x4Option()
{
    return boolOption("4x4模式", "倍数显示", "grid_4x4", "global_show_zxt_4x4", &U::brick4x4Mode);
}

ChartToggleOption brickTurnOption()
{
    return boolOption("砖型转折", "高于前值2/3", "swap_vert", "global_show_zxt_signal", &U::showBrickTurns);
}

const QList<ChartToggleOption>& markerOptions()
{
    // Built once and kept; this works because the options hold field addresses and no setting
    // values.
    static const QList<ChartToggleOption> options{
        boolOption("单针标记", "", "diamond", "global_show_dzhit", &U::showSingleNeedleMarks),
        boolOption("FVG 价值缺口", "待回补的价格缺口区间", "space_bar", "global_show_fvg", &U::showFvg),
        boolOption("历史 FVG", "已回补的历史缺口", "history", "global_show_history_fvg", &U::showHistoryFvg),
        boolOption("活跃市值标记", "0AMV波段反转", "insights", "global_show_amv_hit", &U::showAmvMarks),
    };
    return options;
}

void toggleOption(const ChartToggleOption& option, bool shownValue, std::function<void()> done)
{
    // Based on the value the row showed, so two taps on a row that has not been redrawn both ask
    // for the same value.
    const bool next = !shownValue;
    // The callback keeps its own copy, as the caller's option may be gone by the time it runs.
    const ChartToggleOption copy = option;
    writeBoolPreference(option.preferenceKey, next, [copy, next, done = std::move(done)](std::optional<bool>) {
        copy.write(next);
        bump();
        hapticLightImpact();
        if (done)
            done();
    });
}

void toggleTrendLine(bool shortLine)
{
    hapticSelectionClick();
    bool& field = shortLine ? U::showZhixingShort : U::showZhixingLong;
    field = !field;
    writeBoolPreference(QString::fromLatin1(shortLine ? "global_show_zx_short" : "global_show_zx_long"), field);
    bump();
}

void toggleMovingAverage(int bit)
{
    hapticSelectionClick();
    // The argument is a mask value, not a bit position: with mask 5, toggling 4 gives 1, and
    // toggling it again gives 5.
    U::enabledMaMask ^= bit;
    writeIntPreference(QStringLiteral("global_enabled_ma_mask"), U::enabledMaMask);
    bump();
}

void clearMovingAverages()
{
    hapticLightImpact();
    if (U::enabledMaMask == 0)
        return;
    U::enabledMaMask = 0;
    writeIntPreference(QStringLiteral("global_enabled_ma_mask"), 0);
    bump();
}

void toggleTag(int bit)
{
    hapticSelectionClick();
    QList<int> copy = U::hiddenTags;
    if (copy.contains(bit))
        copy.removeAll(bit);
    else
        copy.append(bit);
    storeHiddenTags(std::move(copy));
}

bool allTagsVisible(const QList<int>& tableBits)
{
    // True for an empty table, in which case showOrHideAllTags() adds nothing and stops at its
    // comparison.
    return std::all_of(tableBits.begin(), tableBits.end(), [](int b) { return U::isTagVisible(b); });
}

void showOrHideAllTags(const QList<int>& tableBits)
{
    hapticLightImpact();
    QList<int> copy = U::hiddenTags;
    if (!allTagsVisible(tableBits)) {
        // With hidden bits {1, 64} and a table {1, 2, 4}, this leaves {64}; if all three are
        // visible instead, the branch below gives {64, 1, 2, 4}.
        copy.removeIf([&tableBits](int b) { return tableBits.contains(b); });
    } else {
        for (int b : tableBits)
            if (!copy.contains(b))
                copy.append(b);
    }
    // Sorted copies are compared so that order alone does not count as a change; the list that
    // gets stored keeps its insertion order.
    QList<int> a = copy, b = U::hiddenTags;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b)
        return;
    storeHiddenTags(std::move(copy));
}

void setVolumeOpacityLive(double value)
{
    // A slider may report the same value repeatedly; without this check each report would bump the
    // revision and rebuild the listeners.
    if (U::volumeOpacity == value)
        return;
    U::volumeOpacity = value;
    bump();
}

void storeVolumeOpacity(double value) { writeDoublePreference(QStringLiteral("global_volume_opacity"), value); }

QList<QPair<int, QString>> signalTagTable() { return activeSignalTagNames(); }

} // namespace tavo::ChartSettingsActions
