#include "board/block.hpp"

#include <algorithm>
#include <utility>

#include "board/effects_manager.hpp"
#include "board/special_field.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace tilepath {

namespace {

// The removal of a block waits this long after the wrecking ball's record
// (the ball's fall takes as long).
constexpr float kDestroyDelay = 0.25f;
// A slide has arrived when the block is closer than this to its target.
constexpr float kArrivalDistance = 0.00001f;
// A turn has arrived when the two orientations' dot product exceeds this.
constexpr float kTurnArrivalDot = 0.999999f;

void RunOnUse(const BlockCommand& command) {
  if (SpecialField* field = command.CommandingField()) field->OnUse();
}

}  // namespace

Block::Block(const Block& other) : ComponentOf<Block>(other), isStatic(other.isStatic), roads(other.roads) {}

// --- command execution ---

void Block::EnterBusy() {
  ++movingBlockCount_;
  ++counted_;
  if (nudging_) {
    // A move starts from the block's cell, not from the middle of a bump.
    GetObject().SetLocalPosition(nudgeRest_);
    nudging_ = false;
    ++nudges_;
  }
}

void Block::LeaveBusy() {
  --movingBlockCount_;
  --counted_;
}

void Block::OnDestroy() {
  movingBlockCount_ -= counted_;
  counted_ = 0;
}

void Block::IssueCommands(CommandQueue commands) { TakeCommands(commands); }

void Block::TakeCommands(CommandQueue& commands) {
  currentCommands.clear();
  currentCommands.swap(commands);
  EnterBusy();
  ExecuteNextCommand();
}

void Block::EnqueueCommand(CommandPtr command) {
  if (!currentCommands.empty() || isMoving_) {
    currentCommands.push_back(std::move(command));
    return;
  }
  currentCommands.push_back(std::move(command));
  EnterBusy();
  ExecuteNextCommand();
}

void Block::ExecuteNextCommand() {
  if (currentCommands.empty()) {
    isMoving_ = false;
    LeaveBusy();
    HandleConnectionEffects();
    return;
  }
  isMoving_ = true;
  const CommandPtr command = currentCommands.pop_front();
  if (!command || !command->Consistent()) {
    // Only a broken record gets here; it is dropped and the queue goes on.
    engine::Log("Block '" + GetObject().Name() + "': a command record without its payload was dropped");
    ExecuteNextCommand();
    return;
  }
  switch (command->Type()) {
    case CommandType::Move:
      RunOnUse(*command);
      Move(static_cast<const tilepath::Move&>(*command).direction());
      return;
    case CommandType::Rotate: {
      const engine::Quat rotation = static_cast<const tilepath::Rotate&>(*command).rotation();
      // Left when the turn about the vertical axis, taken in -180..180, is
      // negative (anticlockwise seen from above).
      RotateRoads(engine::EulerAngles(rotation).y < 0.0f);
      RunOnUse(*command);
      Rotate(rotation);
      return;
    }
    case CommandType::Stop:
      RunOnUse(*command);
      Stop();
      return;
    case CommandType::Teleport:
      RunOnUse(*command);
      Teleport(static_cast<const tilepath::Teleport&>(*command).teleportTarget());
      return;
    case CommandType::Destroy:
      RunOnUse(*command);
      DestroyDelay(kDestroyDelay);
      return;
  }
  ExecuteNextCommand();  // a type outside the enumeration: skipped
}

void Block::Move(engine::IVec2 direction) { StartTask(SlideTask(direction)); }

void Block::Nudge(engine::IVec2 direction) {
  if (isStatic || isMoving_) return;
  if (!nudging_) nudgeRest_ = GetObject().LocalPosition();
  StartTask(NudgeTask(direction, ++nudges_));
}

