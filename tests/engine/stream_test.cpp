/*
 * Drives a Subject with values and compares what its subscribers recorded. Subscribing through
 * AsStream returns a Subscription, and delivery lasts only while that handle is alive and not
 * disposed, so the tests keep each handle in a named local. The lambdas write to locals by
 * reference, and Publish runs them before it returns, which lets each check follow its publish
 * directly.
 */
#include "engine/stream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Signal;
using engine::Subject;
using engine::Subscription;

TEST(Stream, SubscribersRunSynchronouslyInSubscriptionOrder) {
  Subject<int> subject;
  std::vector<std::string> heard;
  Subscription a = subject.AsStream().Subscribe([&](int v) { heard.push_back("a" + std::to_string(v)); });
  Subscription b = subject.AsStream().Subscribe([&](int v) { heard.push_back("b" + std::to_string(v)); });
  subject.Publish(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1"})) << "delivered inside Publish";
  subject.Publish(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

// The 1 that arrives while the filter is closed is dropped, not held back: opening it later lets
// only 2 through.
TEST(Stream, FilterIsEvaluatedWhenAValueArrives) {
  Subject<int> subject;
  bool open = false;
  std::vector<int> passed;
  Subscription s = subject.AsStream().Where([&](const int&) { return open; }).Subscribe([&](int v) {
    passed.push_back(v);
  });
  subject.Publish(1);
  open = true;
  subject.Publish(2);
  open = false;
  subject.Publish(3);
  EXPECT_EQ(passed, (std::vector<int>{2}));
}

TEST(Stream, MergeDeliversBothSourcesAsTheyArrive) {
  Subject<int> first;
  Subject<int> second;
  std::vector<int> heard;
  Subscription s = first.AsStream().Merge(second.AsStream()).Subscribe([&](int v) { heard.push_back(v); });
  first.Publish(1);
  second.Publish(2);
  first.Publish(3);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
  // One handle stands for the subscriptions to both sources, so disposing it has to bring both
  // counts to zero.
  s.Dispose();
  first.Publish(4);
  second.Publish(5);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(first.SubscriberCount(), 0u);
  EXPECT_EQ(second.SubscriberCount(), 0u);
}

TEST(Stream, UnsubscribingDuringAPublishStopsLaterDeliveries) {
  Subject<Signal> subject;
  int firstCalls = 0;
  int secondCalls = 0;
  // Declared empty ahead of the first subscriber, whose lambda captures it by reference, and
  // filled only afterwards so that it comes second in delivery order. The second publish disposes
  // it again, which must do nothing.
  Subscription second;
  Subscription first = subject.AsStream().Subscribe([&](const Signal&) {
    ++firstCalls;
    second.Dispose();  // the second subscriber is not called by this publish
  });
  second = subject.AsStream().Subscribe([&](const Signal&) { ++secondCalls; });
  subject.Publish({});
  subject.Publish({});
  EXPECT_EQ(firstCalls, 2);
  EXPECT_EQ(secondCalls, 0);
}

TEST(Stream, SubscriptionsEndWithTheirHandleAndOutliveTheirPublisherSafely) {
  auto subject = std::make_unique<Subject<int>>();
  int calls = 0;
  {
    Subscription s = subject->AsStream().Subscribe([&](int) { ++calls; });
    subject->Publish(1);
  }
  // The handle ended with the inner scope, so this value reaches nobody and the count stays at 1.
  subject->Publish(2);
  EXPECT_EQ(calls, 1);
  Subscription late = subject->AsStream().Subscribe([&](int) { ++calls; });
  subject.reset();  // the handle outlives the publisher; disposing it is harmless
  late.Dispose();
  // A copied publisher (a copied component) starts with no subscribers.
  Subject<int> original;
  Subscription kept = original.AsStream().Subscribe([&](int) { ++calls; });
  Subject<int> copy(original);
  copy.Publish(3);
  EXPECT_EQ(calls, 1);
}

}  // namespace
