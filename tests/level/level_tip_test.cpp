// Tips in the real level scene: the first level of every shipped world shows
// its tip from the start and drops it at the first swipe; a level without a
// tip shows none; the tip lies over the lower part of the board, clear of the
// display, upright and held sideways; its sentence, as drawn, lies beside its
// picture and inside its panel, and so does all its picture draws; a tip
// with a picture teaches the first swipe on the board with a hand.
#include "level/level_tip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "engine/files.hpp"
#include "engine/font.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "level/hint_display.hpp"
#include "level/level_play_scene.hpp"
#include "look/screen_layout.hpp"
#include "progress/catalogue.hpp"
#include "progress/overlord.hpp"
#include "solve/level_hint.hpp"
#include "support/headless_engine.hpp"

namespace {

const std::string kContent = TILEPATH_CONTENT_DIR;

// World numbers are the catalogue's IDs, while levels count from 1 within a world. A failure is
// reported here but does not stop the test; the null is returned, so callers assert the result
// before using it.
std::unique_ptr<app::ResolvedLevel> Resolve(int world, int level) {
  app::LevelChoice choice;
  choice.world = world;
  choice.level = level;
  std::string error;
  auto resolved = app::ResolveLevel(choice, kContent, error);
  EXPECT_TRUE(resolved) << error;
  return resolved;
}

TEST(LevelTip, TheFirstLevelOfEveryWorldShowsItsTipUntilTheFirstSwipe) {
  engine::SetLogEcho(false);
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  ASSERT_TRUE(list) << error;
  for (const tilepath::WorldData& world : list->worlds) {
    SCOPED_TRACE(world.Name);
    const auto resolved = Resolve(world.ID, 1);
    ASSERT_TRUE(resolved);
    ASSERT_TRUE(resolved->file.tip) << "the world's first level has no tip";
    app::LevelSession session(*resolved, "", kContent);
    ASSERT_TRUE(session.Open());
    tilepath::TipOverlay* tip = session.Tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->Shown());
    // Every line fits the panel at the size it is drawn.
    ASSERT_FALSE(tip->Lines().empty());
    // Where no default font can be had, only the width check is skipped; the rest of the test
    // still runs.
    if (const engine::Font* font = engine::Font::Default()) {
      for (const std::string& line : tip->Lines()) EXPECT_LE(font->Measure(line, 58.0f), 1010.0f) << line;
    }
    // The first swipe, whatever it moves, ends the tip.
    session.Press(engine::Key::Up);
    // The test steps no frame after the press, so the tip has to be gone by the time Press
    // returns.
    EXPECT_FALSE(tip->Shown());
  }
}

// A swipe made with the keys ends the hand's teaching, whether it moves
// the tile (right) or nothing (left, into the board's edge).
TEST(LevelTip, AKeySwipeEndsTheHandsTeaching) {
  engine::SetLogEcho(false);
  const auto resolved = Resolve(0, 1);
  ASSERT_TRUE(resolved);
  for (const auto& [key, moves] :
       {std::pair{engine::Key::Right, true}, std::pair{engine::Key::Left, false}}) {
    app::LevelSession session(*resolved, "", kContent);
    ASSERT_TRUE(session.Open());
    tilepath::TipOverlay* tip = session.Tip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(session.RunUntil([tip] { return tip->Teaching(); }));
    EXPECT_EQ(session.Press(key).counted, moves);
    EXPECT_FALSE(tip->Teaching()) << (moves ? "a move" : "no move");
  }
}

TEST(LevelTip, ALevelWithoutATipShowsNone) {
  engine::SetLogEcho(false);
  const auto resolved = Resolve(0, 2);
  ASSERT_TRUE(resolved);
  // Checks the level itself first, so that a tip added to it later fails here and not as a stray
  // overlay below.
  ASSERT_FALSE(resolved->file.tip);
  app::LevelSession session(*resolved, "", kContent);
  ASSERT_TRUE(session.Open());
  EXPECT_EQ(session.Tip(), nullptr);
}

