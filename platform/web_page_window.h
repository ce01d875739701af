#pragma once
// A web page in a top-level window of its own process. The web engine needs shared GL contexts
// from before the application object exists, which would double the main process's start-up
// time and memory on X11; so the main process keeps them off and shows web pages through a helper
// process of its own executable that turns them on.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace tavo {

class WebPageWindow {
public:
    virtual ~WebPageWindow() = default;
    // done(false) when the window could not be shown (the helper did not start, or the engine
    // failed in it before the page came up).
    virtual void open(const QUrl& url, const QString& title, bool dark, std::function<void(bool shown)> done) = 0;

    // The registered facility, or nullptr when none is.
    static WebPageWindow* current();
};

// Runs `program arguments --web-page <url> --title <title> [--dark]`; the helper prints "web-page-shown"
// on its standard output once its window is up.
class HelperProcessWebPageWindow : public WebPageWindow {
public:
    HelperProcessWebPageWindow(QString program, QStringList arguments);
    void open(const QUrl& url, const QString& title, bool dark, std::function<void(bool shown)> done) override;

    static constexpr int kStartLimitMs = 20000;
    static constexpr const char* kShownLine = "web-page-shown";

private:
    QString m_program;
    QStringList m_arguments;
};

} // namespace tavo
