// The authoring tools: biome preview and screenshots.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/block.hpp"
#include "board/map.hpp"
#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "support/headless_engine.hpp"
#include "tools/level_editor_mb.hpp"
#include "tools/screen_recorder.hpp"

namespace {

using engine::Mesh;
using tilepath::LevelEditorMb;
using tilepath::ScreenRecorder;

// Writes down the captures asked for instead of drawing them.
class CapturingPlatform : public engine::HeadlessPlatform {
 public:
  struct Request {
    std::string path;
    int multiplier;
  };
  // Reports success with the multiplier it was given and writes no file, so the tools carry on as
  // after a real capture. A multiplier recorded here is what the tool asked for after its own
  // capping.
  engine::CaptureResult Capture(engine::Engine&, const std::string& path, int multiplier) override {
    captures.push_back({path, multiplier});
    return {.written = true, .error = {}, .multiplier = multiplier, .capped = {}};
  }
  std::vector<Request> captures;
};

class ToolsTest : public ::testing::Test {
 protected:
  // The log is shared by the whole process, so it is emptied here; otherwise LogLinesWith would
  // also count lines from earlier tests.
  ToolsTest() : engine_(platform_, engine::EngineConfig{.dataFolder = folder_.Path()}) {
    engine::SetLogEcho(false);
    engine::ClearLog();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_.Step();
  }
  // Counts lines, not occurrences: a line that holds `part` twice counts once.
  int LogLinesWith(const std::string& part) const {
    int count = 0;
    for (const std::string& line : engine::LoggedLines())
      count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
  }

  // The order of these members matters. They are built from top to bottom, and the engine takes
  // the folder's path and the platform in its constructor; they are destroyed in reverse, so the
  // engine goes before both.
  test::TempFolder folder_;
  CapturingPlatform platform_;
  engine::Engine engine_;
};

// An object with a mesh renderer, as the parts of blocks and boards are.
engine::MeshRenderer& Part(engine::Scene& scene, engine::Object& parent, const std::string& name) {
  return scene.CreateObject(name, &parent).AddComponent<engine::MeshRenderer>();
}

TEST_F(ToolsTest, SetBiomeSwapsTheMeshesOfEveryBlockAndTheBoardAndSwapsThemBack) {
  // Meshes for three worlds.
  std::vector<std::shared_ptr<const Mesh>> bases, actives, boards;
  for (int w = 0; w < 3; ++w) {
    // The sizes 1.0, 1.1 and 1.2 give the worlds different shapes, but the checks below compare
    // shared pointers, so what counts is that the very same mesh object is in place.
    const float size = 1.0f + 0.1f * static_cast<float>(w);
    bases.push_back(Mesh::Box({size, 0.2f, size}));
    actives.push_back(Mesh::Cylinder(0.3f * size, 0.1f));
    boards.push_back(Mesh::Plane({5.0f * size, 5.0f * size}));
  }
  struct BlockParts {
    engine::MeshRenderer* base;
    engine::MeshRenderer* active;
    engine::MeshRenderer* roads;  // a third part that keeps its mesh
  };
  // Plain pointers into components that the scene owns, good only while that scene stays open.
  std::vector<BlockParts> blocks;
  engine::MeshRenderer* plate = nullptr;
  engine::MeshRenderer* other = nullptr;
  LevelEditorMb* editor = nullptr;
  engine_.OpenScene("level", [&](engine::Scene& scene) {
    engine::Object& board = scene.CreateObject("Board");
    board.AddComponent<tilepath::Map>();
    plate = &Part(scene, board, "plate");
    plate->mesh = boards[0];
    engine::Object& root = scene.CreateObject("Blocks");
    for (int i = 0; i < 5; ++i) {
      engine::Object& object = scene.CreateObject("block" + std::to_string(i), &root);
      object.AddComponent<tilepath::Block>();
      BlockParts parts{&Part(scene, object, "base"), &Part(scene, object, "active"),
                       &Part(scene, object, "roads")};
      parts.base->mesh = bases[0];
      parts.active->mesh = actives[0];
      blocks.push_back(parts);
    }
    // Carries the same mesh as the block bases but lies outside both the board and the blocks. A
    // swap that went by the mesh alone would change it too.
    other = &scene.CreateObject("scenery").AddComponent<engine::MeshRenderer>();
    other->mesh = bases[0];
    editor = &scene.CreateObject("editor").AddComponent<LevelEditorMb>();
    editor->blockBases = bases;
    editor->blockActives = actives;
    editor->maps = boards;
  });
  // This mesh is in none of the editor's lists, so a swap has no counterpart for it and must leave
  // it alone.
  const std::shared_ptr<const Mesh> roads = Mesh::Box({0.1f, 0.1f, 0.1f});
  for (auto& block : blocks) block.roads->mesh = roads;
  Frames(1);

  // First to world 2, then back to 0: the second swap has to recognise the meshes the first one
  // put in, not just those the level started with.
  for (const int world : {2, 0}) {
    SCOPED_TRACE(world);
    editor->SetBiome(world);
    for (const auto& block : blocks) {
      EXPECT_EQ(block.base->mesh, bases[static_cast<std::size_t>(world)]);
      EXPECT_EQ(block.active->mesh, actives[static_cast<std::size_t>(world)]);
      EXPECT_EQ(block.roads->mesh, roads);
    }
    EXPECT_EQ(plate->mesh, boards[static_cast<std::size_t>(world)]);
    EXPECT_EQ(other->mesh, bases[0]) << "only blocks and the board change";
  }

  // A world without meshes changes nothing and says so.
  editor->SetBiome(3);
  editor->SetBiome(-1);
  // 3 is one past the last of the three worlds and -1 lies below the first. The plate keeps the
  // mesh of world 0 from the last swap that worked, and each refused call logs one line.
  EXPECT_EQ(plate->mesh, boards[0]);
  EXPECT_EQ(LogLinesWith("no biome"), 2);
}

TEST_F(ToolsTest, ScreenShotsAtDifferentTimesGoToDifferentFilesInTheCaptureFolder) {
  LevelEditorMb* editor = nullptr;
  engine_.OpenScene("level", [&](engine::Scene& scene) {
    editor = &scene.CreateObject("editor").AddComponent<LevelEditorMb>();
  });
  Frames(2);
  editor->ScreenShot();
  // A frame passes between the two shots, so they are taken at different times, as the test's name
  // requires for different file names.
  Frames(1);
  editor->captureFolder = folder_.File("shots");
  editor->ScreenShot();
  Frames(1);
  ASSERT_EQ(platform_.captures.size(), 2u);
  const std::string& first = platform_.captures[0].path;
  const std::string& second = platform_.captures[1].path;
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(folder_.Path() + "/", 0), 0u) << first << ": the data folder by default";
  EXPECT_EQ(second.rfind(folder_.File("shots") + "/", 0), 0u) << second;
  for (const std::string& path : {first, second}) {
    EXPECT_EQ(path.substr(path.size() - 4), ".png");
  }
  // The platform here writes nothing, so the folder can only have been made by the tool itself.
  EXPECT_TRUE(std::filesystem::is_directory(folder_.File("shots")))
      << "the capture folder is made when missing";
  EXPECT_EQ(platform_.captures[0].multiplier, 1);
}

