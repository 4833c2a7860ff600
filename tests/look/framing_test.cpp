// The level's camera as a player sees it, projected through the built scene
// of every shipped level at every screen shape the game supports: the board
// and its map roads fill the space the display leaves them and are never
// cut off, and a resting wrecking ball hangs out of sight but is seen over
// the board through the end of its fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/map.hpp"
#include "board/special_field.hpp"
#include "format/level_file.hpp"
#include "level/level_scene.hpp"
#include "look/board_framing.hpp"
#include "look/field_looks.hpp"
#include "look/screen_layout.hpp"
#include "progress/catalogue.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::IVec2;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

const std::string kContent = TILEPATH_CONTENT_DIR;
const std::string kTestLevels = std::string(TILEPATH_SOURCE_DIR) + "/tests/data/levels";

// 9:21 and 9:16 upright, a 9:19.5 phone, 3:4, and 16:9 and 21:9 sideways.
const IVec2 kScreens[] = {{1080, 2520}, {780, 1688}, {1080, 1920}, {1440, 1920}, {1920, 1080}, {2520, 1080}};

struct ShippedLevel {
  std::string name;
  tilepath::LevelFile file;
  int world = 0;
};

const std::vector<ShippedLevel>& Shipped() {
  static const std::vector<ShippedLevel> levels = [] {
    std::vector<ShippedLevel> all;
    std::string error;
    const auto list = tilepath::LoadCatalogue(kContent + "/catalogue.json", error);
    EXPECT_TRUE(list) << error;
    if (!list) return all;
    for (const auto& world : list->worlds) {
      for (const auto& level : world.levels) {
        auto file = tilepath::LoadLevelFile(kContent + "/" + level.file, error);
        EXPECT_TRUE(file) << error;
        if (file) all.push_back({level.file, *file, world.ID});
      }
    }
    return all;
  }();
  return levels;
}

std::string ScreenName(IVec2 screen) { return std::to_string(screen.x) + "x" + std::to_string(screen.y); }

class Framing : public test::HeadlessEngine {
 public:
  tilepath::LevelSceneParts Build(const ShippedLevel& level, IVec2 screen) {
    platform_.SetScreenSize(screen);
    tilepath::LevelSceneParts parts;
    Open([&](engine::Scene& scene) {
      parts = tilepath::BuildLevelScene(scene, level.file, {level.world, level.name});
    });
    Frames(1);
    return parts;
  }

  std::vector<tilepath::WreckingBall*> Balls() { return engine_.FindComponents<tilepath::WreckingBall>(); }

  // The part of the screen left to the board, in pixels.
  Rect FreeArea() const {
    const Vec2 size(platform_.ScreenSize());
    const Rect share = tilepath::BoardArea(platform_.ScreenSize());
    return Rect{share.min * size, share.max * size};
  }

  // Whether any of a ball of `radius` round `centre` lies in the camera's
  // view: in front of it and within each of the view's four sides.
  bool OnScreen(const engine::Camera& camera, const Vec3& centre, float radius) const {
    const Vec3 p = Vec3(camera.View() * engine::Vec4(centre, 1.0f));
    const Vec2 size(platform_.ScreenSize());
    const float tanV = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float tanH = tanV * size.x / size.y;
    if (p.z < camera.nearClip - radius) return false;
    return (std::abs(p.x) - tanH * p.z) / std::sqrt(1.0f + tanH * tanH) < radius &&
           (std::abs(p.y) - tanV * p.z) / std::sqrt(1.0f + tanV * tanV) < radius;
  }

