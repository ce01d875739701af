#pragma once
// What the account suites share: one test environment for the whole case, its clock a manual one
// (the client signs with it, the server checks it against its own), and for every test a session
// restored from empty preferences, a recording presenter, the development server on a real socket
// with the client and the web site pointed at it, and a shown host window of 1200×860.
#include "recording_presenter.h"
#include "test_env.h"
#include "tools/devserver/dev_server.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace tavo::test {

struct AccountBench {
    // initTestCase / cleanupTestCase.
    void setUpCase();
    void tearDownCase();
    // init: false (with the test failed) when the session or the server did not come up.
    bool setUp();
    // cleanup: the dialogs left open, the host, the server, the presenter and the site settings go.
    void tearDown();
    // Waits for cond while the manual clock moves on too (the loading overlay's pause runs on it).
    bool waitFor(const std::function<bool()>& cond, int timeoutMs = 10000);

    std::unique_ptr<TestEnv> env;
    ManualClock* clock = nullptr;
    std::shared_ptr<RecordingPresenter> presenter;
    std::unique_ptr<dev::DevServer> dev;
    std::unique_ptr<QWidget> host;
};

} // namespace tavo::test
