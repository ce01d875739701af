#pragma once
// Registry of platform facilities. The host registers the Linux implementations at start-up,
// tests register fakes; the application only asks for an interface.
#include <memory>
#include <typeindex>

namespace tavo {

class Facilities {
public:
    template <class T>
    static void set(std::shared_ptr<T> facility)
    {
        setRaw(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(facility)));
    }

    // nullptr when nothing was registered for T.
    template <class T>
    static T* get()
    {
        return static_cast<T*>(getRaw(std::type_index(typeid(T))));
    }

    template <class T>
    static void remove()
    {
        setRaw(std::type_index(typeid(T)), nullptr);
    }

    static void clear();

private:
    static void setRaw(std::type_index type, std::shared_ptr<void> facility);
    static void* getRaw(std::type_index type);
};

} // namespace tavo