  // The whole ball within `area`.
  static bool Within(const engine::Camera& camera, const Vec3& centre, float radius, const Rect& area) {
    for (const Vec3 d :
         {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
      const Vec3 p = camera.WorldToScreenPoint(centre + d * radius);
      if (p.z <= 0.0f || !area.Contains(Vec2(p))) return false;
    }
    return true;
  }
};

// The board (its plate, down to half a unit under its top, and its cells
// up to the bridges' rails) and its map roads' cells.
std::vector<Vec3> Content(const tilepath::LevelFile& level, const tilepath::Map& map) {
  std::vector<Vec3> points;
  const engine::Object& plate = map.GetObject().Child(0);
  for (const auto& vertex : plate.GetComponent<engine::MeshRenderer>()->mesh->Vertices()) {
    if (vertex.position.y > -0.5f)
      points.push_back(Vec3(plate.LocalToWorld() * engine::Vec4(vertex.position, 1.0f)));
  }
  const auto cells = [&](Vec2 min, Vec2 max) {
    for (const float x : {min.x, max.x}) {
      for (const float z : {min.y, max.y}) {
        for (const float y : {0.0f, tilepath::kBridgeHeight + 0.05f}) points.push_back({x, y, z});
      }
    }
  };
  cells(Vec2{0.0f}, Vec2(level.size));
  for (const auto& road : level.mapRoads) cells(Vec2(road.at), Vec2(road.at) + Vec2{1.0f});
  return points;
}

// Every wrecking ball of the level, on every shape of screen: resting, the
// ball and every link of its chain are out of sight; falling onto its field,
// it is seen whole over the board, clear of the display, through the end of
// its fall. The number of balls seen.
int ExpectBallsHiddenAndSeenLanding(Framing& test, const ShippedLevel& level) {
  int balls = 0;
  for (const IVec2 screen : kScreens) {
    const auto parts = test.Build(level, screen);
    for (const tilepath::WreckingBall* wreckingBall : test.Balls()) {
      ++balls;
      const std::string what = level.name + " on " + ScreenName(screen);
      const engine::Object& ball = *wreckingBall->ball;
      EXPECT_FLOAT_EQ(ball.LocalPosition().y, tilepath::WreckingBall::kRestHeight) << what;
      // The ball rests on its object's origin; its chain reaches up from it.
      float top = 0.0f;
      for (std::size_t i = 0; i < ball.ChildCount(); ++i) {
        if (const auto* chain = ball.Child(i).GetComponent<engine::MeshRenderer>()) {
          for (const auto& vertex : chain->mesh->Vertices()) top = std::max(top, vertex.position.y);
        }
      }
      EXPECT_GT(top, 9.0f) << what << ": the chain reaches up";
      const Vec3 centre = ball.Position() + Vec3{0.0f, tilepath::kBallRadius, 0.0f};
      for (float y = 0.0f; y <= top - tilepath::kBallRadius; y += 0.05f) {
        if (test.OnScreen(*parts.camera, centre + Vec3{0.0f, y, 0.0f}, tilepath::kBallRadius)) {
          ADD_FAILURE() << what << ": seen " << y << " over the ball's centre";
          break;
        }
      }
      const Vec3 ground = wreckingBall->GetObject().Position();
      for (float y = 0.0f; y <= tilepath::kSeenFalling; y += 0.1f) {
        EXPECT_TRUE(test.Within(*parts.camera, ground + Vec3{0.0f, y + tilepath::kBallRadius, 0.0f},
                                tilepath::kBallRadius, test.FreeArea()))
            << what << " at " << y;
      }
    }
  }
  return balls;
}

TEST_F(Framing, EveryShippedLevelFillsTheSpaceBelowTheDisplayWithoutBeingCutOff) {
  ASSERT_EQ(Shipped().size(), 72u);
  for (const IVec2 screen : kScreens) {
    float least = 1.0f;
    for (const ShippedLevel& level : Shipped()) {
      const std::string what = level.name + " on " + ScreenName(screen);
      const auto parts = Build(level, screen);
      ASSERT_NE(parts.camera, nullptr);
      Rect bounds{Vec2{1e9f}, Vec2{-1e9f}};
      for (const Vec3& point : Content(level.file, *parts.map)) {
        const Vec3 p = parts.camera->WorldToScreenPoint(point);
        ASSERT_GT(p.z, 0.0f) << what;
        bounds.min = glm::min(bounds.min, Vec2(p));
        bounds.max = glm::max(bounds.max, Vec2(p));
      }
      const Rect free = FreeArea();
      EXPECT_TRUE(free.Contains(bounds.min) && free.Contains(bounds.max)) << what << ": cut off";
      const Vec2 fill = bounds.Size() / free.Size();
      EXPECT_GE(std::max(fill.x, fill.y), 0.85f) << what << ": fills " << fill.x << " by " << fill.y;
      least = std::min(least, std::max(fill.x, fill.y));
      // Grid up is screen up.
      EXPECT_LT(parts.camera->WorldToScreenPoint({0.0f, 0.0f, 0.0f}).y,
                parts.camera->WorldToScreenPoint({0.0f, 0.0f, static_cast<float>(level.file.size.y)}).y)
          << what;
    }
    RecordProperty("least fill on " + ScreenName(screen), std::to_string(least));
  }
}

TEST_F(Framing, ARestingBallAndItsChainAreOutOfSightAndTheBallIsSeenOverTheBoardAsItLands) {
  int balls = 0;
  for (const ShippedLevel& level : Shipped()) balls += ExpectBallsHiddenAndSeenLanding(*this, level);
  EXPECT_GT(balls, 6 * 12) << "every ball of the wrecking-ball world, at every shape";
}

// A level made so that the narrowest view would show its resting ball: the
// framing widens the view until it is out of sight.
TEST_F(Framing, ABallTheNarrowestViewWouldShowIsHiddenByAWiderOne) {
  std::string error;
  const auto file = tilepath::LoadLevelFile(kTestLevels + "/ball-at-the-front.json", error);
  ASSERT_TRUE(file) << error;
  const ShippedLevel level{"ball-at-the-front.json", *file, 2};
  EXPECT_EQ(ExpectBallsHiddenAndSeenLanding(*this, level), static_cast<int>(std::size(kScreens)));
  // The level still needs the wider view: without the ball to hide, the
  // camera would look through a narrower one on most shapes.
  int widened = 0;
  for (const IVec2 screen : kScreens) {
    const auto parts = Build(level, screen);
    const auto& framing = *parts.camera->GetComponent<tilepath::BoardFraming>();
    const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    const float narrowest =
        tilepath::FrameBoard(framing.outline, {}, aspect, tilepath::BoardArea(screen)).fieldOfView;
    if (parts.camera->fieldOfView > narrowest) ++widened;
  }
  EXPECT_GE(widened, 4);
}

TEST_F(Framing, TheCameraFollowsTheScreenWhenItTurns) {
  const ShippedLevel& level = Shipped().back();
  const auto parts = Build(level, {1080, 1920});
  const Vec3 upright = parts.camera->GetObject().Position();
  platform_.SetScreenSize({1920, 1080});
  Frames(1);
  EXPECT_GT(glm::distance(parts.camera->GetObject().Position(), upright), 0.5f);
  Rect bounds{Vec2{1e9f}, Vec2{-1e9f}};
  for (const Vec3& point : Content(level.file, *parts.map)) {
    const Vec3 p = parts.camera->WorldToScreenPoint(point);
    bounds.min = glm::min(bounds.min, Vec2(p));
    bounds.max = glm::max(bounds.max, Vec2(p));
  }
  EXPECT_TRUE(FreeArea().Contains(bounds.min) && FreeArea().Contains(bounds.max));
  const Vec2 fill = bounds.Size() / FreeArea().Size();
  EXPECT_GE(std::max(fill.x, fill.y), 0.85f);
}

}  // namespace
