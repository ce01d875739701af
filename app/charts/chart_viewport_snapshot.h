#pragma once
// Where the chart's sub-panes lie, copied from a layout: the panel places its settings buttons
// from it and republishes only when one of the eight values changed.
#include "charts/chart_layout.h"

#include <QHashFunctions>

namespace tavo {

struct ChartViewportSnapshot {
    double volumeHeight = 0;
    double volumeTop = 0;
    double oscillatorHeight = 0;
    double oscillatorTop = 0;
    double macdHeight = 0;
    double macdTop = 0;
    double brickHeight = 0;
    double brickTop = 0;

    static ChartViewportSnapshot fromLayout(const ChartLayout& l)
    {
        return {l.volumeHeight, l.volumeTop, l.oscillatorHeight, l.oscillatorTop, l.macdHeight, l.macdTop,
            l.brickHeight, l.brickTop};
    }
    friend bool operator==(const ChartViewportSnapshot&, const ChartViewportSnapshot&) = default;
};

inline size_t qHash(const ChartViewportSnapshot& s, size_t seed = 0)
{
    return qHashMulti(seed, s.volumeHeight, s.volumeTop, s.oscillatorHeight, s.oscillatorTop, s.macdHeight, s.macdTop,
        s.brickHeight, s.brickTop);
}

} // namespace tavo
