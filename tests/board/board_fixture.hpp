// Level scenes built by code for the board and roads tests: a board of a
// given size, blocks with roads on cells, special fields, map roads, barriers,
// an effects manager and a sound manager whose plays the headless platform
// records. Whole moves are driven through Map::Move and 60 fps frames.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/block.hpp"
#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "board/special_field.hpp"
#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "engine/stream.hpp"
#include "sound/sound_manager.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"

namespace tilepath {

// Reaches the private state the tests observe.
struct BoardTestPeer {
  static void RotateRoads(Block& block, bool left) { block.RotateRoads(left); }
  // The reference is to the live queue. It holds the records still to come; the one being carried
  // out has already been taken off.
  static const CommandQueue& Queue(const Block& block) { return block.currentCommands; }
  static const Block::NeighbourArray& LastNeighbours(const Block& block) { return block.lastNeighbours; }
  // Asks the map for the path a block on (x, y) would take without starting it: GetMoveList is
  // const, fills the path and writes the distance through its last argument.
  static CommandQueue MoveList(const Map& map, int x, int y, engine::IVec2 d, int& distance) {
    CommandQueue path;
    map.GetMoveList(x, y, d, path, distance);
    return path;
  }
  static int CompletionTests(const Map& map) { return map.completionTests_; }
  static bool Moved(const Map& map) { return map.moved; }
  static bool BlocksMovingLastFrame(const Map& map) { return map.blocksMovingLastFrame; }
  static bool CheckLevelCompleted(Map& map) { return map.CheckLevelCompleted(); }
  static void UseConveyorBelts(Map& map) { map.UseConveyorBelts(); }
  static void UsePostMoveFields(Map& map) { map.UsePostMoveFields(); }
  static const std::vector<engine::Ref<MapRoad>>& MapRoads(const Map& map) { return map.mapRoads; }
  static const BlockGrid& Blocks(const Map& map) { return map.blocks; }
};

}  // namespace tilepath

namespace boardtest {

using engine::IVec2;
using engine::IVec3;
using engine::Vec3;
using tilepath::Block;
using tilepath::Road;

// A straight piece across the cell, left to right or bottom to top.
inline Road Horizontal(int level = 0) { return Road{{{-1, 0, level}, {1, 0, level}}}; }
// An end is an offset from the cell's centre towards an edge, in board axes, followed by its
// level.
inline Road Vertical(int level = 0) { return Road{{{0, -1, level}, {0, 1, level}}}; }
inline Road Piece(std::vector<IVec3> ends) { return Road{std::move(ends)}; }

// Board y becomes scene z and height stays 0: cell (2, 3) has its centre at (2.5, 0, 3.5).
inline Vec3 CellCentre(IVec2 cell) {
  return {static_cast<float>(cell.x) + 0.5f, 0.0f, static_cast<float>(cell.y) + 0.5f};
}

// Slides end when a block is within 0.00001 of its target, so positions are
// compared with a tolerance.
inline ::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  if (glm::distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
         << expected.y << ", " << expected.z << ")";
}

// The samples are silent; the name is what counts, because Plays finds a recorded play by its
// clip's name.
inline std::shared_ptr<const engine::AudioClip> Clip(const std::string& name) {
  return std::make_shared<engine::AudioClip>(name, 8000, std::vector<std::int16_t>(800, 0));
}

// Adds the pieces of a level to the scene being built.
class BoardBuilder {
 public:
  // The builder keeps references to the scene and map, so it is good for the layout call it is
  // passed to and must not be stored beyond that scene.
  BoardBuilder(engine::Scene& scene, tilepath::Map& map) : scene_(scene), map_(map) {
    blocksRoot_ = &scene.CreateObject("Blocks");
    fieldsRoot_ = &scene.CreateObject("Fields");
  }

  engine::Scene& Scene() { return scene_; }

