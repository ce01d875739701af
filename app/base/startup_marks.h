#pragma once
// Moments of the start-up that the start-up measurement waits for: the home page of a signed-in
// start putting its first answer on screen.
#include <QObject>

namespace tavo {

class StartupMarks : public QObject {
    Q_OBJECT
public:
    static StartupMarks& instance();

    // The home page shows its first answer; homeDataShown() once per process, at the first call.
    void markHomeData();
    bool homeDataWasShown() const { return m_homeData; }

Q_SIGNALS:
    void homeDataShown();

private:
    bool m_homeData = false;
};

} // namespace tavo
