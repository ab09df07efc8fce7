#pragma once

#include <memory>

namespace kb {

/// A weak handle that expires when the thing it was taken from is gone (an object, a behaviour). HTTP
/// requests and timed sequences keep one of their owner so nothing is delivered to a dead owner.
using LifeToken = std::weak_ptr<const void>;

/// Owned by whatever a `LifeToken` watches; moving or copying is not allowed.
class LifeAnchor {
  public:
    LifeAnchor() : anchor_(std::make_shared<char>(0)) {}
    LifeAnchor(const LifeAnchor&) = delete;
    LifeAnchor& operator=(const LifeAnchor&) = delete;

    LifeToken token() const { return anchor_; }
    /// Expires every token taken so far (used when an object is destroyed before its memory goes).
    void expire() { anchor_.reset(); }
    bool alive() const { return anchor_ != nullptr; }

  private:
    std::shared_ptr<const void> anchor_;
};

/// A non-owning pointer that reads as null once its target is gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* target) { reset(target); }  // NOLINT: implicit from a pointer on purpose

    void reset(T* target = nullptr) {
        ptr_ = target;
        token_ = target ? target->token() : LifeToken{};
    }
    T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

  private:
    T* ptr_ = nullptr;
    LifeToken token_;
};

}  // namespace kb
