// Checked references to scene objects and components. A Ref reads as none
// once the thing it refers to has been removed, so nothing ever dangles.
#pragma once

#include <cstddef>
#include <memory>

namespace engine {

// Base of everything a Ref can point at: owns the liveness token that every
// Ref watches. A copy (a clone made from a template) gets a token of its own.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) : token_(std::make_shared<char>(0)) {}
  Tracked& operator=(const Tracked&) { return *this; }
  ~Tracked() = default;

  std::weak_ptr<char> Token() const { return token_; }

 private:
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target)          // NOLINT(google-explicit-constructor)
      : target_(target) {
    if (target) token_ = target->Token();
  }
  template <class U>
  Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : Ref(static_cast<T*>(other.Get())) {}

  // The target, or nullptr once it has been removed (or was never set).
  T* Get() const { return token_.expired() ? nullptr : target_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return a.Get() == b.Get();
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace engine
