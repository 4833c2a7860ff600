// The command records a block executes: one record per cell of a slide, plus
// the records of the special fields it meets. Records are plain, immutable
// data; a field builds its one record before its first frame and hands the
// same record to every block it acts on, so records are shared (CommandPtr).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math.hpp"
#include "engine/pool.hpp"
#include "engine/ref.hpp"

namespace tilepath {

class SpecialField;

enum class CommandType : std::int32_t { Move = 0, Rotate = 1, Stop = 2, Teleport = 3, Destroy = 4 };

// The base record; a plain BlockCommand is a stop record. The record's class
// must agree with its Type: the block reads the payload of the class that the
// Type names.
class BlockCommand {
 public:
  BlockCommand(CommandType type, SpecialField* commandingField);
  // A record issued by no field.
  explicit BlockCommand(CommandType type) : type_(type) {}

  CommandType Type() const { return type_; }
  // True when the record's class carries the payload its Type names (a stop
  // or destroy reads no payload, so any record may carry those).
  bool Consistent() const {
    const bool needsPayload =
        type_ == CommandType::Move || type_ == CommandType::Rotate || type_ == CommandType::Teleport;
    return !needsPayload || payloadClass_ == type_;
  }
  // The field that issued the command; none for the plain slide steps of a
  // swipe, and none once that field has been removed.
  SpecialField* CommandingField() const { return commandingField_.Get(); }

 private:
  friend class Move;
  friend class Rotate;
  friend class Teleport;
  friend class Destroy;

  CommandType type_;
  CommandType payloadClass_ = CommandType::Stop;  // which class built the record
  engine::Ref<SpecialField> commandingField_;
};

// One cell of slide along `direction` (grid x along scene x, grid y along
// scene z).
class Move : public BlockCommand {
 public:
  Move(CommandType type, SpecialField* commandingField, engine::IVec2 direction);
  // A plain slide step, issued by no field.
  explicit Move(engine::IVec2 direction) : BlockCommand(CommandType::Move), direction_(direction) {
    payloadClass_ = CommandType::Move;
  }
  engine::IVec2 direction() const { return direction_; }

 private:
  engine::IVec2 direction_;
};

// A turn relative to the block's current orientation.
class Rotate : public BlockCommand {
 public:
  Rotate(CommandType type, SpecialField* commandingField, engine::Quat rotation);
  engine::Quat rotation() const { return rotation_; }

 private:
  engine::Quat rotation_;
};

// A jump to a scene position.
class Teleport : public BlockCommand {
 public:
  Teleport(CommandType type, SpecialField* commandingField, engine::Vec3 target);
  engine::Vec3 teleportTarget() const { return teleportTarget_; }

 private:
  engine::Vec3 teleportTarget_;
};

// Removal of the block a quarter of a second later.
class Destroy : public BlockCommand {
 public:
  Destroy(CommandType type, SpecialField* commandingField);
};

using CommandPtr = std::shared_ptr<const BlockCommand>;

// A plain one-cell slide step along `direction`, as a swipe's path holds one
// per cell. Every swipe makes such a step for each cell each block moves, so
// the steps come from a pool instead of the general allocator.
inline CommandPtr NewSlideStep(engine::IVec2 direction) {
  return std::allocate_shared<Move>(engine::PoolAllocator<Move>{}, direction);
}

// First in, first out: a vector with a read position, so that a whole path
// costs one allocation.
class CommandQueue {
 public:
  using const_iterator = std::vector<CommandPtr>::const_iterator;

  CommandQueue() = default;
  CommandQueue(std::initializer_list<CommandPtr> commands) : items_(commands) {}

  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }
  const CommandPtr& front() const { return items_[head_]; }
  const_iterator begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  const_iterator end() const { return items_.end(); }

  void reserve(std::size_t count) { items_.reserve(count); }
  void push_back(CommandPtr command) { items_.push_back(std::move(command)); }
  // Takes the first command off the queue; the queue must not be empty.
  CommandPtr pop_front() {
    CommandPtr first = std::move(items_[head_++]);
    if (empty()) clear();
    return first;
  }
  void clear() {
    items_.clear();
    head_ = 0;
  }
  void swap(CommandQueue& other) noexcept {
    items_.swap(other.items_);
    std::swap(head_, other.head_);
  }

 private:
  std::vector<CommandPtr> items_;
  std::size_t head_ = 0;
};

}  // namespace tilepath