engine::Task Block::NudgeTask(engine::IVec2 direction, int nudge) {
  nudging_ = true;
  const engine::Vec3 step(static_cast<float>(direction.x), 0.0f, static_cast<float>(direction.y));
  float t = 0.0f;
  while (nudge == nudges_ && !isMoving_) {
    // Out quickly, back more slowly: a bump, not a wobble.
    const float u = std::min(1.0f, t / kNudgeSeconds);
    const float out = u < 0.3f ? u / 0.3f : 1.0f - (u - 0.3f) / 0.7f;
    GetObject().SetLocalPosition(nudgeRest_ + step * (kNudgeDistance * out));
    if (u >= 1.0f) break;
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
  if (nudge == nudges_) nudging_ = false;
}

void Block::Rotate(engine::Quat deltaRotation) { StartTask(TurnTask(deltaRotation)); }

void Block::Teleport(engine::Vec3 toPos) {
  GetObject().SetPosition(toPos);
  ExecuteNextCommand();
}

void Block::Stop() {
  currentCommands.clear();
  ExecuteNextCommand();
}

void Block::DestroyDelay(float delay) { StartTask(RemovalTask(delay)); }

engine::Task Block::SlideTask(engine::IVec2 direction) {
  engine::Object& object = GetObject();
  const engine::Vec3 target = object.LocalPosition() + engine::Vec3(static_cast<float>(direction.x), 0.0f,
                                                                    static_cast<float>(direction.y));
  while (true) {
    // Arrival is tested before the motion, so a slide that lands in one frame
    // starts the next command in the following frame.
    if (glm::distance(object.LocalPosition(), target) < kArrivalDistance) {
      ExecuteNextCommand();
      co_return;
    }
    object.SetLocalPosition(
        engine::MoveTowards(object.LocalPosition(), target, moveSpeed * engine::Time::SmoothDeltaTime()));
    co_await engine::NextFrame();
  }
}

engine::Task Block::TurnTask(engine::Quat deltaRotation) {
  // The block goes on with its next command at once; the turn plays
  // alongside it.
  ExecuteNextCommand();
  engine::Object& object = GetObject();
  const engine::Quat target = object.Rotation() * deltaRotation;
  while (glm::dot(object.Rotation(), target) <= kTurnArrivalDot) {
    object.SetRotation(
        engine::RotateTowards(object.Rotation(), target, rotationSpeed * engine::Time::DeltaTime()));
    co_await engine::NextFrame();
  }
}

engine::Task Block::RemovalTask(float delay) {
  co_await engine::WaitSeconds(delay);
  LeaveBusy();
  GetObject().Destroy();
}

// --- roads ---

void Block::RotateRoads(bool left) {
  for (Road& road : roads) {
    for (engine::IVec3& end : road.ends) {
      end = left ? engine::IVec3{-end.y, end.x, end.z} : engine::IVec3{end.y, -end.x, end.z};
    }
  }
}

// --- neighbours and connection effects ---

void Block::SetNeighbours(NeighbourArray newNeighbours, MapRoadArray newMapRoads) {
  BeginNeighbourScan();
  for (std::size_t i = 0; i < directions.size(); ++i)
    SetNeighbour(i, newNeighbours[i].Get(), newMapRoads[i].Get());
}

template <class T>
bool Block::ContainsArr(const std::array<engine::Ref<T>, 4>& arr, const engine::Ref<T>& element) {
  for (const engine::Ref<T>& slot : arr) {
    if (slot && slot == element) return true;
  }
  return false;
}

void Block::HandleConnectionEffects() {
  EffectsManager* effects = EffectsManager::Instance();
  if (!effects) return;  // a board without its effects manager plays nothing
  const engine::Vec3 p = GetObject().Position();
  const engine::Quat sideways = engine::Euler(0.0f, 90.0f, 0.0f);
  for (std::size_t i = 0; i < directions.size(); ++i) {
    const int dx = directions[i].x;
    const int dy = directions[i].y;
    const engine::Quat rotation = dx != 0 ? sideways : engine::kIdentity;
    const float hx = 0.5f * static_cast<float>(dx);
    const float hy = 0.5f * static_cast<float>(dy);

    const Block* n = neighbours[i].Get();
    if (n && !n->IsMoving() && !ContainsArr(lastNeighbours, neighbours[i])) {
      if (HasRoadFrom({-dx, -dy, 0}) && n->HasRoadFrom({dx, dy, 0})) {
        effects->InstantiateRoadConenctionEffect(p + engine::Vec3(hx, 0.0f, hy), rotation);
      } else if (HasRoadFrom({-dx, -dy, 1}) && n->HasRoadFrom({dx, dy, 1})) {
        effects->InstantiateRoadConenctionEffect(p + engine::Vec3(hx, 0.5f, hy), rotation);
      }
    }

    const MapRoad* m = mapRoads[i].Get();
    if (m && !ContainsArr(lastMapRoads, mapRoads[i])) {
      const int ez = m->End().z;
      if (HasRoadFrom({-dx, -dy, ez})) {
        effects->InstantiateRoadConenctionEffect(p + engine::Vec3(hx, 0.5f * static_cast<float>(ez), hy),
                                                 rotation);
      }
    }
  }
}

}  // namespace tilepath
