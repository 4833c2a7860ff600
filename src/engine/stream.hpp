// Event streams: a publisher of values of one type (Subject), its subscribing
// side (Stream) with filters and merges, and subscription handles.
//
// Publishing runs every subscriber synchronously, in subscription order, inside
// the Publish call. A subscriber that unsubscribes during a publish is not
// called again; one that subscribes during a publish is first called on the
// next publish. A Subscription unsubscribes when it is disposed or destroyed,
// so a component that keeps its subscriptions as members never hears a value
// after it is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// The value of streams that only announce that something happened.
struct Signal {
  friend bool operator==(Signal, Signal) { return true; }
};

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> dispose) : dispose_(std::move(dispose)) {}
  Subscription(Subscription&& other) noexcept : dispose_(std::exchange(other.dispose_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Dispose();
      dispose_ = std::exchange(other.dispose_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Dispose(); }

  void Dispose() {
    if (auto dispose = std::exchange(dispose_, nullptr)) dispose();
  }
  bool Active() const { return static_cast<bool>(dispose_); }

 private:
  std::function<void()> dispose_;
};

// Keeps subscriptions for as long as its owner lives.
class SubscriptionBag {
 public:
  SubscriptionBag() = default;
  SubscriptionBag(SubscriptionBag&&) = default;
  SubscriptionBag& operator=(SubscriptionBag&&) = default;
  // Not copyable: a component that holds subscriptions is never copied.
  SubscriptionBag(const SubscriptionBag&) = delete;
  SubscriptionBag& operator=(const SubscriptionBag&) = delete;
  void Add(Subscription subscription) { items_.push_back(std::move(subscription)); }
  void Clear() { items_.clear(); }
  std::size_t Size() const { return items_.size(); }

 private:
  std::vector<Subscription> items_;
};

template <class T>
class Stream {
 public:
  using Handler = std::function<void(const T&)>;
  using SubscribeFn = std::function<Subscription(Handler)>;

  Stream() = default;
  explicit Stream(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  [[nodiscard]] Subscription Subscribe(Handler handler) const {
    if (!subscribe_) return {};
    return subscribe_(std::move(handler));
  }

  // Passes on only the values for which `predicate` holds when they arrive.
  Stream Where(std::function<bool(const T&)> predicate) const {
    SubscribeFn source = subscribe_;
    return Stream([source, predicate](Handler handler) {
      if (!source) return Subscription{};
      return source([predicate, handler](const T& value) {
        if (predicate(value)) handler(value);
      });
    });
  }

  // Delivers the values of both streams, each as it is published.
  Stream Merge(const Stream& other) const {
    SubscribeFn first = subscribe_;
    SubscribeFn second = other.subscribe_;
    return Stream([first, second](Handler handler) {
      auto a = std::make_shared<Subscription>(first ? first(handler) : Subscription{});
      auto b = std::make_shared<Subscription>(second ? second(handler) : Subscription{});
      return Subscription([a, b] {
        a->Dispose();
        b->Dispose();
      });
    });
  }

 private:
  SubscribeFn subscribe_;
};

template <class T>
class Subject {
 public:
  Subject() = default;
  // A copied component gets a publisher of its own, with no subscribers.
  Subject(const Subject&) : core_(std::make_shared<Core>()) {}
  Subject& operator=(const Subject&) { return *this; }

  void Publish(const T& value) const {
    const std::vector<std::shared_ptr<Entry>> snapshot = core_->entries;
    for (const auto& entry : snapshot) {
      if (entry->alive) entry->handler(value);
    }
  }

  Stream<T> AsStream() const {
    std::weak_ptr<Core> weak = core_;
    return Stream<T>([weak](typename Stream<T>::Handler handler) {
      auto core = weak.lock();
      if (!core) return Subscription{};
      auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
      core->entries.push_back(entry);
      return Subscription([weak, entry] {
        entry->alive = false;
        if (auto alive = weak.lock()) {
          auto& list = alive->entries;
          for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == entry) {
              list.erase(it);
              break;
            }
          }
        }
      });
    });
  }

  std::size_t SubscriberCount() const { return core_->entries.size(); }

 private:
  struct Entry {
    typename Stream<T>::Handler handler;
    bool alive;
  };
  struct Core {
    std::vector<std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace engine
