// The editor as a player uses it, by touch on a phone's screen: the palette
// and the board, Check, Try and back.
#include "editor/editor_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/game_scenes.hpp"
#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "format/level_writer.hpp"
#include "level/game_controler.hpp"
#include "look/screen_layout.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "support/tiny_world.hpp"
#include "tools/level_proof.hpp"

namespace {

using engine::IVec2;
using engine::Vec2;
using tilepath::EditorControler;
using tilepath::EditorSession;
using tilepath::EditTool;

// Runs the shipped scenes on a headless platform, with the tiny world as content and a temporary
// folder for saved levels. A test acts through touches, keys and the clipboard, steps frames, then
// reads the shared EditorSession, the components in the scene or the files written. engine_ is
// declared last so that it is destroyed first, while the platform and the content it was given
// still exist.
class EditorSceneTest : public ::testing::Test {
 protected:
  // The save data and the session are static, so they outlive a test and are put back to a known
  // state here. Both must be ready before the scene opens. A fatal failure in SetUp makes gtest
  // skip the test body, so content_ can be used without another check.
  void SetUp() override {
    engine::SetLogEcho(false);
    std::string error;
    content_ = app::LoadGameContent(world_.Path(), error);
    ASSERT_TRUE(content_) << error;
    tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    platform_.SetScreenSize({390, 844});
    engine_ = std::make_unique<engine::Engine>(platform_, engine::EngineConfig{.dataFolder = data_.Path()});
    engine_->SetSceneList(app::GameScenes(*content_));
    // Clears the proof, message and path an earlier test may have left, then gives the draft an
    // empty 3 x 3 board, the size that the cells in these tests count on.
    EditorSession::Current() = EditorSession{};
    EditorSession::Current().draft = tilepath::LevelDraft(IVec2{3, 3});
    engine_->OpenScene(tilepath::EditorScenes::editor);
    Frames(2);
  }
  // Runs before the members are destroyed, so the engine is still there when the static data goes.
  void TearDown() override {
    tilepath::Overlord::saveData.reset();
    tilepath::Overlord::menuChangeData.reset();
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_->Step();
  }
  // A finger down and up again on one point of the screen.
  void Touch(Vec2 at) {
    // Down and up are queued under different indexes, so that they arrive as separate steps and
    // not at once. Three frames then run, one more than the two that carry input.
    platform_.InputAt(0).TouchDown(0, at);
    platform_.InputAt(1).TouchUp(0, at);
    Frames(3);
  }
  void Drag(Vec2 from, Vec2 to) {
    platform_.InputAt(0).TouchDown(0, from);
    // The finger passes through the midpoint, so the drag has a move on the way and not only one
    // at its end: from (100, 200) to (300, 200) it goes by (200, 200).
    platform_.InputAt(1).TouchMove(0, (from + to) * 0.5f);
    platform_.InputAt(2).TouchMove(0, to);
    platform_.InputAt(3).TouchUp(0, to);
    Frames(5);
  }
  // Returns the first button whose object has this name. A missing one is recorded with
  // ADD_FAILURE, since gtest's fatal assertions cannot be used in a function that returns a value;
  // the test goes on with a null pointer.
  engine::Button* ButtonNamed(const std::string& name) {
    for (engine::Button* button : engine_->FindComponents<engine::Button>()) {
      if (button->GetObject().Name() == name) return button;
    }
    ADD_FAILURE() << "no button " << name;
    return nullptr;
  }
  // Touches the middle of the button's rectangle as it is on the screen now, so the press takes
  // the same way as a finger, and a button that has moved with the layout is still hit.
  void Press(const std::string& name) {
    engine::Button* button = ButtonNamed(name);
    if (!button) return;
    Touch(button->GetComponent<engine::RectTransform>()->ScreenRect().Centre());
  }
  // Looked up on each call and not kept, because the tests leave the editor's scene and come back
  // to it.
  EditorControler* Control() { return engine_->FindComponent<EditorControler>(); }
  // Where the camera shows a cell (its top, where taps are read).
  Vec2 CellOnScreen(IVec2 cell) {
    // Needs the editor's scene to be open. Cells outside the grid work too: map roads are tapped
    // at places such as (-1, 1) and (3, 1), one step beyond a board of 3 columns.
    EditorControler* control = Control();
    const engine::Vec3 at = tilepath::CellCentre(cell) + engine::Vec3{0.0f, control->tapHeight, 0.0f};
    const engine::Vec3 screen = control->camera->WorldToScreenPoint(at);
    return {screen.x, screen.y};
  }
  // The tool stays chosen afterwards, so a plain Touch on another cell uses it again.
  void Place(const std::string& tool, IVec2 cell) {
    Press(tool + " tool");
    Touch(CellOnScreen(cell));
  }
  // The level of ALevelBuiltByTapsIsCheckedAndTried, by taps.
  void BuildDropLevel() {
    // With y counting upwards, the fixed roads on (0, 1) and (1, 1) leave a gap at (2, 1). A move
    // down drops the loose piece from (2, 2) into it, where the rock on (2, 0) holds it, and the
    // road then runs from (-1, 1) to (3, 1).
    Place("Fixed", {0, 1});
    Touch(CellOnScreen({1, 1}));
    Place("Straight", {0, 1});
    Touch(CellOnScreen({1, 1}));
    Place("Rock", {2, 0});
    Place("Straight", {2, 2});
    Place("Map road", {-1, 1});
    Touch(CellOnScreen({3, 1}));
  }
  // Expects the label on the button's first child; a missing button or text gives an empty string.
  std::string TextOf(const std::string& button) {
    engine::Button* found = ButtonNamed(button);
    if (!found) return "";
    auto* text = found->GetObject().Child(0).GetComponent<engine::Text>();
    return text ? text->text : "";
  }
  // The draft as file text, so that one string comparison covers the whole level.
  std::string Level() { return tilepath::LevelFileText(EditorSession::Current().draft.Level()); }

