#include "platform/system_locale.h"

#include "platform/facilities.h"

#include <QLocale>

namespace tavo {

QString SystemLocale::localeName() const
{
    // uiLanguages() follows LANGUAGE before LC_MESSAGES/LANG, as message catalogues do.
    const QLocale system = QLocale::system();
    const QStringList ui = system.uiLanguages();
    return ui.isEmpty() ? system.name() : ui.first();
}

const SystemLocale& SystemLocale::current()
{
    if (auto* f = Facilities::get<SystemLocale>())
        return *f;
    static const SystemLocale platform;
    return platform;
}

} // namespace tavo