  // Places a block at a free scene position, which lets a test leave cell centres or the board.
  // Roads and the static flag are set after the component is added; that is early enough because
  // the map's set-up runs in the frame Build steps after the layout.
  Block& AddBlockAt(Vec3 position, std::vector<Road> roads = {}, bool isStatic = false,
                    std::string name = "") {
    if (name.empty()) name = "block" + std::to_string(blockCount_);
    // Named blocks are counted too, so a default name tells the block's place in the order of
    // adding: an unnamed third block is block2.
    ++blockCount_;
    engine::Object& object = scene_.CreateObject(name, blocksRoot_);
    object.SetLocalPosition(position);
    Block& block = object.AddComponent<Block>();
    block.isStatic = isStatic;
    block.roads = std::move(roads);
    // Registration here is what puts the block on the grid. The set-up takes the list in order, so
    // of two blocks on one cell the one added later is stored.
    map_.startingBlocks.emplace_back(&block);
    return block;
  }
  Block& AddBlock(IVec2 cell, std::vector<Road> roads = {}, bool isStatic = false, std::string name = "") {
    return AddBlockAt(CellCentre(cell), std::move(roads), isStatic, std::move(name));
  }

  // The kind serves as object name prefix and as clip name, so Plays("rotor") counts the uses of
  // all rotors on the board together. The field's own settings are left to the caller, which must
  // fill them before the layout returns.
  template <class Field>
  Field& AddField(IVec2 cell, const std::string& kind) {
    engine::Object& object = scene_.CreateObject(
        kind + "(" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ")", fieldsRoot_);
    object.SetLocalPosition(CellCentre(cell));
    object.AddComponent<engine::AudioSource>().clip = Clip(kind);
    Field& field = object.template AddComponent<Field>();
    map_.startingSpecialFields.emplace_back(&field);
    return field;
  }

  tilepath::ConveyorBelt& AddBelt(IVec2 cell, IVec2 direction) {
    auto& belt = AddField<tilepath::ConveyorBelt>(cell, "belt");
    belt.moveDir = direction;
    belt.renderer = &belt.GetObject().AddComponent<engine::MeshRenderer>();
    return belt;
  }
  // The angle is in degrees about the vertical axis; positive turns are clockwise seen from above.
  tilepath::Rotor& AddRotor(IVec2 cell, float yDegrees = 90.0f) {
    auto& rotor = AddField<tilepath::Rotor>(cell, "rotor");
    rotor.rotation = {0.0f, yDegrees, 0.0f};
    return rotor;
  }
  tilepath::Stopper& AddStopper(IVec2 cell) {
    auto& stopper = AddField<tilepath::Stopper>(cell, "stopper");
    stopper.GetObject().AddComponent<engine::ParticleSystem>();
    return stopper;
  }
  std::pair<tilepath::Teleporter*, tilepath::Teleporter*> AddTeleporters(IVec2 a, IVec2 b, int index = 0) {
    auto& first = AddField<tilepath::Teleporter>(a, "teleporter");
    auto& second = AddField<tilepath::Teleporter>(b, "teleporter");
    // Both teleporters must exist before the loop, as each is given the other's object. Running it
    // over the pair in both orders links them both ways, with one shared index and a spark system
    // of their own.
    for (auto [self, other] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
      self->teleporterIndex = index;
      self->otherTeleporter = &other->GetObject();
      self->ps = &scene_.CreateObject("sparks", &self->GetObject()).AddComponent<engine::ParticleSystem>();
    }
    return {&first, &second};
  }
  tilepath::WreckingBall& AddWreckingBall(IVec2 cell) {
    auto& wreck = AddField<tilepath::WreckingBall>(cell, "wreck");
    engine::Object& ball = scene_.CreateObject("ball", &wreck.GetObject());
    ball.SetLocalPosition({0.0f, tilepath::WreckingBall::kRestHeight, 0.0f});
    wreck.ball = &ball;
    wreck.dustParticles =
        &scene_.CreateObject("dust", &wreck.GetObject()).AddComponent<engine::ParticleSystem>();
    return wreck;
  }
  // The position is a cell just outside the grid and the end points from it to the cell it serves:
  // a road at (-1, 0) with end (1, 0, 0) serves (0, 0).
  tilepath::MapRoad& AddMapRoad(IVec2 position, IVec3 end) {
    engine::Object& object = scene_.CreateObject("map road");
    object.SetLocalPosition(CellCentre(position));
    auto& road = object.AddComponent<tilepath::MapRoad>();
    road.mapPosition = position;
    road.end = end;
    map_.startingMapRoads.emplace_back(&road);
    return road;
  }

