/*
 * Forwards page calls to the callbacks in one static slot, with plain windows as the fallback for
 * push and pop.
 */
#include "widgets/ui/page_navigator.h"

namespace tavo {

namespace {
struct Installed {
    // The callbacks count only while the owner lives: once it is destroyed this reads null and
    // they are no longer called.
    QPointer<QObject> owner;
    PageNavigator::Host host;
};

Installed& installed()
{
    static Installed s;
    return s;
}
} // namespace

void PageNavigator::install(QObject* owner, Host host)
{
    installed() = Installed{owner, std::move(host)};
}

bool PageNavigator::isInstalled()
{
    return !installed().owner.isNull();
}

void PageNavigator::push(QWidget* page)
{
    if (!page)
        return;
    // An empty std::function throws when called, so each callback is tested before use.
    if (isInstalled() && installed().host.push) {
        installed().host.push(page);
        return;
    }
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

void PageNavigator::pop(QWidget* page)
{
    if (!page)
        return;
    if (isInstalled() && installed().host.pop) {
        installed().host.pop(page);
        return;
    }
    page->close();
    // The page is still valid after close(), as WA_DeleteOnClose also deletes later; this call
    // covers pages without that attribute.
    page->deleteLater();
}

void PageNavigator::resetToHome()
{
    if (isInstalled() && installed().host.resetToHome)
        installed().host.resetToHome();
}

} // namespace tavo
