#pragma once
// Opens addresses in the user's browser (or mail program), outside the application.
#include <QUrl>

namespace tavo {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether launch() would hand the address to a program: web and mail addresses only.
    virtual bool canLaunch(const QUrl& url) const = 0;
    virtual bool launch(const QUrl& url) = 0;

    // The registered launcher, or one that opens nothing.
    static UrlLauncher& current();
};

// The desktop's default programs (xdg-open through Qt). Local files and other schemes are
// refused: addresses often come from the server, and a file URL would run whatever it names.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url) override;
};

} // namespace tavo