  test::TinyWorld world_;
  test::TempFolder data_;
  std::unique_ptr<app::GameContent> content_;
  engine::HeadlessPlatform platform_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(EditorSceneTest, EveryButtonIsLargeEnoughToTouchHeldEitherWay) {
  for (const IVec2 screen : {IVec2{390, 844}, IVec2{844, 390}, IVec2{360, 640}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    platform_.SetScreenSize(screen);
    Frames(2);
    const auto buttons = engine_->FindComponents<engine::Button>();
    // Without this count an empty or half-built screen would pass the loop below.
    ASSERT_GE(buttons.size(), tilepath::kEditTools + 13);
    for (engine::Button* button : buttons) {
      const Vec2 size = tilepath::CssSize(button->GetComponent<engine::RectTransform>()->ScreenRect(), 1.0f);
      // The shorter side decides, so a wide but flat button fails. Half a pixel is allowed for
      // rounding.
      EXPECT_GE(std::min(size.x, size.y), tilepath::kMinTouchCssPixels - 0.5f) << button->GetObject().Name();
    }
  }
}

TEST_F(EditorSceneTest, KeysTakeAnEditBackAndMakeItAgain) {
  const std::string empty = Level();
  Place("Rock", {1, 1});
  const std::string placed = Level();
  // Stops here if the tap placed nothing; the comparisons after it would otherwise prove nothing
  // about undo.
  ASSERT_NE(placed, empty);
  platform_.PressKey(engine::Key::Z);
  Frames(2);
  EXPECT_EQ(Level(), empty);
  platform_.PressKey(engine::Key::Y);
  Frames(2);
  EXPECT_EQ(Level(), placed);
  platform_.PressKey(engine::Key::Y);  // nothing more to make again
  Frames(2);
  EXPECT_EQ(Level(), placed);
}

// A level built by taps: two fixed road pieces and a gap, a rock under it
// and a loose piece above, map roads at both ends; Check proves it in one
// move (down), Try plays it, and Menu comes back to the editor.
TEST_F(EditorSceneTest, ALevelBuiltByTapsIsCheckedAndTried) {
  Place("Fixed", {0, 1});
  Touch(CellOnScreen({1, 1}));  // the same tool again, on another cell
  Place("Straight", {0, 1});
  Touch(CellOnScreen({1, 1}));
  Place("Rock", {2, 0});
  Place("Straight", {2, 2});
  Place("Map road", {-1, 1});
  Touch(CellOnScreen({3, 1}));
  // A block dragged away and back again is where it was.
  Drag(CellOnScreen({2, 2}), CellOnScreen({1, 2}));
  // Proves that the drag did move the block. The undo after it must then take back the drag alone:
  // the block returns to (2, 2) and both map roads stay.
  EXPECT_NE(Level().find("\"cell\": [1, 2]"), std::string::npos) << Level();
  Press("undo button");
  // The expected text is parsed and written again, so its spacing need not match the writer's.
  EXPECT_EQ(Level(), tilepath::LevelFileText(test::ParseTestLevel(R"({"size": [3, 3], "blocks": [
      {"cell": [0, 1], "static": true, "roads": [["L", "R"]]},
      {"cell": [1, 1], "static": true, "roads": [["L", "R"]]},
      {"cell": [2, 0], "static": true}, {"cell": [2, 2], "roads": [["L", "R"]]}],
      "mapRoads": [{"at": [-1, 1], "entry": "R"}, {"at": [3, 1], "entry": "L"}]})")));

  EXPECT_FALSE(ButtonNamed("share button")->interactable);  // only a proven level is shared
  Press("check button");
  Frames(3);
  // A reference to the shared session, not a copy: the message that the trial writes later is read
  // through it too.
  const EditorSession& session = EditorSession::Current();
  ASSERT_TRUE(session.proof) << session.message;
  // One move earns three stars and up to three moves earn two. The solution has one letter for its
  // single move, D for down.
  EXPECT_EQ(session.proof->movesTo3, 1);
  EXPECT_EQ(session.proof->movesTo2, 3);
  EXPECT_EQ(session.proof->solution, "D");
  EXPECT_NE(session.message.find("first move down"), std::string::npos) << session.message;
  EXPECT_TRUE(ButtonNamed("share button")->interactable);
  bool arrow = false;
  for (engine::Image* image : engine_->FindComponents<engine::Image>())
    arrow = arrow || image->GetObject().Name() == "first move";
  EXPECT_TRUE(arrow);

  Press("try button");
  // Changing scenes takes a number of frames, so the scene index is read only after these have
  // run.
  Frames(90);
  ASSERT_EQ(engine_->ActiveSceneIndex(), tilepath::EditorScenes::trial);
  // A wrong move, kept nowhere in the progress, and Restart.
  platform_.PressKey(engine::Key::Left);
  Frames(120);
  ASSERT_EQ(engine_->FindComponent<tilepath::GameControler>()->MoveCount(), 1);
  EXPECT_FALSE(tilepath::Overlord::saveData->levelInProgress);
  Press("restart button");
  Frames(90);
  ASSERT_EQ(engine_->ActiveSceneIndex(), tilepath::EditorScenes::trial);
  ASSERT_EQ(engine_->FindComponent<tilepath::GameControler>()->MoveCount(), 0);
  platform_.PressKey(engine::Key::Down);
  Frames(240);
  // Found again after the restart, as a pointer from before it might belong to the scene that was
  // left.
  auto* controler = engine_->FindComponent<tilepath::GameControler>();
  ASSERT_TRUE(controler);
  EXPECT_TRUE(controler->IsLevelCompleted());
  // The wrong move before the restart does not count: the move count began again at 0, so the
  // single move down meets the three-star par of 1.
  EXPECT_EQ(session.message, "Solved in 1 move: 3 stars");
  // The trial wrote nothing into the progress.
  EXPECT_TRUE(tilepath::Overlord::saveData->levelSaveDatas.empty());
  platform_.PressKey(engine::Key::Escape);
  Frames(90);
  EXPECT_EQ(engine_->ActiveSceneIndex(), tilepath::EditorScenes::editor);
}

TEST_F(EditorSceneTest, CheckSaysWhenALevelCannotBeSolvedAndARefusedTapPointsAtItsCell) {
  // Only (0, 1) has a road; (1, 1) and (2, 1) stay empty, and one loose block cannot fill the way
  // between the map roads.
  Place("Straight", {0, 1});
  Place("Map road", {-1, 1});
  Touch(CellOnScreen({3, 1}));
  Press("check button");
  Frames(3);
  const EditorSession& session = EditorSession::Current();
  EXPECT_FALSE(session.proof);
  // rfind with position 0 matches only at the start, so the message must begin with these words.
  EXPECT_EQ(session.message.rfind("The level cannot be solved", 0), 0u) << session.message;

  Place("Belt", {0, 0});
  Touch(CellOnScreen({1, 0}));
  Place("Map road", {-1, -1});  // a corner
  EXPECT_NE(session.message.find("never at a corner"), std::string::npos) << session.message;
  ASSERT_TRUE(session.pointed);
  EXPECT_EQ(*session.pointed, IVec2(-1, -1));
  bool ringed = false;
  for (engine::Image* image : engine_->FindComponents<engine::Image>())
    ringed = ringed || image->GetObject().Name() == "pointed cell";
  EXPECT_TRUE(ringed);
}

// Saved, the level is listed on the menu; played from there, its stars are
// kept and the list shows them.
TEST_F(EditorSceneTest, ASavedLevelIsListedOnTheMenuWithItsBestStars) {
  BuildDropLevel();
  Press("check button");
  Frames(3);
  Press("save button");
  // The data folder is new for this test, so the first level saved gets number 1.
  EXPECT_EQ(EditorSession::Current().message, "Saved to your levels as level 1");
  const std::string path = data_.Path() + "/levels/1.json";
  EXPECT_EQ(EditorSession::Current().path, path);
  std::string error;
  EXPECT_TRUE(tilepath::LoadLevelFile(path, error)) << error;

  Press("menu button");
  Frames(90);
  ASSERT_EQ(engine_->ActiveSceneIndex(), 0);
  Press("My levels button");
  // Three hollow stars, as the level has been saved but not yet played from the list.
  EXPECT_EQ(TextOf("my level 1"), "Level 1 \u00b7 World 1  \u2606\u2606\u2606");
  Press("my level 1");
  Frames(90);
  ASSERT_EQ(engine_->ActiveSceneIndex(), tilepath::EditorScenes::trial);
  platform_.PressKey(engine::Key::Down);
  Frames(240);
  // Escape goes back to where the trial was started: the menu here, the editor after Try, and the
  // shared level's screen after its Play.
  platform_.PressKey(engine::Key::Escape);
  Frames(90);
  ASSERT_EQ(engine_->ActiveSceneIndex(), 0);
  Press("My levels button");
  EXPECT_EQ(TextOf("my level 1"), "Level 1 \u00b7 World 1  \u2605\u2605\u2605");
  // The stars of the player's own levels are kept apart from the progress of the game's levels.
  EXPECT_TRUE(tilepath::Overlord::saveData->levelSaveDatas.empty());
}

// Share hands on the proven level's code; Paste takes it back (and a
// damaged one is refused with the decoder's sentence, the level kept).
TEST_F(EditorSceneTest, AProvenLevelIsSharedAsACodeThatPasteOpensAgain) {
  BuildDropLevel();
  const std::string built = Level();
  Press("share button");  // not yet proven: nothing
  EXPECT_TRUE(platform_.Shared().empty());
  Press("check button");
  Frames(3);
  Press("share button");
  ASSERT_EQ(platform_.Shared().size(), 1u);
  const std::string code = platform_.Shared()[0];
  std::string error;
  const auto opened = tilepath::OpenLevelCode(code, error);
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(opened->movesTo3, 1);
  EXPECT_EQ(tilepath::LevelFileText(opened->level), built);

  // Takes the loose piece away so that the board differs from the code; otherwise a paste that did
  // nothing would look like one that worked.
  Press("Bin tool");
  Touch(CellOnScreen({2, 2}));
  EXPECT_NE(Level(), built);
  std::string damaged = code;
  // Swaps one character in the middle. An A becomes B and anything else becomes A, so the code is
  // certain to change.
  damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
  const std::string before = Level();
  for (const std::string& bad : {damaged, std::string("   "), std::string(20000, 'x')}) {
    platform_.SetClipboard(bad);
    Press("paste button");
    EXPECT_EQ(Level(), before);
    EXPECT_FALSE(EditorSession::Current().message.empty());
  }
  // The message left by the last text of the loop, the 20000 letters.
  EXPECT_NE(EditorSession::Current().message.find("Not a level code"), std::string::npos);

  // Paste takes a whole link as well as the bare code, and the level comes with its proof although
  // Check is not pressed again.
  platform_.SetClipboard("https://example.org/tilepath/#level=" + code);
  Press("paste button");
  Frames(3);
  EXPECT_EQ(Level(), built);
  ASSERT_TRUE(EditorSession::Current().proof) << EditorSession::Current().message;
  EXPECT_EQ(EditorSession::Current().proof->movesTo3, 1);
  Press("undo button");  // the paste is one edit
  EXPECT_EQ(Level(), before);
}

// A link opens a screen with the board, its par, Play and "Save to my
// levels"; Try's Menu comes back to it. A damaged link says why.
TEST_F(EditorSceneTest, ALinkOpensTheSharedLevelsScreen) {
  BuildDropLevel();
  const std::string built = Level();
  Press("check button");
  Frames(3);
  Press("share button");
  ASSERT_EQ(platform_.Shared().size(), 1u);
  const std::string link = "https://example.org/#level=" + platform_.Shared()[0];

  // A fresh session, so the board and par shown below can come only from the link.
  EditorSession::Current() = EditorSession{};
  ASSERT_TRUE(EditorSession::Current().OpenLink(link)) << EditorSession::Current().sharedError;
  engine_->OpenScene(tilepath::EditorScenes::shared);
  Frames(2);
  EXPECT_EQ(Level(), built);
  // The line is made from the proof's two limits, 1 move for three stars and 3 moves for two.
  bool par = false;
  for (tilepath::MessageLines* lines : engine_->FindComponents<tilepath::MessageLines>())
    par = par || lines->Shown() == "Par: \u2605\u2605\u2605 in 1 move, \u2605\u2605 in 3 moves";
  EXPECT_TRUE(par);
  Press("shared play");
  Frames(90);
  ASSERT_EQ(engine_->ActiveSceneIndex(), tilepath::EditorScenes::trial);
  platform_.PressKey(engine::Key::Down);
  Frames(240);
  ASSERT_TRUE(engine_->FindComponent<tilepath::GameControler>()->IsLevelCompleted());
  platform_.PressKey(engine::Key::Escape);
  Frames(90);
  ASSERT_EQ(engine_->ActiveSceneIndex(), tilepath::EditorScenes::shared);
  Press("shared save");
  std::string error;
  const auto saved = tilepath::LoadLevelFile(data_.Path() + "/levels/1.json", error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(tilepath::LevelFileText(*saved), built);

  // Here the last character is changed, which leaves the link's form as it was but must fail the
  // code's checksum.
  std::string damaged = link;
  damaged.back() = damaged.back() == 'A' ? 'B' : 'A';
  EXPECT_FALSE(EditorSession::Current().OpenLink(damaged));
  engine_->OpenScene(tilepath::EditorScenes::shared);
  Frames(2);
  bool said = false;
  for (tilepath::MessageLines* lines : engine_->FindComponents<tilepath::MessageLines>())
    said = said || lines->Shown().find("checksum") != std::string::npos;
  EXPECT_TRUE(said) << EditorSession::Current().sharedError;
  // With no level opened there is nothing to play, so the button must be absent and not merely
  // disabled.
  for (engine::Button* button : engine_->FindComponents<engine::Button>())
    EXPECT_NE(button->GetObject().Name(), "shared play");
}

}  // namespace
