#pragma once
// What a test of a chart screen sets up: a throw-away environment, a recording presenter, the
// light theme, a fresh API client signed in with a token, an empty K-line cache, the development
// server with its sample data behind the client, and a shown main window that hosts the toasts.
#include "recording_presenter.h"
#include "test_env.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <QMainWindow>
#include <memory>
#include <optional>

namespace tavo::test {

class ChartScreenFixture {
public:
    // False when the server does not listen or the window does not show. With a time, the app
    // reads a manual clock set to it and the server's clock runs from it too.
    bool setUp(const QSize& windowSize, const std::optional<QDateTime>& now = std::nullopt);
    // Deletes the app's dialogs (a dialog opened from another goes with it), then the rest.
    void tearDown();

    std::unique_ptr<TestEnv> env;
    std::shared_ptr<RecordingPresenter> presenter;
    std::unique_ptr<dev::DevServer> server;
    std::unique_ptr<QMainWindow> window;
    ManualClock* clock = nullptr; // with a time only
};

} // namespace tavo::test
