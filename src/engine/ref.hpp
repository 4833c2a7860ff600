// Checked references to scene objects and components. A Ref reads as none
// once the thing it refers to has been removed, so nothing ever dangles.
//
// Every tracked thing owns a small life record that its Refs share: the thing
// marks it dead when it goes, and the last holder frees it. Everything runs on
// the main thread, so the counts are plain integers.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

// GCC 12 sees a use after free where a Ref is copied in a loop right after
// another Ref to the same life was dropped; the count keeps the life alive
// there, so that warning is off for these two functions.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
namespace detail {
struct Life {
  int holders = 1;  // the tracked thing itself and every Ref to it
  bool alive = true;
};
inline void Hold(Life* life) {
  if (life) ++life->holders;
}
inline void Drop(Life* life) {
  if (life && --life->holders == 0) delete life;
}
}  // namespace detail
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

// Base of everything a Ref can point at. A copy (a clone made from a
// template) gets a life of its own.
class Tracked {
 public:
  Tracked() : life_(new detail::Life) {}
  Tracked(const Tracked&) : life_(new detail::Life) {}
  Tracked& operator=(const Tracked&) { return *this; }
  ~Tracked() {
    life_->alive = false;
    detail::Drop(life_);
  }

  detail::Life* LifeRecord() const { return life_; }

 private:
  detail::Life* life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target)          // NOLINT(google-explicit-constructor)
      : target_(target), life_(target ? target->LifeRecord() : nullptr) {
    detail::Hold(life_);
  }
  template <class U>
  Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : Ref(static_cast<T*>(other.Get())) {}
  Ref(const Ref& other) : target_(other.target_), life_(other.life_) { detail::Hold(life_); }
  Ref(Ref&& other) noexcept
      : target_(std::exchange(other.target_, nullptr)), life_(std::exchange(other.life_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(target_, other.target_);
    std::swap(life_, other.life_);
    return *this;
  }
  ~Ref() { detail::Drop(life_); }

  // The target, or nullptr once it has been removed (or was never set).
  T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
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
  detail::Life* life_ = nullptr;
};

}  // namespace engine
