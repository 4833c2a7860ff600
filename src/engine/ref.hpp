// Checked references to scene objects and components. A Ref reads as none
// once the thing it refers to has been removed, so nothing ever dangles.
//
// Every tracked thing owns a small life record that its Refs share: the thing
// marks it dead when it goes, and the last holder frees it. Everything runs on
// the main thread, so the counts are plain integers.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "engine/pool.hpp"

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
// Life records come from a pool: records made one after another then lie
// side by side, and a swipe, which checks the records of every block on the
// board, touches a few cache lines instead of one per block.
inline Life* NewLife() { return ::new (static_cast<void*>(PoolAllocator<Life>{}.allocate(1))) Life{}; }
inline void Hold(Life* life) {
  if (life) ++life->holders;
}
inline void Drop(Life* life) {
  if (life && --life->holders == 0) {
    life->~Life();
    PoolAllocator<Life>{}.deallocate(life, 1);
  }
}
}  // namespace detail
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

// Base of everything a Ref can point at. A copy (a clone made from a
// template) gets a life of its own.
class Tracked {
 public:
  Tracked() : life_(detail::NewLife()) {}
  Tracked(const Tracked&) : life_(detail::NewLife()) {}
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
  // Exchanges two references without touching either count.
  friend void swap(Ref& a, Ref& b) noexcept {
    std::swap(a.target_, b.target_);
    std::swap(a.life_, b.life_);
  }

  // The target, or nullptr once it has been removed (or was never set).
  T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
  // True when this reference is the one Ref(target) would make: the same
  // target with the same life record (so a reference to a removed thing is
  // never the one to a new thing at the same address). Unlike Get() it reads
  // no life record, which makes it the cheap test before an assignment.
  bool Is(const T* target) const {
    return target_ == target && life_ == (target ? target->LifeRecord() : nullptr);
  }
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
