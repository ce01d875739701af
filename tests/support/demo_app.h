#pragma once
// The real start-up against a development server of its own, in a throw-away home: the app's
// settings point at the server, the window is the app's, and the demo account signs in on the
// login page as a user does. The suites of whole sessions build on it.
#include <memory>

class QMainWindow;

namespace tavo {
class AppRoot;
class MainShell;
namespace dev {
class DevServer;
}
} // namespace tavo

namespace tavo::test {

class TestEnv;

class DemoApp {
public:
    // A fresh home and a development server on a free port (listening() says whether it got
    // one), the default preferences loaded: a suite sets its own before start().
    DemoApp();
    // The window, the client, the strategy services, the local database, the server and the
    // home, gone again.
    ~DemoApp();
    DemoApp(const DemoApp&) = delete;
    DemoApp& operator=(const DemoApp&) = delete;

    bool listening() const { return m_listening; }
    dev::DevServer& server() const { return *m_server; }
    QMainWindow* window() const { return m_window.get(); }
    AppRoot* root() const;

    // Runs the start-up until the window shows and the server's configuration is in (it may bring
    // text overrides, which make the home page anew), then signs the demo account in on the login
    // page: the shell once its pinned strategies are in, or null.
    MainShell* startAndSignIn();
    // On the login page shown after a session ended: the demo's password with the account as the
    // page kept it, nothing remembered; the shell, or null.
    MainShell* signInAgain();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<dev::DevServer> m_server;
    std::unique_ptr<QMainWindow> m_window;
    bool m_listening = false;
};

} // namespace tavo::test
