#pragma once
// The app-wide refresh: every live widget that shows texts, colours or settings registers once
// and has its refresh() called whenever the language, the theme, a UserData revision or the app
// configuration changes. Requests in one turn of the event loop make one refresh.
#include <QObject>
#include <QPointer>
#include <vector>

namespace tavo {

class Refreshable {
public:
    virtual ~Refreshable() = default;
    virtual void refresh() = 0;
};

class RefreshHub : public QObject {
    Q_OBJECT
public:
    static RefreshHub& instance();

    // Registers until the object is destroyed. Objects refresh in the order they registered.
    void add(QObject* object, Refreshable* target);
    void removeObject(QObject* object);

    // Coalesced: one refresh on the next turn of the event loop.
    void requestRefresh();
    // Refreshes every live registered object now.
    void refreshNow();

    int liveCount() const;

Q_SIGNALS:
    void refreshed();

private:
    struct Entry {
        QPointer<QObject> object;
        Refreshable* target;
    };
    std::vector<Entry> m_entries;
    bool m_scheduled = false;
};

} // namespace tavo