 private:
  engine::Scene& scene_;
  tilepath::Map& map_;
  engine::Object* blocksRoot_;
  engine::Object* fieldsRoot_;
  int blockCount_ = 0;
};

struct EffectsSetup {
  int startingCount = 0;
  // True: an effect switches its object off when its burst ends, and the
  // template is off, so the pool reuses effects. False: every effect stays
  // on, so every connection leaves a new effect behind (each one a record of
  // where it was played).
  bool pooled = false;
  std::vector<Vec3> barriers;
};

// One road connection effect as it was played.
struct PlayedEffect {
  // Read from the effect when PlayedEffects is called, so a reused effect shows where it was
  // played last.
  Vec3 position;
  engine::Quat rotation;
};

// A test calls Build first, and may call it again for a fresh level. That replaces the scene, so
// block and field pointers taken from an earlier layout are stale afterwards, while counters, log
// and recorded plays start from nothing.
class BoardTest : public test::HeadlessEngine {
 protected:
  using Layout = std::function<void(BoardBuilder&)>;

  // Builds the level scene and runs its first frame (the set-up).
  void Build(IVec2 size, const Layout& layout, int worldID = 0, EffectsSetup setup = {}) {
    // Cleared before the scene opens, so that messages from the set-up are kept and a test can
    // count the log's lines exactly.
    engine::ClearLog();
    Open([&](engine::Scene& scene) {
      engine::Object& board = scene.CreateObject("Board");
      tilepath::Map& map = board.AddComponent<tilepath::Map>();
      map.mapSize = size;
      map.worldID = worldID;
      map.levelName = "test level";
      map_ = &map;

      engine::Object& effectsObject = scene.CreateObject("Effects");
      tilepath::EffectsManager& effects = effectsObject.AddComponent<tilepath::EffectsManager>();
      effects_ = &effects;
      effects.startingRoadConnectionEffectsCount = setup.startingCount;
      engine::Object& connection = scene.CreateTemplate("connection effect");
      auto& burst = connection.AddComponent<engine::ParticleSystem>();
      burst.deactivateOnEnd = setup.pooled;
      connection.SetActive(!setup.pooled);
      effects.roadConnectionEffectTemplate = &connection;
      engine::Object& dust = scene.CreateTemplate("barrier dust");
      dust.AddComponent<engine::ParticleSystem>();
      effects.barrierDestroyPSTemplate = &dust;
      engine::Object& barriers = scene.CreateObject("Barriers");
      for (std::size_t i = 0; i < setup.barriers.size(); ++i) {
        engine::Object& barrier = scene.CreateObject("barrier" + std::to_string(i), &barriers);
        barrier.SetLocalPosition(setup.barriers[i]);
        effects.roadBarrier.emplace_back(&barrier);
      }

      engine::Object& soundObject = scene.CreateObject("Sound");
      auto& sounds = soundObject.AddComponent<tilepath::SoundManager>();
      auto source = [&](const std::string& name) {
        auto& s = scene.CreateObject(name, &soundObject).AddComponent<engine::AudioSource>();
        s.clip = Clip(name);
        return &s;
      };
      sounds.slideSound = source("Slide");
      sounds.connectionSound = source("Connection");
      sounds.explosionSound = source("Explosion");
      sounds.buttonSound = source("ButtonClick");
      sounds.dingSound = source("Ding");
      sounds.successSound = source("Success");

      BoardBuilder builder(scene, map);
      if (layout) layout(builder);
    });
    // Each level starts with a clean record.
    platform_.Recorder().ClearPlays();
    moveStarted_ = moveCompleted_ = lvlCompleted_ = 0;
    completionTestsAtMoveCompleted_.clear();
    // The old subscriptions are dropped first, since they belong to the previous map. The new ones
    // are made before the first frame, so signals sent during it are counted as well.
    subscriptions_.Clear();
    subscriptions_.Add(
        map_->moveStartedStream().Subscribe([this](const engine::Signal&) { ++moveStarted_; }));
    subscriptions_.Add(map_->moveCompletedStream().Subscribe([this](const engine::Signal&) {
      ++moveCompleted_;
      // Noting the number of completion tests at each signal lets a test prove the order: 0 means
      // the post-move pass came before the test.
      completionTestsAtMoveCompleted_.push_back(tilepath::BoardTestPeer::CompletionTests(*map_));
    }));
    subscriptions_.Add(
        map_->lvlCompletedStream().Subscribe([this](const engine::Signal&) { ++lvlCompleted_; }));
    Frames(1);
  }

