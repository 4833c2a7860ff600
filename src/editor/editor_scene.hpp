// The level editor: the board of the level being made, drawn by the game's
// own look for the chosen world, a palette of what a level can hold, and
// the buttons round it (Menu, Undo, Redo, the world, Check, Try, Save, the
// board's size, Paste, Share). A tap on the board places the palette's
// tool (again: cycles or turns it), a drag moves what stands there; every
// edit goes through the LevelDraft, so a refused one says the checker's
// sentence and points at its cell. The scene is built again after every
// edit from the session, which outlives it: an edit and the scene built
// again take 1.0 ms headless on a full 8 x 8 board, the level scene alone
// 0.5 ms of it (bench/editor_bench.cpp).
//
// Check proves the level as a frame task (ProofSearch, kProofBoardsPerFrame
// boards a frame) under a "Thinking…" mark; Try plays it in a real level
// scene whose Menu comes back here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "editor/level_draft.hpp"
#include "editor/my_levels.hpp"
#include "engine/engine.hpp"
#include "engine/object.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"
#include "progress/catalogue.hpp"
#include "tools/level_proof.hpp"

namespace tilepath {

// The boards Check explores in a frame: as the hint's search does.
inline constexpr std::size_t kProofBoardsPerFrame = 1000;

// What the editor holds between its scenes (each edit builds it again, Try
// leaves it and comes back).
struct EditorSession {
  LevelDraft draft{engine::IVec2{6, 6}};
  std::int32_t world = 0;
  EditTool tool = EditTool::LooseBlock;
  // The line under the board, and the cell it is about.
  std::string message;
  std::optional<engine::IVec2> pointed;
  // The proof of the level as it stands (cleared by every edit).
  std::optional<LevelProof> proof;
  // The file the level was saved to or opened from ("" until then).
  std::string path;
  // Played from the menu's list of the player's levels: Try's Menu goes
  // back to the menu and the stars earned are kept.
  bool fromMyLevels = false;
  // Check as soon as the editor opens (a pasted or shared level).
  bool checkOnOpen = false;
  // Opened from a link: Try's Menu goes back to the shared level's screen.
  // `sharedError` says why a link's level could not be opened.
  bool fromLink = false;
  std::string sharedError;

  // Takes a level code's text (a whole link too): opens and proves it.
  // False, with the sentence in `sharedError`, when it cannot be opened.
  bool OpenLink(const std::string& text);

  // The one session of the run.
  static EditorSession& Current();
  // Starts over on `level` (a file or a code opened in the editor).
  void Open(const LevelFile& level, std::int32_t worldIndex, std::string filePath = "");
};

// The editor's scenes in the game's scene list; -1 while there are none.
struct EditorScenes {
  static inline int editor = -1;
  static inline int trial = -1;
  static inline int shared = -1;
};

// The link that opens a level's code: the page's address and
// "#level=CODE" in a browser, the code alone elsewhere.
std::string LevelLink(const std::string& code);

// The part of the screen the editor leaves to the board (shares, y up).
engine::Rect EditorBoardArea(engine::IVec2 screen);

// A message of up to a few lines (a label draws one line), wrapped to
// `width` at `fontSize`; the words that do not fit the last line are cut.
class MessageLines : public engine::ComponentOf<MessageLines> {
 public:
  std::vector<engine::Ref<engine::Text>> lines;  // top down
  float width = 1000.0f;
  float fontSize = 38.0f;

  void Set(const std::string& text);
  // The lines shown, joined by spaces.
  std::string Shown() const;
};

class EditorControler : public engine::ComponentOf<EditorControler> {
 public:
  // --- authored ---
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Button> menuBtn, undoBtn, redoBtn, worldBtn, checkBtn, tryBtn, saveBtn, shareBtn,
      pasteBtn, narrowerBtn, widerBtn, lowerBtn, tallerBtn;
  std::vector<engine::Ref<engine::Button>> toolBtns;  // by EditTool
  engine::Ref<engine::Object> thinkingMark;
  engine::Ref<MessageLines> messageTxt;
  std::size_t boardsPerFrame = kProofBoardsPerFrame;
  // Plane the taps are read on: a block's top.
  float tapHeight = 0.3f;

  // The cell under a screen point (pixels, y up); may lie outside the board.
  std::optional<engine::IVec2> CellAt(engine::Vec2 pixels) const;
  // What the buttons do, for the keys and the tests.
  void TapCell(engine::IVec2 cell);
  void Drag(engine::IVec2 from, engine::IVec2 to);
  void Check();
  bool Checking() const { return search_ != nullptr; }
  void Try();
  void Save();
  void Share();
  void Paste();
  void Undo();
  void Redo();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void Rebuild();
  void Edited(const std::optional<EditFault>& fault);
  engine::Task Prove();

  std::unique_ptr<ProofSearch> search_;
  engine::TaskHandle proveTask_;
  std::optional<engine::IVec2> pressCell_;
  int pressFinger_ = -1;
};

// Builds the editor scene from the session. `list` gives the worlds' names.
void BuildEditorScene(engine::Scene& scene, const WorldList& list);
// Builds the scene that tries the session's level: the real level scene,
// Restart plays it again and Menu comes back to the editor.
void BuildTrialScene(engine::Scene& scene, const WorldList& list);

}  // namespace tilepath

namespace tilepath {

// The screen a shared level's link opens: the board, its par, Play, "Save
// to my levels" and Menu; or, for a link whose level cannot be opened, why.
void BuildSharedLevelScene(engine::Scene& scene, const WorldList& list);

class SharedLevelScreen : public engine::ComponentOf<SharedLevelScreen> {
 public:
  engine::Ref<engine::Button> playBtn, saveBtn, menuBtn;
  engine::Ref<MessageLines> messageTxt;

  void Play();
  void SaveToMyLevels();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Plays one of the player's levels (from the menu's list) in the trial
// scene, or opens it in the editor.
void PlayMyLevel(const MyLevel& level);
void EditMyLevel(const MyLevel& level);

// The menu's list of the player's levels: a panel over the menu with a row
// for each (its number, world and best stars: Play, and Edit), read from the
// data folder when the menu is built. Hidden until `opener` is pressed.
engine::Object& BuildMyLevelsPanel(engine::Object& canvas, const std::string& dataFolder);
class MyLevelsPanel : public engine::ComponentOf<MyLevelsPanel> {
 public:
  engine::Ref<engine::Button> opener, closer;
  engine::Ref<engine::Object> panel;
  std::vector<engine::Ref<engine::Button>> playBtns, editBtns;
  std::vector<MyLevel> levels;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// On a button (the menu's "Create"): opens the editor.
class EditorEntry : public engine::ComponentOf<EditorEntry> {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace tilepath
