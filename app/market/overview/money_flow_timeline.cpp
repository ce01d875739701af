/*
 * Builds timelines and their theme series from JSON, and makes a bare theme entry from a catalogue
 * board. The timeline parser hands each element to the theme parser, first passing its own date
 * down where the element has none.
 */
#include "market/overview/money_flow_timeline.h"

#include "base/json_reader.h"
#include "market/overview/market_json.h"
#include "market/overview/sector_entry.h"

namespace tavo {

using namespace market_json;

ThemeFlowSeries ThemeFlowSeries::fromJson(const Json& v)
{
    requireObject(v, "ThemeFlowSeries");
    ThemeFlowSeries s;
    s.themeSymbol = text(v, "theme_symbol");
    s.themeName = text(v, "theme_name");
    s.level = text(v, "level");
    textNotKept(v, "p_symbol");
    s.latestNetAmount = real(v, "latest_net_amount");
    numberNotKept(v, "latest_buy_amount");
    numberNotKept(v, "latest_sell_amount");
    s.series = realList(v, "series");
    const auto own = v.find("trade_date");
    // A trade_date holding null counts as missing here, so tradedate is read instead.
    s.tradeDate = own != v.end() && !own->is_null() ? textForm(*own) : anyText(v, "tradedate");
    return s;
}

MoneyFlowTimeline MoneyFlowTimeline::fromJson(const Json& v)
{
    requireObject(v, "MoneyFlowTimeline");
    MoneyFlowTimeline t;
    const QString date = anyText(v, "date");
    t.times = anyTextList(v, "times");
    if (const Json* themes = arrayOf(v, "themes")) {
        for (const Json& element : *themes) {
            requireObjectElement(element, "themes");
            // The test is for the key, not its value: an element with "trade_date": null does not
            // take the timeline's date and goes on to its own tradedate.
            if (!element.contains("trade_date") && !date.isEmpty()) {
                // The input is const, so the date goes into a copy; only elements lacking the key
                // pay for it.
                Json withDate = element;
                withDate["trade_date"] = json::ss(date);
                t.themes.append(ThemeFlowSeries::fromJson(withDate));
            } else {
                t.themes.append(ThemeFlowSeries::fromJson(element));
            }
        }
    }
    return t;
}

ThemeFlowSeries makeThemeEntry(const SectorEntry& entry)
{
    ThemeFlowSeries s;
    s.themeSymbol = entry.themeSymbol;
    s.themeName = entry.themeName;
    s.level = entry.level;
    s.latestNetAmount = entry.mainNetAmount;
    return s;
}

} // namespace tavo
