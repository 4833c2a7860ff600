// Special fields: components lying on one cell of the board. Each kind builds,
// before its first frame, the one command record it hands to every block it
// acts on, and has an action (OnUse) that the block runs when it executes that
// record. Rotors and stoppers act during a slide, the other kinds after a
// move. Kinds are told apart by their exact class (they are final).
#pragma once

#include "board/block_command.hpp"
#include "engine/audio.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/particles.hpp"
#include "engine/render.hpp"
#include "engine/task.hpp"

namespace tilepath {

class SpecialField : public engine::Component {
 public:
  // The record handed to blocks; built before the first frame.
  const CommandPtr& Command() const { return command_; }
  // The field's action, run by the block executing its record.
  virtual void OnUse() = 0;

  // The audio source on the field's own object (set when created; any
  // authored value is replaced).
  engine::Ref<engine::AudioSource> sound;

 protected:
  void Awake() override;
  void SetCommand(CommandPtr command) { command_ = std::move(command); }
  void PlaySound();

 private:
  CommandPtr command_;
};

// Carries a block resting on it one cell along `moveDir` after a move.
class ConveyorBelt final : public engine::ComponentOf<ConveyorBelt, SpecialField> {
 public:
  // --- authored (public in C++ so that the scene builder can set them) ---
  engine::IVec2 moveDir{1, 0};
  // The drawn belt surface whose texture scrolls.
  engine::Ref<engine::MeshRenderer> renderer;

  void OnUse() override;
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(renderer); }

 protected:
  void Start() override;
  void Update() override;
};

// Turns a block that slides onto it by `rotation`.
class Rotor final : public engine::ComponentOf<Rotor, SpecialField> {
 public:
  // --- authored (public in C++) ---
  // The turn as angles in degrees about scene x, y (vertical, positive
  // clockwise seen from above) and z.
  engine::Vec3 rotation{0.0f, 90.0f, 0.0f};

  void OnUse() override;

 protected:
  void Start() override;
};

// Ends a slide on its cell.
class Stopper final : public engine::ComponentOf<Stopper, SpecialField> {
 public:
  void OnUse() override;

 protected:
  void Start() override;

 private:
  // The particle system on the stopper's own object, found before the first
  // frame.
  engine::Ref<engine::ParticleSystem> particle;
};

// Exchanges the blocks resting on the two teleporters of a pair.
class Teleporter final : public engine::ComponentOf<Teleporter, SpecialField> {
 public:
  // --- authored ---
  // The pair number, equal on both teleporters of a pair.
  int teleporterIndex = 0;
  // The partner teleporter's object.
  engine::Ref<engine::Object> otherTeleporter;
  // Played when a block is sent off from this teleporter (private in the
  // design; public in C++ so that the builder can set it).
  engine::Ref<engine::ParticleSystem> ps;

  void OnUse() override;
  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(otherTeleporter);
    map.Remap(ps);
  }

 protected:
  void Start() override;
};

// Destroys a block resting on it after a move, with a falling ball.
class WreckingBall final : public engine::ComponentOf<WreckingBall, SpecialField> {
 public:
  // --- authored (public in C++) ---
  // The ball, a child of the field's object, resting at (0, 10, 0) above it.
  engine::Ref<engine::Object> ball;
  // Played when the ball hits the ground.
  engine::Ref<engine::ParticleSystem> dustParticles;

  // Fall and rise speeds in scene units per second.
  static constexpr float kFallSpeed = 40.0f;
  static constexpr float kRiseSpeed = 5.0f;
  static constexpr float kRestHeight = 10.0f;

  void OnUse() override;
  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(ball);
    map.Remap(dustParticles);
  }

 protected:
  void Start() override;

 private:
  engine::Task WreckTask();
  // The wreck found a height it can never reach; logs once per field.
  void NoteUnreachableHeight(float wanted);

  bool loggedUnreachable_ = false;
};

}  // namespace tilepath
