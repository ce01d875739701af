#pragma once
// The main of a benchmark program that shows widgets: an application object on the offscreen
// platform (unless QT_QPA_PLATFORM names another), its files in a throw-away folder, then the
// benchmarks and their table of floors.
#include "floor_ratio.h"

#include "platform/app_paths.h"
#include "platform/facilities.h"

#include <QApplication>
#include <QTemporaryDir>

namespace tavo::bench {

inline int runWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Facilities::set<AppPaths>(std::make_shared<FixedAppPaths>(dir.path()));
    const int rc = runBenchmarksWithFloors(argc, argv);
    Facilities::clear();
    return rc;
}

} // namespace tavo::bench