class TipPlacement : public test::HeadlessEngine {
 protected:
  // The save data is static and so shared by the whole program. These tests build the scene
  // without a LevelSession, so the fixture puts fresh data in place beforehand and clears it
  // afterwards, leaving none to the next test.
  TipPlacement() { tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>(); }
  ~TipPlacement() override { tilepath::Overlord::saveData.reset(); }
};

// The tip's panel lies in the lower part of the board's area, clear of the
// hint button, and the board is framed above it: every cell and map road
// (the exit road of the first level) shows over the panel, none under it.
TEST_F(TipPlacement, TheTipLiesUnderTheBoardClearOfTheDisplay) {
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  ASSERT_TRUE(list) << error;
  const tilepath::WorldData& world = list->worlds.front();
  const auto file = tilepath::LoadLevelFile(engine::JoinPath(kContent, world.levels.front().file), error);
  ASSERT_TRUE(file && file->tip) << error;
  for (const engine::IVec2 screen : {engine::IVec2{1080, 1920}, engine::IVec2{780, 1688},
                                     engine::IVec2{1920, 1080}, engine::IVec2{844, 390}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    platform_.SetScreenSize(screen);
    tilepath::PlayableLevelParts parts;
    Open([&](engine::Scene& scene) {
      parts = tilepath::BuildPlayableLevel(scene, *file, world.levels.front(), world, *list);
    });
    Frames(2);
    ASSERT_TRUE(parts.tip && parts.tip->Shown() && parts.hint && parts.hint->hintBtn);
    const engine::Vec2 size(screen);
    const engine::Rect panel = parts.tip->panel->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Rect area = tilepath::BoardArea(screen);
    const engine::Rect board{area.min * size, area.max * size};
    EXPECT_TRUE(board.Contains(panel.min) && board.Contains(panel.max)) << "within the board's part";
    const float lowest = board.min.y + board.Size().y / 3.0f;
    EXPECT_LT(panel.Centre().y, lowest) << "over the lower part of the board";
    const engine::Rect hint = parts.hint->hintBtn->GetComponent<engine::RectTransform>()->ScreenRect();
    const bool apart = panel.max.x <= hint.min.x || hint.max.x <= panel.min.x || panel.max.y <= hint.min.y ||
                       hint.max.y <= panel.min.y;
    EXPECT_TRUE(apart) << "clear of the hint button";
    ASSERT_NE(parts.board.camera, nullptr);
    std::vector<engine::Vec3> seen;
    for (const tilepath::LevelMapRoad& road : file->mapRoads) {
      seen.push_back({static_cast<float>(road.at.x) + 0.5f, 0.0f, static_cast<float>(road.at.y) + 0.5f});
    }
    for (const float x : {0.0f, static_cast<float>(file->size.x)}) {
      for (const float z : {0.0f, static_cast<float>(file->size.y)}) seen.push_back({x, 0.0f, z});
    }
    for (const engine::Vec3& point : seen) {
      const engine::Vec3 at = parts.board.camera->WorldToScreenPoint(point);
      EXPECT_GT(at.y, panel.max.y) << "under the tip: " << point.x << ", " << point.z;
      EXPECT_LT(at.y, size.y);
    }
  }
}

// The screen rectangle (pixels) of the cell (x, y) from the ground up over a
// barrier on a bridge, as `camera` shows it.
engine::Rect CellOnScreen(const engine::Camera& camera, int x, int y) {
  engine::Rect box{engine::Vec2(1e9f), engine::Vec2(-1e9f)};
  for (const float h : {0.0f, 1.1f}) {
    for (const int dx : {0, 1}) {
      for (const int dz : {0, 1}) {
        const engine::Vec2 at(
            camera.WorldToScreenPoint({static_cast<float>(x + dx), h, static_cast<float>(y + dz)}));
        box.min = glm::min(box.min, at);
        box.max = glm::max(box.max, at);
      }
    }
  }
  return box;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The teaching line lies on the screen, clear of the tip's panel, of every
// cell and of every map road.
void ExpectLineClear(const tilepath::PlayableLevelParts& parts, const tilepath::LevelFile& file,
                     engine::IVec2 screen, const std::string& what) {
  const engine::Camera& camera = *parts.board.camera;
  const engine::Rect line = parts.tip->teachLine->ScreenRect();
  const engine::Rect whole({0, 0}, engine::Vec2(screen));
  EXPECT_TRUE(whole.Contains(line.min) && whole.Contains(line.max)) << what;
  EXPECT_FALSE(Overlap(line, parts.tip->panel->GetComponent<engine::RectTransform>()->ScreenRect())) << what;
  for (int x = 0; x < file.size.x; ++x) {
    for (int y = 0; y < file.size.y; ++y) {
      EXPECT_FALSE(Overlap(line, CellOnScreen(camera, x, y))) << what << ": cell " << x << ", " << y;
    }
  }
  for (const tilepath::LevelMapRoad& road : file.mapRoads) {
    EXPECT_FALSE(Overlap(line, CellOnScreen(camera, road.at.x, road.at.y))) << what << ": map road";
  }
}

// On the first level of every world, at every shape of screen: once the
// hint's search has its answer, a hand drags from the loose tile the first
// swipe of a shortest solution slides, in that swipe's way on the screen, to
// where the tile stops; its line lies on the screen clear of every cell, map
// road and the tip's panel. A finger put down ends it, and that finger's
// swipe moves the tile as shown.
TEST_F(TipPlacement, TheHandDragsTheRealTileTheFirstSwipeSlidesUntilAFingerComesDown) {
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  ASSERT_TRUE(list) << error;
  for (const tilepath::WorldData& world : list->worlds) {
    const tilepath::LevelData& level = world.levels.front();
    const auto file = tilepath::LoadLevelFile(engine::JoinPath(kContent, level.file), error);
    ASSERT_TRUE(file && file->tip && !file->tip->picture.empty()) << level.file << error;
    for (const engine::IVec2 screen : {engine::IVec2{360, 640}, engine::IVec2{390, 844},
                                       engine::IVec2{844, 390}, engine::IVec2{1920, 1080}}) {
      const std::string what =
          level.file + " on " + std::to_string(screen.x) + "x" + std::to_string(screen.y);
      platform_.SetScreenSize(screen);
      tilepath::PlayableLevelParts parts;
      Open([&](engine::Scene& scene) {
        parts = tilepath::BuildPlayableLevel(scene, *file, level, world, *list);
      });
      tilepath::TipOverlay* tip = parts.tip;
      ASSERT_TRUE(tip && parts.hint && parts.board.camera) << what;
      for (int frame = 0; frame < 600 && !tip->Teaching(); ++frame) Frames(1);
      ASSERT_TRUE(tip->Teaching()) << what;
      ASSERT_TRUE(parts.hint->Ready() && parts.hint->Ready()->kind == tilepath::LevelHint::Kind::Move)
          << what;
      const engine::IVec2 swipe = tip->TaughtSwipe();
      EXPECT_EQ(swipe, parts.hint->Ready()->Direction()) << what;
      ASSERT_TRUE(tip->TaughtSlide()) << what;
      const tilepath::Map::Slide slide = *tip->TaughtSlide();
      const engine::Camera& camera = *parts.board.camera;
      EXPECT_TRUE(CellOnScreen(camera, slide.from.x, slide.from.y).Contains(tip->DragFrom())) << what;
      EXPECT_TRUE(CellOnScreen(camera, slide.to.x, slide.to.y).Contains(tip->DragTo())) << what;
      const engine::Vec2 drag = tip->DragTo() - tip->DragFrom();
      EXPECT_GT(glm::dot(drag, engine::Vec2(swipe)), 0.9f * glm::length(drag)) << what;
      // Through a whole round of the drag the fingertip stays on its path.
      for (int frame = 0; frame < 170; ++frame) {
        Frames(1);
        const engine::Vec2 off = tip->Fingertip() - tip->DragFrom();
        EXPECT_NEAR(off.x * drag.y - off.y * drag.x, 0.0f, glm::length(drag) * 2.0f) << what;
      }

      ExpectLineClear(parts, *file, screen, what);

      // A finger comes down on the tile and swipes: the hand goes, the tile
      // slides where it was shown going.
      platform_.Swipe(tip->DragFrom(), std::vector<engine::Vec2>(4, engine::Vec2(swipe) * 40.0f));
      Frames(1);
      EXPECT_FALSE(tip->Teaching()) << what;
      Frames(6);
      EXPECT_EQ(parts.board.map->GetBlock(slide.to.x, slide.to.y), slide.block.Get()) << what;
      Frames(200);
      EXPECT_FALSE(tip->Teaching()) << what << ": never again";
    }
  }
}

// The window turns while the hand teaches: the line finds its room again.
TEST_F(TipPlacement, TheTeachingLineFindsItsRoomAgainWhenTheWindowTurns) {
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  ASSERT_TRUE(list) << error;
  const tilepath::WorldData& world = list->worlds.front();
  const tilepath::LevelData& level = world.levels.front();
  const auto file = tilepath::LoadLevelFile(engine::JoinPath(kContent, level.file), error);
  ASSERT_TRUE(file) << error;
  platform_.SetScreenSize({390, 844});
  tilepath::PlayableLevelParts parts;
  Open(
      [&](engine::Scene& scene) { parts = tilepath::BuildPlayableLevel(scene, *file, level, world, *list); });
  for (int frame = 0; frame < 600 && !parts.tip->Teaching(); ++frame) Frames(1);
  ASSERT_TRUE(parts.tip->Teaching());
  for (const engine::IVec2 screen : {engine::IVec2{844, 390}, engine::IVec2{390, 844}}) {
    platform_.SetScreenSize(screen);
    Frames(3);
    ExpectLineClear(parts, *file, screen, std::to_string(screen.x) + "x" + std::to_string(screen.y));
  }
}

// Every picture a shipped tip plays, through its whole loop, at every shape
// of screen: all it draws lies inside its panel, as far in from its edges
// as the sentence keeps (30 units), and no tile ever overlaps a wall (a tile
// stops against one).
TEST_F(TipPlacement, EveryTipPictureStaysInsideItsPanelAndStopsAgainstItsWalls) {
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  ASSERT_TRUE(list) << error;
  std::vector<std::string> pictures;
  for (const tilepath::WorldData& world : list->worlds) {
    for (const tilepath::LevelData& level : world.levels) {
      const auto file = tilepath::LoadLevelFile(engine::JoinPath(kContent, level.file), error);
      ASSERT_TRUE(file) << error;
      if (!file->tip || file->tip->picture.empty()) continue;
      pictures.push_back(file->tip->picture);
      for (const engine::IVec2 screen : {engine::IVec2{360, 640}, engine::IVec2{390, 844},
                                         engine::IVec2{844, 390}, engine::IVec2{1920, 1080}}) {
        const std::string what =
            file->tip->picture + " on " + std::to_string(screen.x) + "x" + std::to_string(screen.y);
        platform_.SetScreenSize(screen);
        tilepath::PlayableLevelParts parts;
        Open([&](engine::Scene& scene) {
          parts = tilepath::BuildPlayableLevel(scene, *file, level, world, *list);
        });
        ASSERT_TRUE(parts.tip && parts.tip->panel) << what;
        const engine::Object* stage = nullptr;
        for (std::size_t i = 0; i < parts.tip->panel->ChildCount(); ++i) {
          if (parts.tip->panel->Child(i).Name() == "tip picture") stage = &parts.tip->panel->Child(i);
        }
        ASSERT_NE(stage, nullptr) << what;
        // Longer than any loop, a frame in four.
        for (int frame = 0; frame < 180; frame += 4) {
          Frames(4);
          const auto& panelRect = *parts.tip->panel->GetComponent<engine::RectTransform>();
          const engine::Rect outer = panelRect.ScreenRect();
          const float margin = 30.0f * outer.Size().x / panelRect.CanvasRect().Size().x;
          const engine::Rect panel{outer.min + engine::Vec2(margin - 0.5f),
                                   outer.max - engine::Vec2(margin - 0.5f)};
          std::vector<engine::Rect> tiles;
          std::vector<engine::Rect> walls;
          for (std::size_t i = 0; i < stage->ChildCount(); ++i) {
            const engine::Object& actor = stage->Child(i);
            if (!actor.GetComponent<engine::Image>()) continue;
            const engine::Rect drawn = actor.GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_TRUE(panel.Contains(drawn.min) && panel.Contains(drawn.max))
                << what << ": " << actor.Name() << " at frame " << frame;
            if (actor.Name() == "tile") tiles.push_back(drawn);
            if (actor.Name() == "wall") walls.push_back(drawn);
          }
          for (const engine::Rect& tile : tiles) {
            for (const engine::Rect& wall : walls) {
              const engine::Rect inner{tile.min + engine::Vec2(0.5f), tile.max - engine::Vec2(0.5f)};
              EXPECT_FALSE(Overlap(inner, wall)) << what << ": the tile in its wall at frame " << frame;
            }
          }
        }
      }
    }
  }
  // Each kind of picture was seen.
  for (const char* kind : tilepath::kTipPictures) {
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), kind), pictures.end()) << kind;
  }
}

