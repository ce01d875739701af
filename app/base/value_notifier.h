#pragma once
// Change notifiers: a QObject with changed(); ValueNotifier<T> holds one value and notifies
// only when it really changes. Listeners connect with a context object.
#include <QObject>
#include <utility>

namespace tavo {

class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

template <class T>
class ValueNotifier : public ChangeNotifier {
public:
    explicit ValueNotifier(T initial = T{}, QObject* parent = nullptr)
        : ChangeNotifier(parent), m_value(std::move(initial)) {}

    const T& value() const { return m_value; }
    void setValue(T v)
    {
        if (v == m_value)
            return;
        m_value = std::move(v);
        notifyListeners();
    }

private:
    T m_value;
};

// Integer revision counters: a writer bumps by one to announce a change.
class RevisionNotifier : public ValueNotifier<int> {
public:
    using ValueNotifier<int>::ValueNotifier;
    void bump() { setValue(value() + 1); }
};

} // namespace tavo
