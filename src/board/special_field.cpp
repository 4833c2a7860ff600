#include "board/special_field.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "board/map.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace tilepath {

// --- SpecialField ---

void SpecialField::Awake() { sound = GetComponent<engine::AudioSource>(); }

void SpecialField::PlaySound() {
  if (engine::AudioSource* source = sound.Get()) source->Play();
}

// --- ConveyorBelt ---

void ConveyorBelt::Start() {
  SetCommand(std::make_shared<tilepath::Move>(CommandType::Move, this, moveDir));
  // The scroll is ambient: a board at rest is drawn at the engine's lower
  // rate for it (a belt level at rest: 1 frame in 3 instead of every one).
  if (engine::MeshRenderer* surface = renderer.Get()) surface->ambientMotion = true;
}

void ConveyorBelt::Update() {
  // Scrolls towards negative v at 0.5 texture units per second, without
  // wrapping; the texture repeats.
  if (engine::MeshRenderer* surface = renderer.Get()) {
    const float t = static_cast<float>(engine::Time::Now());
    surface->material.SetTextureOffset("_BaseMap", {0.0f, -0.5f * t});
  }
}

void ConveyorBelt::OnUse() { PlaySound(); }

// --- Rotor ---

void Rotor::Start() {
  SetCommand(std::make_shared<tilepath::Rotate>(CommandType::Rotate, this, engine::Euler(rotation)));
}

void Rotor::OnUse() { PlaySound(); }

// --- Stopper ---

void Stopper::Start() {
  SetCommand(std::make_shared<BlockCommand>(CommandType::Stop, this));
  particle = GetComponent<engine::ParticleSystem>();
}

void Stopper::OnUse() {
  PlaySound();
  if (engine::ParticleSystem* burst = particle.Get()) burst->Play();
}

// --- Teleporter ---

void Teleporter::Start() {
  // The target is fixed now, on the ground plane below the partner. Without
  // a partner there is no record, and the board leaves this teleporter idle.
  if (const engine::Object* partner = otherTeleporter.Get()) {
    const engine::Vec3 q = partner->Position();
    SetCommand(
        std::make_shared<tilepath::Teleport>(CommandType::Teleport, this, engine::Vec3{q.x, 0.0f, q.z}));
  }
}

void Teleporter::OnUse() {
  PlaySound();
  if (engine::ParticleSystem* burst = ps.Get()) burst->Play();
}

// --- WreckingBall ---

void WreckingBall::Start() { SetCommand(std::make_shared<tilepath::Destroy>(CommandType::Destroy, this)); }

void WreckingBall::OnUse() {
  StopAllTasks();  // a wreck still in progress restarts from where the ball is
  StartTask(WreckTask());
}

// The ball has reached its place relative to the field, yet its height in the
// scene is not the one the wreck waits for: the field is not at height 0, or
// its parents are turned or scaled. Without this the wreck would wait forever.
void WreckingBall::NoteUnreachableHeight(float wanted) {
  if (loggedUnreachable_) return;
  loggedUnreachable_ = true;
  const engine::Vec3 p = GetObject().Position();
  std::string level = "?";
  if (const Map* map = Map::instance()) level = map->levelName;
  engine::Log("Level '" + level + "': the wrecking ball at cell (" +
              std::to_string(static_cast<int>(std::floor(p.x))) + ", " +
              std::to_string(static_cast<int>(std::floor(p.z))) + ") can never reach height " +
              std::to_string(static_cast<int>(wanted)) + "; it goes on as if it had");
}

engine::Task WreckingBall::WreckTask() {
  const engine::Vec3 ground{0.0f, 0.0f, 0.0f};
  const engine::Vec3 rest{0.0f, kRestHeight, 0.0f};
  // Fall.
  while (engine::Object* b = ball.Get()) {
    if (b->Position().y == 0.0f) break;
    if (b->LocalPosition() == ground) {
      NoteUnreachableHeight(0.0f);
      break;
    }
    b->SetLocalPosition(
        engine::MoveTowards(b->LocalPosition(), ground, kFallSpeed * engine::Time::DeltaTime()));
    co_await engine::NextFrame();
  }
  // Impact.
  PlaySound();
  if (engine::ParticleSystem* dust = dustParticles.Get()) dust->Play();
  // Rise.
  while (engine::Object* b = ball.Get()) {
    if (b->Position().y == kRestHeight) break;
    if (b->LocalPosition() == rest) {
      NoteUnreachableHeight(kRestHeight);
      break;
    }
    b->SetLocalPosition(
        engine::MoveTowards(b->LocalPosition(), rest, kRiseSpeed * engine::Time::DeltaTime()));
    co_await engine::NextFrame();
  }
}

}  // namespace tilepath
