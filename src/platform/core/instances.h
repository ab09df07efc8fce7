#pragma once

#include "platform/core/life_token.h"

namespace kb {

/// The class-wide `instances` of a behaviour class: set by `_MakeInstance` (only while empty) or
/// `_MakeSingleInstance`, and empty again once its object is gone.
///
///     static inline kb::Instances<player> instances;
///     void _MakeInstance() { instances.make(this); }
template <class T>
class Instances {
  public:
    /// Takes `self` when the slot is empty; returns true when it did.
    bool make(T* self) {
        if (ref_.get() != nullptr)
            return false;
        ref_.reset(self);
        return true;
    }
    /// The live instance, or null.
    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.get(); }
    explicit operator bool() const { return ref_.get() != nullptr; }
    bool operator==(const T* other) const { return ref_.get() == other; }
    /// Forgets the instance.
    void clear() { ref_.reset(); }

  private:
    Ref<T> ref_;
};

}  // namespace kb