// A tip without a picture teaches nothing on the board.
TEST_F(TipPlacement, ATipWithoutAPictureShowsNoHand) {
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  ASSERT_TRUE(list) << error;
  const tilepath::WorldData& world = list->worlds.front();
  const tilepath::LevelData& level = world.levels.at(2);
  const auto file = tilepath::LoadLevelFile(engine::JoinPath(kContent, level.file), error);
  ASSERT_TRUE(file && file->tip && file->tip->picture.empty()) << error;
  tilepath::PlayableLevelParts parts;
  Open(
      [&](engine::Scene& scene) { parts = tilepath::BuildPlayableLevel(scene, *file, level, world, *list); });
  Frames(300);
  ASSERT_TRUE(parts.tip && parts.hint && parts.hint->Ready());
  EXPECT_TRUE(parts.tip->Shown());
  EXPECT_FALSE(parts.tip->Teaching());
  EXPECT_EQ(parts.tip->teachRoom, 0.0f);
}

// With the game's font, so that the lines are measured as they are drawn.
class TipLines : public test::HeadlessEngine {
 protected:
  TipLines() : HeadlessEngine(WithContent()) {
    tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
  }
  ~TipLines() override { tilepath::Overlord::saveData.reset(); }
  static engine::EngineConfig WithContent() {
    engine::EngineConfig config;
    config.contentFolder = kContent;
    return config;
  }
};