  tilepath::Map& map() { return *map_; }
  tilepath::EffectsManager& effects() { return *effects_; }

  // Steps frames until nothing moves and the turn cycle has handled the end
  // of the move (post-move passes and the completion test); returns how many.
  int Settle(int limit = 1200) {
    int frames = 0;
    // Standing still is not enough to stop on. The map notices the end of motion in the update
    // after it, and a swipe that moved nothing also waits for its completion test, so the two
    // flags keep the loop going until both are done.
    while (frames < limit && (map_->BlocksMoving() || tilepath::BoardTestPeer::Moved(*map_) ||
                              tilepath::BoardTestPeer::BlocksMovingLastFrame(*map_))) {
      Frames(1);
      ++frames;
    }
    return frames;
  }
  void Swipe(IVec2 direction) {
    map_->Move(direction);
    Settle();
  }

  int CompletionTests() const { return tilepath::BoardTestPeer::CompletionTests(*map_); }

  // Where the cell's block is in the scene, as a cell.
  static IVec2 SceneCell(const Block& block) {
    const Vec3 p = block.GetObject().Position();
    // Floor keeps positions left of the board apart: -0.3 gives -1, where truncation would give 0.
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.z))};
  }

  int Plays(const std::string& clip) { return test::PlayCount(platform_.Recorder(), clip); }
  std::vector<long long> PlayFrames(const std::string& clip) {
    std::vector<long long> frames;
    for (const auto& play : platform_.Recorder().Plays()) {
      if (play.clip == clip) frames.push_back(play.frame);
    }
    return frames;
  }

  // The connection effects played so far (with the non-pooled set-up every
  // effect is played exactly once).
  std::vector<PlayedEffect> PlayedEffects() const {
    std::vector<PlayedEffect> played;
    for (const auto& ref : effects_->RoadConnectionEffects()) {
      // Effects made in advance and not used yet have a play count of 0 and are left out, as are
      // references to removed ones.
      if (const engine::ParticleSystem* ps = ref.Get(); ps && ps->PlayCount() > 0) {
        played.push_back({ps->GetObject().LocalPosition(), ps->GetObject().LocalRotation()});
      }
    }
    return played;
  }

  static bool LoggedContaining(const std::string& text) {
    for (const std::string& line : engine::LoggedLines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  static int LinesContaining(const std::string& text) {
    int count = 0;
    for (const std::string& line : engine::LoggedLines())
      count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

  // Set by Build and null before it, so map() and effects() need a built level.
  tilepath::Map* map_ = nullptr;
  tilepath::EffectsManager* effects_ = nullptr;
  engine::SubscriptionBag subscriptions_;
  int moveStarted_ = 0;
  int moveCompleted_ = 0;
  int lvlCompleted_ = 0;
  std::vector<int> completionTestsAtMoveCompleted_;
};

}  // namespace boardtest
