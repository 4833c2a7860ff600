// A free-list allocator for small objects that are made and dropped in great
// numbers: the one-cell slide records of every swipe (made through
// std::allocate_shared), the life records of Refs, the shared state of frame
// tasks. A freed object's slot goes onto a list kept for its type and the
// next allocation of that type takes it back, so once the game has warmed up
// nothing reaches the general allocator. Slots are made in runs and kept for
// the life of the program; like the rest of the engine it is used on the
// main thread only.
//
// Under AddressSanitizer (ENGINE_POOL_BYPASS) the pool is bypassed, and so
// are the free lists of the frame tasks' coroutine frames (engine.cpp): every
// object and frame comes from the general allocator and goes back to it, so
// that one used after it was freed is still caught.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOL_BYPASS 1
#endif
#endif

template <class T>
class PoolAllocator {
 public:
  using value_type = T;

  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

  T* allocate(std::size_t count) {
    if (count != 1) return std::allocator<T>{}.allocate(count);
#ifndef ENGINE_POOL_BYPASS
    if (!freeList_) Refill();
    Slot* slot = freeList_;
    freeList_ = slot->next;
    return reinterpret_cast<T*>(slot->storage);
#else
    return reinterpret_cast<T*>(std::allocator<Slot>{}.allocate(1)->storage);
#endif
  }

  void deallocate(T* pointer, std::size_t count) noexcept {
    if (count != 1) {
      std::allocator<T>{}.deallocate(pointer, count);
      return;
    }
    Slot* slot = reinterpret_cast<Slot*>(pointer);
#ifndef ENGINE_POOL_BYPASS
    slot->next = freeList_;
    freeList_ = slot;
#else
    std::allocator<Slot>{}.deallocate(slot, 1);
#endif
  }

  friend bool operator==(const PoolAllocator&, const PoolAllocator&) noexcept { return true; }

 private:
  // Room for one object, or, while free, the link to the next free slot.
  union Slot {
    Slot* next;
    alignas(T) unsigned char storage[sizeof(T)];
  };

  // Takes slots a run at a time, so that objects made one after another lie
  // side by side in memory and a swipe touches fewer cache lines.
  static void Refill() {
    constexpr std::size_t kRun = 64;
    Slot* run = std::allocator<Slot>{}.allocate(kRun);
    for (std::size_t i = kRun; i-- > 0;) {
      run[i].next = freeList_;
      freeList_ = &run[i];
    }
  }

  static inline Slot* freeList_ = nullptr;
};

}  // namespace engine