// Every line of every shipped tip, measured as drawn: a tip with a picture is
// wrapped to the room beside it, so each line starts right of the picture and
// ends inside the panel; a tip without one is centred inside the panel.
TEST_F(TipLines, EachLineLiesBesideThePictureInsideThePanel) {
  const engine::Font* font = engine::Font::Default();
  ASSERT_NE(font, nullptr);
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  ASSERT_TRUE(list) << error;
  int withPicture = 0;
  for (const tilepath::WorldData& world : list->worlds) {
    for (const tilepath::LevelData& level : world.levels) {
      const auto file = tilepath::LoadLevelFile(engine::JoinPath(kContent, level.file), error);
      ASSERT_TRUE(file) << error;
      if (!file->tip) continue;
      withPicture += file->tip->picture.empty() ? 0 : 1;
      for (const engine::IVec2 screen : {engine::IVec2{780, 1688}, engine::IVec2{1920, 1080}}) {
        const std::string what =
            level.file + " on " + std::to_string(screen.x) + "x" + std::to_string(screen.y);
        platform_.SetScreenSize(screen);
        tilepath::PlayableLevelParts parts;
        Open([&](engine::Scene& scene) {
          parts = tilepath::BuildPlayableLevel(scene, *file, level, world, *list);
        });
        Frames(1);
        ASSERT_TRUE(parts.tip && parts.tip->panel) << what;
        const engine::Object& panel = *parts.tip->panel;
        const auto& panelRect = *panel.GetComponent<engine::RectTransform>();
        const engine::Rect box = panelRect.ScreenRect();
        const float pixelsPerUnit = box.Size().x / panelRect.CanvasRect().Size().x;
        std::optional<engine::Rect> picture;
        std::size_t lines = 0;
        for (std::size_t i = 0; i < panel.ChildCount(); ++i) {
          const engine::Object& child = panel.Child(i);
          if (child.Name() == "tip picture")
            picture = child.GetComponent<engine::RectTransform>()->ScreenRect();
        }
        ASSERT_EQ(picture.has_value(), !file->tip->picture.empty()) << what;
        for (std::size_t i = 0; i < panel.ChildCount(); ++i) {
          const engine::Object& child = panel.Child(i);
          const auto* text = child.GetComponent<engine::Text>();
          if (child.Name() != "tip line" || !text) continue;
          ++lines;
          const engine::Rect rect = child.GetComponent<engine::RectTransform>()->ScreenRect();
          const float width = font->Measure(text->text, text->fontSize) * pixelsPerUnit;
          float left = rect.Centre().x - width * 0.5f;
          if (text->alignment == engine::Text::Align::Left) left = rect.min.x;
          if (text->alignment == engine::Text::Align::Right) left = rect.max.x - width;
          EXPECT_GE(left, picture ? picture->max.x : box.min.x) << what << ": \"" << text->text << "\"";
          EXPECT_LE(left + width, box.max.x) << what << ": \"" << text->text << "\"";
          EXPECT_TRUE(box.Contains(rect.min) && box.Contains(rect.max))
              << what << ": \"" << text->text << "\"";
          if (!picture) {
            EXPECT_NEAR(left + width * 0.5f, box.Centre().x, 1.0f) << what;
          }
        }
        EXPECT_EQ(lines, parts.tip->Lines().size()) << what;
      }
    }
  }
  EXPECT_GE(withPicture, 3) << "tips with a picture and tips without";
}

}  // namespace

namespace {

// An undo builds the level again and replays the moves before the last: a
// level with moves on its board shows no tip; undone back to the start, the
// tip is there again.
TEST(LevelTip, AnUndoShowsTheTipOnlyOnTheBoardOfTheStart) {
  engine::SetLogEcho(false);
  const auto resolved = Resolve(0, 3);
  ASSERT_TRUE(resolved && resolved->file.tip);
  app::LevelSession session(*resolved, "", kContent);
  ASSERT_TRUE(session.Open());
  ASSERT_TRUE(session.Press(engine::Key::Right).counted);
  ASSERT_TRUE(session.Press(engine::Key::Up).counted);
  ASSERT_TRUE(session.Press(engine::Key::Z).counted);
  ASSERT_NE(session.Tip(), nullptr);
  EXPECT_FALSE(session.Tip()->Shown()) << "one move replayed";
  ASSERT_TRUE(session.Press(engine::Key::Z).counted);
  EXPECT_TRUE(session.Tip()->Shown()) << "back at the start";
}

}  // namespace
