#pragma once
// Base of everything the engine tracks, and the typed handle that turns null
// once its object is destroyed.
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

class World;
class Object;
namespace detail {
struct TaskPromiseBase;
void CancelTasksOwnedBy(Object&);
}  // namespace detail

/// A slot index plus a generation; generation 0 is the null handle.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return generation != 0; }
};

class Object {
public:
    /// Marks engine objects for code that must not need the complete type.
    using EngineObjectTag = void;

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        if (m_tasks) detail::CancelTasksOwnedBy(*this);
    }

    ObjectId GetId() const { return m_id; }
    /// Unique for the process, never reused.
    int GetInstanceID() const { return m_instanceId; }
    /// True between Destroy and the end of the frame that carries it out.
    bool IsDestroyPending() const { return m_destroyPending; }

    std::string name;

private:
    friend class World;
    friend struct detail::TaskPromiseBase;
    friend void detail::CancelTasksOwnedBy(Object&);
    ObjectId m_id{};
    detail::TaskPromiseBase* m_tasks = nullptr;  // unfinished member tasks, newest first
    int m_instanceId = 0;
    bool m_destroyPending = false;
};

/// Raised when code reaches through a null or destroyed reference; the frame
/// loop catches it and logs it, so one component reaching for an object that
/// is gone ends only its own hook, never the frame for the others.
class NullReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
/// The live world's slot table; Ref<T> reads it directly so a lookup is one
/// bounds check and one compare.
extern std::vector<Slot>* g_slots;

inline Object* Resolve(ObjectId id) {
    if (!g_slots || id.index >= g_slots->size()) return nullptr;
    const Slot& s = (*g_slots)[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}
[[noreturn]] void ThrowNullReference(const char* typeName);
}  // namespace detail

/// Typed handle to an engine object. Reads as a pointer, turns null when the
/// object is destroyed, never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_id(p ? static_cast<const Object*>(p)->GetId() : ObjectId{}) {}
    Ref(T& p) : m_id(static_cast<const Object&>(p).GetId()) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return static_cast<T*>(detail::Resolve(m_id)); }
    T* operator->() const {
        T* p = get();
        if (!p) detail::ThrowNullReference(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(const Ref& o) const { return m_id == o.m_id || (!get() && !o.get()); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    ObjectId id() const { return m_id; }
    void reset() { m_id = {}; }

    /// The same object as another type, or null when it is not one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    ObjectId m_id{};
};

}  // namespace engine
