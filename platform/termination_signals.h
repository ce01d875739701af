#pragma once
// SIGTERM (a desktop session ending, a service manager stopping the program) and SIGINT (Ctrl+C
// in a terminal) handed to the event loop, so that the program quits as it does when its window
// is closed, saving what quitting saves, instead of dying where it stands. The handler only
// writes the signal's number into a pipe; a socket notifier reads it on the thread of the loop.
// After the first signal a second one ends the program at once.
#include <QObject>

class QSocketNotifier;

namespace tavo {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers of the process (one object at a time); nullptr when the pipe or the
    // handlers cannot be set up.
    static TerminationSignals* install(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    explicit TerminationSignals(QObject* parent);
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tavo
