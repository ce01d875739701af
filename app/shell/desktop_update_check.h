#pragma once
// Whether a newer desktop build is published: the update feed read by the app itself, once at
// start, daily on the clock, and when the user asks.
#include "base/value_notifier.h"

#include <QObject>
#include <QString>
#include <functional>

namespace tavo {

// True while the last completed check found a newer build (the "new version" marks listen).
ValueNotifier<bool>& updateAvailableNotifier();

class DesktopUpdateCheck {
public:
    using Done = std::function<void(bool ok)>;
    // How a newer build found by a check the user asked for is offered. The default hands the
    // download page to the updater (the browser); the GUI installs a confirmation first.
    using OfferHandler = std::function<void(const QString& build)>;
    // How the newest installed build is announced over the screen that asked (context). The
    // default is an info toast; the GUI installs its snack bar.
    using LatestNotice = std::function<void(QObject* context, const QString& text)>;

    static constexpr std::int64_t kScheduledIntervalSeconds = 86400;

    // Feed address and daily schedule for the updater, then a background check.
    static void initDesktopAutoUpdate();

    // Background mode only sets the notifier. In the foreground a newer build is offered and the
    // newest installed build is announced, provided context (the screen that asked) still exists.
    // done reports whether the feed was read.
    static void checkForDesktopUpdate(bool background, QObject* context = nullptr, Done done = {});

    // The background check, at most once per process.
    static void checkForUpdatesOnce(Done done = {});
    static void checkForUpdatesInteractive(QObject* context, Done done = {});

    static void setOfferHandler(OfferHandler handler);
    static void setLatestNotice(LatestNotice notice);
    // Offers the build through the installed handler.
    static void offerUpdate(const QString& build);

    static void resetForTests();
};

} // namespace tavo