TEST_F(ToolsTest, SpaceCapturesTheSameFileAtFiftyTimesAsFarAsAPictureCanHold) {
  std::vector<ScreenRecorder*> recorders;
  engine_.OpenScene("level", [&](engine::Scene& scene) {
    recorders.push_back(&scene.CreateObject("recorder").AddComponent<ScreenRecorder>());
  });
  Frames(1);
  platform_.PressKey(engine::Key::Space);
  // Three frames per press, although one capture is expected: the key must not trigger again in
  // the frames after it.
  Frames(3);
  platform_.PressKey(engine::Key::Space);
  Frames(3);
  ASSERT_EQ(platform_.captures.size(), 2u) << "one capture per press";
  EXPECT_EQ(platform_.captures[0].path, folder_.File("recording.png"));
  EXPECT_EQ(platform_.captures[1].path, folder_.File("recording.png"));
  // 50 x 960 would be 48000 pixels high: 8 x 960 = 7680 is the most.
  EXPECT_EQ(platform_.captures[0].multiplier, 8);
  // Both presses were cut from 50 to 8, and each says so in the log.
  EXPECT_EQ(LogLinesWith("at 8x instead of 50x"), 2);

  recorders[0]->filePath = folder_.File("elsewhere.png");
  // A small screen lets the full 50 through, which shows that 50 is what the recorder asks for and
  // that the cap alone lowered it before.
  platform_.SetScreenSize({100, 80});
  platform_.PressKey(engine::Key::Space);
  Frames(3);
  ASSERT_EQ(platform_.captures.size(), 3u);
  EXPECT_EQ(platform_.captures[2].path, folder_.File("elsewhere.png"));
  EXPECT_EQ(platform_.captures[2].multiplier, 50) << "5000 x 4000 fits";
}

// The longer side decides: 1920 x 4 is 7680 and fits, while 1920 x 5 is 9600 and does not. The
// result does not fall below 1 for a screen already too large, a screen of no size or a wanted
// multiplier of 0.
TEST(ToolsCapture, TheMultiplierKeepsBothSidesWithinTheLimit) {
  const struct {
    engine::IVec2 screen;
    int wanted, expected;
  } cases[] = {
      {{540, 960}, 50, 8}, {{1080, 1920}, 50, 4},
      {{100, 80}, 50, 50}, {{9000, 100}, 50, 1},  // already too large: the screen as it is
      {{0, 0}, 50, 1},     {{540, 960}, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenRecorder::CappedMultiplier(c.screen, c.wanted), c.expected)
        << c.screen.x << "x" << c.screen.y << " times " << c.wanted;
  }
}

}  // namespace
