/*
 * Latches the first markHomeData() call, so later calls return without emitting the signal again.
 */
#include "base/startup_marks.h"

namespace tavo {

StartupMarks& StartupMarks::instance()
{
    static StartupMarks marks;
    return marks;
}

void StartupMarks::markHomeData()
{
    if (m_homeData)
        return;
    m_homeData = true;
    Q_EMIT homeDataShown();
}

} // namespace tavo
