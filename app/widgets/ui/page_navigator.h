#pragma once
// The page stack of the application's window as screens below the shell see it: push a full page
// over the current one, pop it, or replace everything with the home page of the current session
// (the main shell once signed in, the login page otherwise). The root widget installs the host.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace tavo {

class PageNavigator {
public:
    struct Host {
        std::function<void(QWidget* page)> push; // takes ownership
        std::function<void(QWidget* page)> pop;  // removes and deletes the page
        std::function<void()> resetToHome;
    };
    static void install(QObject* owner, Host host);
    static bool isInstalled();

    // Without a host (tests of a bare page) the page is shown as a window of its own.
    static void push(QWidget* page);
    static void pop(QWidget* page);
    static void resetToHome();
};

} // namespace tavo
