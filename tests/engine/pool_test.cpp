// The free-list allocator behind the records every swipe makes.
#include "engine/pool.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

struct Record {
  int id;
  double payload;
};

TEST(PoolAllocatorTest, LiveObjectsKeepTheirOwnStorageWhileOthersAreFreedAndMade) {
  // Made and dropped in waves, as swipes make slide records and slides drop
  // them: no two live objects may ever share storage.
  std::vector<std::shared_ptr<Record>> live;
  int next = 0;
  for (int wave = 0; wave < 4; ++wave) {
    for (int i = 0; i < 16; ++i) {
      live.push_back(std::allocate_shared<Record>(engine::PoolAllocator<Record>{}, Record{next, next * 0.5}));
      ++next;
    }
    for (std::size_t i = 0; i < live.size(); i += 3) live[i].reset();
    std::erase(live, nullptr);
  }
  std::set<const Record*> addresses;
  for (const auto& record : live) {
    EXPECT_EQ(record->payload, record->id * 0.5) << "record " << record->id << " was overwritten";
    addresses.insert(record.get());
  }
  EXPECT_EQ(addresses.size(), live.size());
}

TEST(PoolAllocatorTest, FreedStorageIsTakenBackAndArraysUseTheGeneralAllocator) {
  engine::PoolAllocator<Record> pool;
  Record* first = pool.allocate(1);
  pool.deallocate(first, 1);
  // An array neither takes the freed slot nor leaves its storage on the free
  // list when it goes.
  Record* array = pool.allocate(4);
  for (int i = 0; i < 4; ++i) array[i] = {i, i * 2.0};
  pool.deallocate(array, 4);
  Record* again = pool.allocate(1);
#ifndef ENGINE_POOL_BYPASS
  EXPECT_NE(array, first) << "an array was given a single slot";
  EXPECT_EQ(again, first) << "the last freed slot comes back first, whatever arrays came and went";
#endif
  pool.deallocate(again, 1);

  // A vector's buffer is an array: its elements keep their values as it grows.
  std::vector<Record, engine::PoolAllocator<Record>> records;
  for (int i = 0; i < 100; ++i) records.push_back({i, i * 2.0});
  for (int i = 0; i < 100; ++i) EXPECT_EQ(records[static_cast<std::size_t>(i)].payload, i * 2.0);
}

}  // namespace
