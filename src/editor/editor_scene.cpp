/*
 * Keeps one editing session that outlives scenes, and builds from it the editor, the trial of a
 * level, the screen for a shared level and the panel of saved levels. A press on a button or on
 * the board changes the session, after which the editor scene is loaded again and drawn from the
 * session instead of being patched in place. Proving a level runs as a task over several frames;
 * its result goes into the session too, and an edit drops it. A session has to be opened or edited
 * before a scene is loaded, because the builders read the level, world, proof and message from
 * there.
 */
#include "editor/editor_scene.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "board/map.hpp"
#include "editor/my_levels.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "format/level_writer.hpp"
#include "level/game_controler.hpp"
#include "level/hint_display.hpp"
#include "level/level_play_scene.hpp"
#include "level/level_scene.hpp"
#include "look/board_framing.hpp"
#include "look/screen_layout.hpp"
#include "progress/scene_transitor.hpp"
#include "solve/board_model.hpp"
#include "tools/level_checker.hpp"
#include "ui/picture_kit.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Upright: two rows of buttons across the top, the palette's three rows
// and the message line at the foot. Sideways: the buttons in two columns on
// the left, the palette in three columns on the right, the message under
// the board.
constexpr float kTopBand = 340.0f;
constexpr float kPaletteRow = 170.0f;
constexpr float kMessageHeight = 130.0f;
// 3 x 170 + 130 + 10 = 650 canvas units. The message is centred at 510 + 65 + 5 = 580 and so spans
// 515 to 645, clear of the three palette rows below it. EditorBoardArea keeps the board above the
// whole band.
constexpr float kFootBand = 3.0f * kPaletteRow + kMessageHeight + 10.0f;
// Holds two buttons 184 wide centred at 100 and 300, so they span 8 to 192 and 208 to 392.
constexpr float kLeftColumn = 400.0f;
// Holds three tools 178 wide centred 100, 286 and 472 from the band's left edge; the last one ends
// at 561.
constexpr float kRightColumn = 570.0f;
constexpr float kSidewaysMessage = 150.0f;
constexpr Vec2 kTopButton{146.0f, 150.0f};
constexpr Vec2 kSideButton{184.0f, 136.0f};
constexpr Vec2 kToolButton{170.0f, 150.0f};
constexpr Vec2 kSideToolButton{178.0f, 150.0f};
// Shrinking one of these buttons below the touch minimum stops the build here.
static_assert(kTopButton.x >= kMinTouchUnits && kSideButton.y >= kMinTouchUnits &&
              kToolButton.y >= kMinTouchUnits && kTopButton.y >= kMinTouchUnits);
constexpr int kUprightTools = 6;   // a palette row upright
constexpr int kSidewaysTools = 3;  // a palette row sideways
constexpr Vec4 kPointer{1.0f, 0.25f, 0.2f, 0.9f};

// In the order of the letters "RLUD": Prove finds a solution's letter in that string and uses its
// place as the index here, so both must change together.
const char* const kSwipeNames[] = {"right", "left", "up", "down"};

// Worlds count from 0 in the session and from 1 on screen: world 0 reads "World 1".
std::string WorldLabel(std::int32_t world) { return "World " + std::to_string(world + 1); }

std::string Moves(std::int32_t moves) { return std::to_string(moves) + (moves == 1 ? " move" : " moves"); }

// The first letter up, for a sentence standing alone.
std::string Sentence(std::string text) {
  // Only a plain a to z is raised; an empty text or one starting with any other character comes
  // back unchanged.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// Keeps a rectangle over a point of the board, wherever the camera shows it.
class BoardPin : public engine::ComponentOf<BoardPin> {
 public:
  engine::Ref<engine::Camera> camera;
  // A point in the scene, not on the screen; Update projects it anew each frame, so the mark
  // follows a camera that is framed again.
  Vec3 at{0.0f};

 protected:
  void Update() override {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!camera || !rect) return;
    const Vec3 screen = camera->WorldToScreenPoint(at);
    rect->SetPosition({screen.x, screen.y, 0.0f});
  }
  // Places the rectangle at once, so that it does not wait at its authored place for the first
  // Update.
  void Start() override { Update(); }
};

// A block of `count` lines of `fontSize` in a rectangle placed like a label.
MessageLines& AddLines(Object& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at, int count,
                       float fontSize, const std::string& text) {
  Object& box = ui_kit::Placed(parent, name, anchor, size, at);
  auto& lines = box.AddComponent<MessageLines>();
  // Leaves 10 units free on either side. Width and font size must be set before Set runs, since it
  // wraps the text by them.
  lines.width = size.x - 20.0f;
  lines.fontSize = fontSize;
  // `count` must be above 0. A box 130 high with two lines gives a step of 65 and line centres
  // 32.5 and 97.5 below its top.
  const float step = size.y / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    engine::Text& line =
        ui_kit::Label(box, std::string(name) + " line " + std::to_string(i + 1), {0.5f, 1.0f}, {size.x, step},
                      {0.0f, -step * (static_cast<float>(i) + 0.5f)}, "", fontSize);
    // Kept from top to bottom, the order in which Set fills them.
    lines.lines.emplace_back(&line);
  }
  lines.Set(text);
  return lines;
}

}  // namespace

// Wraps the text and spreads it over the fixed lines; text that wraps to more lines than there are
// is cut off at the last one. Call it again after changing the width or the font size, as nothing
// else wraps the text anew.
void MessageLines::Set(const std::string& text) {
  std::vector<std::string> wrapped = ui_kit::WrapText(text, fontSize, width);
  // Fewer lines than there is room for stand in the middle.
  const std::size_t first = wrapped.size() < lines.size() ? (lines.size() - wrapped.size()) / 2 : 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i]) continue;
    // Lines outside the text are blanked so that nothing of the former message stays. With four
    // lines and one line of text, `first` is 3 / 2 = 1, the second line; with two lines it is 0,
    // the upper one. `i >= first` comes first because the subtraction is unsigned and would wrap
    // round.
    lines[i]->text = i >= first && i - first < wrapped.size() ? wrapped[i - first] : "";
  }
}

// Blank lines are skipped, so centred text comes back without leading spaces; whatever Set cut off
// is absent.
std::string MessageLines::Shown() const {
  std::string shown;
  for (const auto& line : lines) {
    if (line && !line->text.empty()) shown += (shown.empty() ? "" : " ") + line->text;
  }
  return shown;
}

// Made at the first call and kept until the program ends. That is why listeners may hold a
// reference to it and why the draft survives each reload of the editor scene.
EditorSession& EditorSession::Current() {
  static EditorSession session;
  return session;
}

// Fills the session from a link or code. On failure only `sharedError` changes; the draft, world
// and proof of the level opened before stay as they were.
bool EditorSession::OpenLink(const std::string& text) {
  std::string error;
  const std::optional<LevelCode> code = OpenLevelCode(text, error);
  if (!code) {
    sharedError = Sentence(error);
    return false;
  }
  // Must come before the lines below: Open clears both `fromLink` and `proof`.
  Open(code->level, code->world);
  fromLink = true;
  sharedError.clear();
  // The par comes from the code and the solution is left empty, so the editor shows no arrow for
  // the first move until Check has found one.
  proof = LevelProof{code->movesTo3, MovesTo2For(code->movesTo3), ""};
  return true;
}

// Starts afresh on another level. The flags, message, ring and proof of the former level are
// cleared, so a caller that wants one of them set does so after this call. The chosen tool is
// kept.
void EditorSession::Open(const LevelFile& level, std::int32_t worldIndex, std::string filePath) {
  fromMyLevels = false;
  fromLink = false;
  draft = LevelDraft(level);
  // Brings an index from outside into 0 to kWorlds - 1, so a file or link cannot select a world
  // that does not exist.
  world = std::clamp(worldIndex, 0, LevelCode::kWorlds - 1);
  message.clear();
  pointed.reset();
  proof.reset();
  path = std::move(filePath);
}

// The part of the screen left for the board, as shares from 0 to 1 measured from the lower left
// corner. The camera framing and the touch test in Update both use it, so the board is drawn where
// it can be pressed.
engine::Rect EditorBoardArea(IVec2 screen) {
  const Vec2 canvas = CanvasSizeFor(screen);
  if (IsLandscape(screen)) {
    // On a canvas 1920 wide the board gets the shares 400 / 1920 = 0.21 to 1 - 570 / 1920 = 0.70
    // across.
    return engine::Rect{{kLeftColumn / canvas.x, kSidewaysMessage / canvas.y},
                        {1.0f - kRightColumn / canvas.x, 1.0f}};
  }
  // On a canvas 1920 high the board gets the shares 650 / 1920 = 0.34 to 1 - 340 / 1920 = 0.82
  // upwards.
  return engine::Rect{{0.0f, kFootBand / canvas.y}, {1.0f, 1.0f - kTopBand / canvas.y}};
}

// --- the controller ---

void EditorControler::OnEnable() {
  EditorSession& session = EditorSession::Current();
  // Skips buttons that are not there, so the controller also works in a scene that has only some
  // of them.
  const auto on = [](const engine::Ref<engine::Button>& button, std::function<void()> action) {
    if (button) button->OnClick().AddListener(std::move(action));
  };
  on(menuBtn, [] {
    if (SceneTransitor* transitor = SceneTransitor::instance()) {
      transitor->LoadScene(SceneIndex::Menu);
    } else {
      engine::Engine::Current().LoadSceneAsync(SceneIndex::Menu)->AllowActivation();
    }
  });
  on(undoBtn, [this] { Undo(); });
  on(redoBtn, [this] { Redo(); });
  on(worldBtn, [this, &session] {
    // Steps through the worlds and returns to the first after the last.
    session.world = (session.world + 1) % LevelCode::kWorlds;
    // The search for a proof takes the world as well as the level, so a proof from the former
    // world no longer counts.
    session.proof.reset();
    session.message = WorldLabel(session.world) + ": its rules and its look";
    session.pointed.reset();
    Rebuild();
  });
  on(checkBtn, [this] { Check(); });
  on(saveBtn, [this] { Save(); });
  on(shareBtn, [this] { Share(); });
  on(pasteBtn, [this] { Paste(); });
  on(tryBtn, [this] { Try(); });
  // Makes one listener per size button. `by` is held by value because the listener outlives this
  // call; a size the draft refuses comes back as a fault, which Edited shows.
  const auto resize = [this, &session](IVec2 by) {
    return [this, &session, by] { Edited(session.draft.Resize(session.draft.Level().size + by)); };
  };
  on(narrowerBtn, resize({-1, 0}));
  on(widerBtn, resize({1, 0}));
  on(lowerBtn, resize({0, -1}));
  on(tallerBtn, resize({0, 1}));
  for (std::size_t i = 0; i < toolBtns.size(); ++i) {
    on(toolBtns[i], [this, &session, i] {
      // The button's place in the list is the tool's value, as BuildEditorScene adds the buttons
      // in the order of EditTool.
      session.tool = static_cast<EditTool>(i);
      // Message and proof are kept, since the level is unchanged, but a search in progress is
      // dropped by the reload.
      Rebuild();
    });
  }
}

// Undoes OnEnable. Without it, enabling the controller again would add a second set of listeners,
// and one press on Undo would take back two edits.
void EditorControler::OnDisable() {
  for (engine::Button* button : {menuBtn.Get(), undoBtn.Get(), redoBtn.Get(), worldBtn.Get(), checkBtn.Get(),
                                 tryBtn.Get(), saveBtn.Get(), shareBtn.Get(), pasteBtn.Get(),
                                 narrowerBtn.Get(), widerBtn.Get(), lowerBtn.Get(), tallerBtn.Get()}) {
    if (button) button->OnClick().RemoveAllListeners();
  }
  for (const auto& button : toolBtns) {
    if (button) button->OnClick().RemoveAllListeners();
  }
}

// Finds the cell under a screen point by following the camera's ray to the plane at `tapHeight`.
// Returns nothing without a camera, when the ray misses the plane, or when the cell lies beyond
// the ring round the board.
std::optional<IVec2> EditorControler::CellAt(Vec2 pixels) const {
  if (!camera) return std::nullopt;
  const Vec3 near = camera->ScreenToWorldPoint({pixels.x, pixels.y, 1.0f});
  const Vec3 far = camera->ScreenToWorldPoint({pixels.x, pixels.y, 50.0f});
  // A ray level with the plane never meets it, and the division below would be by zero or nearly
  // so.
  if (std::abs(far.y - near.y) < 1e-6f) return std::nullopt;
  // The share of the way from `near` to `far`. With near.y = 9, far.y = -40 and a plane at 0 it is
  // -9 / -49 = 0.18.
  const float t = (tapHeight - near.y) / (far.y - near.y);
  // The plane lies behind the starting point of the ray.
  if (t < 0.0f) return std::nullopt;
  const Vec3 ground = near + t * (far - near);
  // Rounds down, not towards zero: -0.4 must give -1, a cell of the ring, where a plain cast would
  // give 0, a cell of the board.
  const IVec2 cell{static_cast<int>(std::floor(ground.x)), static_cast<int>(std::floor(ground.z))};
  const IVec2 size = EditorSession::Current().draft.Level().size;
  // Lets through the ring one step outside the grid, since map roads stand there. On a 5 x 4 board
  // x runs from -1 to 5 and y from -1 to 4; the corners pass too and are left for the draft to
  // judge.
  if (cell.x < -1 || cell.y < -1 || cell.x > size.x || cell.y > size.y) return std::nullopt;
  return cell;
}

void EditorControler::Update() {
  const engine::Input& input = engine::Input::Current();
  // Goes through the button so that the key and the press share one path out of the scene.
  if (input.GetKeyDown(engine::Key::Escape) && menuBtn) menuBtn->Click();
  // Z (or Ctrl+Z) takes the last edit back, Y (or Ctrl+Y) makes it again.
  if (input.GetKeyDown(engine::Key::Z) && undoBtn && undoBtn->interactable) undoBtn->Click();
  // Tests `interactable` because Click is called from code here; the flag was set from CanRedo
  // when the scene was built.
  if (input.GetKeyDown(engine::Key::Y) && redoBtn && redoBtn->interactable) redoBtn->Click();
  const IVec2 screen = engine::Engine::Current().ScreenSize();
  const engine::Rect area = EditorBoardArea(screen);
  const Vec2 size{static_cast<float>(screen.x), static_cast<float>(screen.y)};
  for (const engine::Touch& touch : input.Touches()) {
    // One finger at a time is followed; -1 means none. Further fingers are ignored until that one
    // is lifted or cancelled.
    if (touch.phase == engine::TouchPhase::Began && pressFinger_ < 0) {
      const Vec2 share = touch.position / size;
      // A press that begins on the button bands never becomes an edit of the board.
      if (!area.Contains(share)) continue;
      pressCell_ = CellAt(touch.position);
      // Without a cell under it the press is not followed, so lifting that finger later does
      // nothing.
      if (pressCell_) pressFinger_ = touch.fingerId;
    } else if (touch.fingerId == pressFinger_ &&
               (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled)) {
      const std::optional<IVec2> from = pressCell_;
      const std::optional<IVec2> to = CellAt(touch.position);
      // The press is closed before its outcome is judged, so that a cancelled one or one released
      // off the board does not block the next.
      pressFinger_ = -1;
      pressCell_.reset();
      if (touch.phase == engine::TouchPhase::Canceled || !from || !to) continue;
      // Cells decide, not distance: a finger that slides within one cell still taps, and one that
      // crosses into the next cell drags.
      if (*from == *to) {
        TapCell(*from);
      } else {
        Drag(*from, *to);
      }
      return;  // the scene is built again
    }
  }
}

void EditorControler::TapCell(IVec2 cell) {
  EditorSession& session = EditorSession::Current();
  Edited(session.draft.Tap(session.tool, cell));
}

void EditorControler::Drag(IVec2 from, IVec2 to) { Edited(EditorSession::Current().draft.Move(from, to)); }

void EditorControler::Undo() {
  EditorSession& session = EditorSession::Current();
  // With nothing to take back the scene is not reloaded, and the message and proof stay.
  if (!session.draft.Undo()) return;
  // The proof was for the board before the undo, so it goes like after any other edit.
  Edited(std::nullopt);
}

void EditorControler::Redo() {
  EditorSession& session = EditorSession::Current();
  if (!session.draft.Redo()) return;
  Edited(std::nullopt);
}

// Ends an edit, whether it was made or refused. A fault shows its sentence and ring and keeps the
// proof; a successful edit clears all three, as the proof belongs to the board before it.
void EditorControler::Edited(const std::optional<EditFault>& fault) {
  EditorSession& session = EditorSession::Current();
  if (fault) {
    session.message = Sentence(fault->sentence);
    session.pointed = fault->cell;
  } else {
    session.message.clear();
    session.pointed.reset();
    session.proof.reset();
  }
  Rebuild();
}

void EditorControler::Rebuild() {
  // A search still running was for the former state. Prove finds the pointer empty when it wakes
  // and ends without writing a result.
  search_.reset();
  // A negative index means that no editor scene is set.
  if (EditorScenes::editor >= 0) {
    engine::Engine::Current().LoadSceneAsync(EditorScenes::editor)->AllowActivation();
  } else if (messageTxt) {
    messageTxt->Set(EditorSession::Current().message);  // a scene built on its own
  }
}

// Starts the proof of the current level. Nothing is decided here unless a teleporter lacks its
// partner; Prove writes the result to the session in a later step.
void EditorControler::Check() {
  EditorSession& session = EditorSession::Current();
  // Pressing Check again during a search neither restarts it nor starts a second one.
  if (search_) return;
  // Dropped before the search begins, so Share refuses while the outcome is open and after a check
  // that fails.
  session.proof.reset();
  session.pointed.reset();
  if (session.draft.HasLoneTeleporter()) {
    session.message = "A teleporter waits for its partner: place the other one of its pair";
    Rebuild();
    return;
  }
  search_ = std::make_unique<ProofSearch>(session.draft.Level(), session.world);
  if (thinkingMark) thinkingMark->SetActive(true);
  if (messageTxt) messageTxt->Set("");
  proveTask_ = StartTask(Prove());
}

// Takes one slice of the search per frame so that the screen keeps moving. The slice is at least
// one board: with `boardsPerFrame` at 0 the search would otherwise make no progress.
engine::Task EditorControler::Prove() {
  while (search_ && !search_->Step(std::max<std::size_t>(boardsPerFrame, 1))) co_await engine::NextFrame();
  // Rebuild dropped the search while this task was waiting, for instance because of an edit.
  if (!search_) co_return;
  EditorSession& session = EditorSession::Current();
  if (search_->Proof()) {
    session.proof = search_->Proof();
    // The first letter of the solution picks the name: "U" stands at place 2 of "RLUD", which is
    // "up". The solution must hold at least one letter.
    session.message = "Proven: \u2605\u2605\u2605 in " + Moves(session.proof->movesTo3) +
                      ", \u2605\u2605 in " + Moves(session.proof->movesTo2) + "; first move " +
                      kSwipeNames[std::string_view("RLUD").find(session.proof->solution.front())];
  } else {
    // Turns the search's error into a sentence and, where there is one, the cell to ring.
    const EditFault fault = FaultAt(session.draft.Level(), search_->Error());
    session.message = Sentence(fault.sentence);
    session.pointed = fault.cell;
  }
  search_.reset();
  Rebuild();
}

// Plays the draft, proven or not. The level is not passed along: BuildTrialScene reads it from the
// session.
void EditorControler::Try() {
  EditorSession& session = EditorSession::Current();
  if (session.draft.HasLoneTeleporter()) {
    session.message = "A teleporter waits for its partner: place the other one of its pair";
    Rebuild();
    return;
  }
  if (EditorScenes::trial < 0) return;
  if (SceneTransitor* transitor = SceneTransitor::instance()) {
    transitor->LoadScene(EditorScenes::trial);
  } else {
    engine::Engine::Current().LoadSceneAsync(EditorScenes::trial)->AllowActivation();
  }
}

void EditorControler::Save() {
  EditorSession& session = EditorSession::Current();
  session.pointed.reset();
  if (session.draft.HasLoneTeleporter()) {
    session.message = "A teleporter waits for its partner: place the other one of its pair";
  } else {
    std::string error;
    // An unproven level is saved with a par of 0, which PlayMyLevel reads as no proof.
    const std::optional<std::string> path =
        SaveMyLevel(engine::Engine::Current().DataFolder(), session.path, session.draft.Level(),
                    session.world, session.proof ? session.proof->movesTo3 : 0, error);
    if (path) {
      // Kept so that the next save passes the same file and not the empty path of a new level.
      session.path = *path;
      // The name shown is the file's name without its last five characters; BuildTrialScene cuts
      // the same way to form the key for the stars.
      session.message = "Saved to your levels as level " +
                        engine::FileNameOf(*path).substr(0, engine::FileNameOf(*path).size() - 5);
    } else {
      session.message = "Not saved: " + error;
    }
  }
  Rebuild();
}

// Where the platform has no page address the bare code is returned. Behind the # the code stays in
// the browser: a fragment is not sent with the request for the page.
std::string LevelLink(const std::string& code) {
  const std::string page = engine::Engine::Current().GetPlatform().PageAddress();
  return page.empty() ? code : page + "#level=" + code;
}

void EditorControler::Share() {
  EditorSession& session = EditorSession::Current();
  // The button is already disabled without a proof, but Check drops the proof without rebuilding
  // the button, so the test is needed here as well.
  if (!session.proof) return;  // only a proven level is shared
  LevelCode code;
  code.world = session.world;
  code.movesTo3 = session.proof->movesTo3;
  code.level = session.draft.Level();
  std::string error;
  const std::optional<std::string> text = EncodeLevelCode(code, error);
  session.pointed.reset();
  if (!text) {
    session.message = "Not shared: " + error;
  } else {
    const std::string link = LevelLink(*text);
    // Any result other than Failed counts as shared. After a failure the message shows the code
    // itself, so the player can still copy it by hand.
    session.message = engine::Engine::Current().GetPlatform().ShareText(link) != engine::ShareResult::Failed
                          ? "Shared: " + link
                          : "This device cannot share; the level's code: " + *text;
  }
  Rebuild();
}

// Replaces the draft with a level from the clipboard. World, path and proof change only after both
// the decoding and the draft have accepted it, so a refused paste leaves the session's level as it
// was.
void EditorControler::Paste() {
  EditorSession& session = EditorSession::Current();
  const std::string text = engine::Engine::Current().GetPlatform().ClipboardText();
  session.pointed.reset();
  // True for an empty clipboard as well as for one holding nothing but blanks and line ends.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    session.message = "Nothing to paste: copy a level code or a level's link first";
    Rebuild();
    return;
  }
  // The reader's rules now; the par when Check proves it, a slice a frame.
  std::string error;
  const std::optional<LevelCode> code = DecodeLevelCode(text, error);
  if (!code) {
    session.message = "Not a level code: " + error;
    Rebuild();
    return;
  }
  if (const std::optional<EditFault> fault = session.draft.Replace(code->level)) {
    session.message = "Not a level the editor takes: " + fault->sentence;
    Rebuild();
    return;
  }
  session.world = code->world;
  // The pasted level is not the one in the old file, so a later save must not be given that path.
  session.path.clear();
  session.proof.reset();
  session.message.clear();
  // Calling Check here would be useless, as Rebuild drops a running search. The flag carries the
  // wish over to Start in the new scene.
  session.checkOnOpen = true;  // once the pasted level is on the board
  Rebuild();
}

void EditorControler::Start() {
  EditorSession& session = EditorSession::Current();
  if (!session.checkOnOpen) return;
  // Cleared before Check, which itself reloads the scene when a teleporter lacks its partner; with
  // the flag still set, that scene would check and reload again without end.
  session.checkOnOpen = false;
  Check();
}

// --- the scene ---

namespace {

// Makes a button with one placement for each way of holding the screen. The layout decides which
// one applies, so callers must run its Apply once all parts are added.
engine::Button& Button(Object& parent, ShapeLayout& layout, const std::string& name, const std::string& text,
                       const Placement& upright, const Placement& sideways, bool lit, float fontSize) {
  engine::Text* label = nullptr;
  // Size and centre are worked out from the placement's offsets: from (-73, -160) to (73, -10)
  // gives 146 x 150 centred at (0, -85).
  engine::Button& button = ui_kit::TextButton(
      parent, name, text, upright.anchorMin, upright.offsetMax - upright.offsetMin,
      (upright.offsetMax + upright.offsetMin) * 0.5f, lit ? ui_kit::kButton : ui_kit::kQuietButton, &label);
  if (label) {
    label->fontSize = fontSize;
    label->colour = lit ? ui_kit::kInk : ui_kit::kWhite;
  }
  layout.Add(*button.GetComponent<engine::RectTransform>(), upright, sideways);
  return button;
}

}  // namespace

// Builds the whole editor from the session: the board as in play, the button bands, the palette,
// the message and the marks on the board. Nothing carries over from the scene before except
// through the session.
void BuildEditorScene(engine::Scene& scene, const WorldList& list) {
  (void)list;
  EditorSession& session = EditorSession::Current();
  // A reference into the draft; the draft must not change while the scene is being built.
  const LevelFile& level = session.draft.Level();
  const IVec2 screen = scene.GetEngine().ScreenSize();

  LevelSceneOptions options;
  options.worldID = session.world;
  options.levelName = "the level being made";
  const LevelSceneParts parts = BuildLevelScene(scene, level, options);
  // Framed for the editor's screen, with the whole ring round the board in
  // sight: that is where map roads go.
  if (parts.camera) {
    if (auto* framing = parts.camera->GetComponent<BoardFraming>()) {
      framing->area = EditorBoardArea;
      // The first child of the map's object is taken to be the board's plate, and its mesh
      // supplies the outline. Without it the camera frames the board alone, not the ring.
      const Object& board = parts.map->GetObject();
      const auto* plate =
          board.ChildCount() > 0 ? board.Child(0).GetComponent<engine::MeshRenderer>() : nullptr;
      if (plate && plate->mesh) {
        std::vector<IVec2> ring;
        // The cells beside the borders, without the corners: a 3 x 2 board adds 2 x 3 + 2 x 2 =
        // 10.
        for (int x = 0; x < level.size.x; ++x) {
          ring.push_back({x, -1});
          ring.push_back({x, level.size.y});
        }
        for (int y = 0; y < level.size.y; ++y) {
          ring.push_back({-1, y});
          ring.push_back({level.size.x, y});
        }
        const std::vector<Vec3> more =
            BoardOutline(*plate->mesh, board.Child(0).LocalPosition(), level.size, ring);
        // Added to the outline already there, so the board itself stays in the frame.
        framing->outline.insert(framing->outline.end(), more.begin(), more.end());
      }
      // Comes last because it works from the area and outline set above.
      framing->Apply(screen);
    }
  }

  Object& ui = scene.CreateObject("editor ui");
  ui.AddComponent<engine::Canvas>();
  auto& layout = ui.AddComponent<ShapeLayout>();
  Object& controlObject = scene.CreateObject("editor control");
  auto& control = controlObject.AddComponent<EditorControler>();
  control.camera = parts.camera;

  // Bands behind the buttons.
  const auto band = [&](const char* name, const Placement& upright, const Placement& sideways) {
    Object& object = scene.CreateObject(name, &ui);
    layout.Add(object.AddComponent<engine::RectTransform>(), upright, sideways);
    auto& image = object.AddComponent<engine::Image>();
    image.colour = {0.10f, 0.13f, 0.18f, 0.92f};
    // The band is only a backdrop and must not take presses.
    image.raycastTarget = false;
  };
  band("top band", Placement::Between({0, 1}, {1, 1}, {0, -kTopBand}, {0, 0}),
       Placement::Between({0, 0}, {0, 1}, {0, 0}, {kLeftColumn, 0}));
  band("message band", Placement::Hidden(),
       Placement::Between({0, 0}, {1, 0}, {kLeftColumn, 0}, {-kRightColumn, kSidewaysMessage}));
  band("foot band", Placement::Between({0, 0}, {1, 0}, {0, 0}, {0, kFootBand}),
       Placement::Between({1, 0}, {1, 1}, {-kRightColumn, 0}, {0, 0}));

  // The buttons: upright in two rows of seven across the top; sideways in
  // two columns down the left.
  struct Spec {
    const char* name;
    std::string text;
    // Where the finished button is stored in the controller, which attaches the listeners through
    // it.
    engine::Ref<engine::Button>* slot;
  };
  const IVec2 size = level.size;
  // The order matters: it gives each button its place, and the numbers 4 (Check) and 12 (Share)
  // are used below to light them.
  const std::vector<Spec> specs = {
      {"menu", "Menu", &control.menuBtn},     {"undo", "Undo", &control.undoBtn},
      {"redo", "Redo", &control.redoBtn},     {"world", WorldLabel(session.world), &control.worldBtn},
      {"check", "Check", &control.checkBtn},  {"try", "Try", &control.tryBtn},
      {"save", "Save", &control.saveBtn},     {"narrower", "\u2212Col", &control.narrowerBtn},
      {"wider", "+Col", &control.widerBtn},   {"lower", "\u2212Row", &control.lowerBtn},
      {"taller", "+Row", &control.tallerBtn}, {"paste", "Paste", &control.pasteBtn},
      {"share", "Share", &control.shareBtn},
  };
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const auto k = static_cast<float>(i);
    const float row = i < 7 ? 0.0f : 1.0f;
    const float column = i < 7 ? k : k - 7.0f;
    const float step = kLayoutShortSide / 7.0f;
    // Number 8, +Col, falls in row 1 and column 1: one and a half steps from the left edge and 85
    // + 170 = 255 below the top.
    const Placement upright = Placement::At(
        {0.5f, 1.0f}, kTopButton, {-kLayoutShortSide * 0.5f + step * (column + 0.5f), -85.0f - 170.0f * row});
    // Number 5, Try, falls in column 1 and row 2: x = 100 + 200 = 300 and y = -77 - 308 = -385.
    // The division i / 2 is a whole-number one on purpose.
    const Placement sideways = Placement::At(
        {0.0f, 1.0f}, kSideButton,
        {100.0f + 200.0f * static_cast<float>(i % 2), -77.0f - 154.0f * static_cast<float>(i / 2)});
    // Check is always lit; Share lights up once there is a proof.
    const bool lit = i == 4 || (i == 12 && session.proof);
    engine::Button& button = Button(ui, layout, std::string(specs[i].name) + " button", specs[i].text,
                                    upright, sideways, lit, 40.0f);
    *specs[i].slot = &button;
  }
  // Also rules the Z and Y keys, which look at this flag before they click.
  control.undoBtn->interactable = session.draft.CanUndo();
  control.redoBtn->interactable = session.draft.CanRedo();
  control.narrowerBtn->interactable = size.x > LevelDraft::kMinSide;
  control.widerBtn->interactable = size.x < LevelDraft::kMaxTouchSide;
  control.lowerBtn->interactable = size.y > LevelDraft::kMinSide;
  control.tallerBtn->interactable = size.y < LevelDraft::kMaxTouchSide;
  // Only a proven level is shared.
  control.shareBtn->interactable = session.proof.has_value();

  // The palette: three rows of six at the foot upright, six rows of three
  // on the right sideways. The chosen tool is lit.
  for (std::size_t i = 0; i < kEditTools; ++i) {
    // Tool 8 stands upright in column 2, row 1, at height 170 x 1.5 + 5 = 260; sideways in column
    // 2, row 2, at x = -570 + 100 + 372 = -98 and y = -90 - 360 = -450.
    const auto tool = static_cast<EditTool>(i);
    const float uc = static_cast<float>(i % kUprightTools);
    const float ur = static_cast<float>(i / kUprightTools);
    const float sc = static_cast<float>(i % kSidewaysTools);
    const float sr = static_cast<float>(i / kSidewaysTools);
    const float step = kLayoutShortSide / static_cast<float>(kUprightTools);
    const Placement upright =
        Placement::At({0.5f, 0.0f}, kToolButton,
                      {-kLayoutShortSide * 0.5f + step * (uc + 0.5f), kPaletteRow * (2.5f - ur) + 5.0f});
    const Placement sideways = Placement::At({1.0f, 1.0f}, kSideToolButton,
                                             {-kRightColumn + 100.0f + 186.0f * sc, -90.0f - 180.0f * sr});
    engine::Button& button = Button(ui, layout, std::string(EditToolName(tool)) + " tool", EditToolName(tool),
                                    upright, sideways, tool == session.tool, 34.0f);
    // Must follow the order of EditTool, since the controller turns the place back into the tool.
    control.toolBtns.emplace_back(&button);
  }

  // The message, two lines, with the board's size and the tool while there
  // is nothing to say.
  const Vec2 messageAt{0, 3.0f * kPaletteRow + kMessageHeight * 0.5f + 5.0f};
  const std::string sizeText = std::to_string(size.x) + " x " + std::to_string(size.y);
  const std::string shown = session.message.empty() ? sizeText + " \u00b7 " + EditToolName(session.tool) +
                                                          ": tap to place, again to turn"
                                                    : session.message;
  // Made without text, because the width is changed next and the text has to be wrapped by the new
  // one.
  MessageLines& message =
      AddLines(ui, "message", {0.5f, 0.0f}, {1040, kMessageHeight}, messageAt, 2, 36.0f, "");
  message.width = 900.0f;  // the narrowest the sideways middle gets (1920 x 1080)
  message.Set(shown);
  layout.Add(*message.GetComponent<engine::RectTransform>(),
             Placement::At({0.5f, 0.0f}, {1040, kMessageHeight}, messageAt),
             Placement::Between({0, 0}, {1, 0}, {kLeftColumn + 20.0f, 0},
                                {-kRightColumn - 20.0f, kSidewaysMessage - 10.0f}));
  control.messageTxt = &message;

  // The cell a message is about, ringed on the board.
  if (session.pointed && parts.camera) {
    // Anchored at the lower left corner because BoardPin sets its position in screen coordinates.
    Object& pin = ui_kit::Placed(ui, "pointed cell", {0, 0}, {150, 150}, {0, 0});
    ui_kit::PictureOn(pin, SharedPictures().starOutline, kPointer).raycastTarget = false;
    auto& boardPin = pin.AddComponent<BoardPin>();
    boardPin.camera = parts.camera;
    boardPin.at = CellCentre(*session.pointed) + Vec3{0.0f, 0.3f, 0.0f};
  }
  // A proven level's first move, as the hint's arrow shows it.
  if (session.proof && !session.proof->solution.empty() && parts.camera) {
    // Proofs taken from a link or a saved file have no solution and get no arrow. Otherwise the
    // letter's place in "RLUD" is the picture's index, so the arrows must keep that order.
    const auto swipe = std::string_view("RLUD").find(session.proof->solution.front());
    Object& arrow = ui_kit::Placed(ui, "first move", {0, 0}, {260, 260}, {0, 0});
    ui_kit::PictureOn(arrow, SharedPictures().arrows[swipe], ui_kit::kGold).raycastTarget = false;
    auto& boardPin = arrow.AddComponent<BoardPin>();
    boardPin.camera = parts.camera;
    // Over the middle of the board: for 5 x 4 cells at x = 2.5 and z = 2.
    boardPin.at = Vec3{static_cast<float>(size.x) * 0.5f, 0.6f, static_cast<float>(size.y) * 0.5f};
  }

  // "Thinking…" over the board while Check searches.
  Object& thinking = ui_kit::Placed(ui, "thinking", {0.5f, 0.5f}, {520, 150}, {0, 0});
  ui_kit::Fill(thinking, ui_kit::kPanel, 40.0f).raycastTarget = false;
  ui_kit::Label(thinking, "text", {0.5f, 0.5f}, {500, 130}, {0, 0}, HintDisplay::kThinkingText, 60.0f);
  // Hidden until Check turns it on.
  thinking.SetActive(false);
  control.thinkingMark = &thinking;

  // After the last Add, so that every part gets its place for the current screen.
  layout.Apply(screen);
  AddSceneTransitor(scene);
}

// Makes the draft playable as a level of its own. It relies on the session alone, whichever of the
// editor, the saved levels or a link led here.
void BuildTrialScene(engine::Scene& scene, const WorldList& list) {
  EditorSession& session = EditorSession::Current();
  // Static, so that the data outlives this call while the level is played. Both are reset below,
  // so nothing of the previous trial remains.
  static LevelData trialLevel;
  static WorldData trialWorld;
  trialWorld = WorldData{};
  trialWorld.ID = session.world;
  trialWorld.Name = "Try";
  trialLevel = LevelData{};
  trialLevel.ID = 1;
  trialLevel.SceneID = EditorScenes::trial;
  // Without a proof there is no par to play against, so both limits get the same very large
  // number.
  trialLevel.movesTo3 = session.proof ? session.proof->movesTo3 : 9999;
  trialLevel.movesTo2 = session.proof ? session.proof->movesTo2 : 9999;
  const PlayableLevelParts parts =
      BuildPlayableLevel(scene, session.draft.Level(), trialLevel, trialWorld, list);
  if (parts.controler) {
    // Leads back to where the trial began: a link to the shared screen, an edited level to the
    // editor, a saved one to the menu. The menu also serves when the wanted scene has no index.
    parts.controler->backSceneIndex = session.fromLink && EditorScenes::shared >= 0 ? EditorScenes::shared
                                      : EditorScenes::editor >= 0 && !session.fromMyLevels
                                          ? EditorScenes::editor
                                          : SceneIndex::Menu;
    parts.controler->ownLevelCompleted = [](std::int32_t moves, std::int32_t points) {
      // Looked up when the level is solved, not when the scene is built, so the path and flags are
      // the current ones.
      EditorSession& now = EditorSession::Current();
      if (now.fromMyLevels && !now.path.empty()) {
        engine::Prefs& prefs = engine::Engine::Current().GetPrefs();
        const std::string key =
            MyLevelStarsKey(engine::FileNameOf(now.path).substr(0, engine::FileNameOf(now.path).size() - 5));
        // Writes only a better result. With no entry the default is 0, so solving with 0 points
        // stores nothing.
        if (prefs.GetInt(key, 0) < points) prefs.SetInt(key, points);
      }
      // The proof stays, as the level was only played; the editor shows this line when it is built
      // next.
      now.message = "Solved in " + std::to_string(moves) + (moves == 1 ? " move: " : " moves: ") +
                    std::to_string(points) + (points == 1 ? " star" : " stars");
      now.pointed.reset();
    };
  }
}

}  // namespace tilepath

namespace tilepath {

void EditorEntry::OnEnable() {
  if (auto* button = GetComponent<engine::Button>()) {
    button->OnClick().AddListener([] {
      // Tested at the press, not when the listener is added, so the index may be set later.
      if (EditorScenes::editor < 0) return;
      if (SceneTransitor* transitor = SceneTransitor::instance()) {
        transitor->LoadScene(EditorScenes::editor);
      } else {
        engine::Engine::Current().LoadSceneAsync(EditorScenes::editor)->AllowActivation();
      }
    });
  }
}

void EditorEntry::OnDisable() {
  if (auto* button = GetComponent<engine::Button>()) button->OnClick().RemoveAllListeners();
}

}  // namespace tilepath

namespace tilepath {

namespace {

void LoadScene(int index) {
  // A negative index stands for a scene that is not set; the press then does nothing.
  if (index < 0) return;
  if (SceneTransitor* transitor = SceneTransitor::instance()) {
    transitor->LoadScene(index);
  } else {
    engine::Engine::Current().LoadSceneAsync(index)->AllowActivation();
  }
}

// At most this many rows fit the panel held either way.
constexpr std::size_t kListedLevels = 6;

// Three stars in all, `best` of them full: 2 gives two full and one hollow. Values below 0 or
// above 3 show as none or all.
std::string StarsText(std::int32_t best) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += i < best ? "\u2605" : "\u2606";
  return text;
}

}  // namespace

void PlayMyLevel(const MyLevel& level) {
  EditorSession& session = EditorSession::Current();
  // Comes first, since Open clears the flag and the proof set after it.
  session.Open(level.level, level.world, level.path);
  session.fromMyLevels = true;
  // A par of 0 marks a level saved without a proof. The solution is not stored, so it stays empty.
  if (level.movesTo3 > 0) session.proof = LevelProof{level.movesTo3, level.movesTo2, ""};
  LoadScene(EditorScenes::trial);
}

// Unlike PlayMyLevel it sets neither proof nor `fromMyLevels`: the level must be checked again
// before it can be shared, and a trial returns to the editor. The path is kept, so Save is given
// the same file.
void EditMyLevel(const MyLevel& level) {
  EditorSession& session = EditorSession::Current();
  session.Open(level.level, level.world, level.path);
  LoadScene(EditorScenes::editor);
}

// Lists the saved levels once, at the time of the call. The returned root carries the component;
// its `opener` is not set here and is left to the caller.
engine::Object& BuildMyLevelsPanel(engine::Object& canvas, const std::string& dataFolder) {
  engine::Scene& scene = canvas.GetScene();
  Object& root = scene.CreateObject("My levels", &canvas);
  root.AddComponent<engine::RectTransform>().Stretch();
  auto& list = root.AddComponent<MyLevelsPanel>();
  // A child of its own, so that hiding it leaves the root and its component active to hear the
  // opener.
  Object& panel = ui_kit::Stretched(root, "My levels panel");
  ui_kit::Fill(panel, {0.04f, 0.05f, 0.08f, 0.94f});
  list.panel = &panel;
  Object& box = ui_kit::Placed(panel, "list", {0.5f, 0.5f}, {1000, 1060}, {0, 0});
  ui_kit::Label(box, "title", {0.5f, 1.0f}, {900, 110}, {0, -60}, "My levels", 72.0f);
  const MyLevelList mine = ListMyLevels(dataFolder);
  // The later line wins: the count of levels that do not fit replaces a message from the listing.
  // With 8 levels it reads "And 2 more".
  std::string note = mine.message;
  if (mine.levels.empty() && note.empty()) note = "None yet: make one with Create";
  if (mine.levels.size() > kListedLevels)
    note = "And " + std::to_string(mine.levels.size() - kListedLevels) + " more in the data folder's levels";
  AddLines(box, "note", {0.5f, 0.0f}, {960, 110}, {0, 235}, 2, 34.0f, note);
  for (std::size_t i = 0; i < std::min(mine.levels.size(), kListedLevels); ++i) {
    const MyLevel& level = mine.levels[i];
    // Rows are 118 apart and 108 high, which leaves a gap of 10; row 2 is centred at -180 - 236 =
    // -416.
    const float y = -180.0f - 118.0f * static_cast<float>(i);
    engine::Text* label = nullptr;
    engine::Button& play = ui_kit::TextButton(
        box, "my level " + level.name,
        "Level " + level.name + " \u00b7 " + WorldLabel(level.world) + "  " + StarsText(level.best),
        {0.5f, 1.0f}, {700, 108}, {-130, y}, ui_kit::kQuietButton, &label);
    if (label) {
      label->fontSize = 44.0f;
      label->colour = ui_kit::kWhite;
    }
    list.playBtns.emplace_back(&play);
    list.editBtns.emplace_back(
        &ui_kit::TextButton(box, "edit my level " + level.name, "Edit", {0.5f, 1.0f}, {220, 108}, {350, y}));
    // A copy, since `mine` ends with this call. The three lists grow together, and OnEnable relies
    // on one index serving all of them.
    list.levels.push_back(level);
  }
  list.closer = &ui_kit::TextButton(box, "close my levels", "Close", {0.5f, 0.0f}, {360, 140}, {0, 95});
  panel.SetActive(false);
  return root;
}

void MyLevelsPanel::OnEnable() {
  if (opener)
    opener->OnClick().AddListener([this] {
      if (panel) panel->SetActive(true);
    });
  if (closer)
    closer->OnClick().AddListener([this] {
      if (panel) panel->SetActive(false);
    });
  for (std::size_t i = 0; i < playBtns.size() && i < levels.size(); ++i) {
    // Holds the index, not the level, so `levels` must keep its order while the listeners are
    // attached.
    if (playBtns[i]) playBtns[i]->OnClick().AddListener([this, i] { PlayMyLevel(levels[i]); });
    if (editBtns[i]) editBtns[i]->OnClick().AddListener([this, i] { EditMyLevel(levels[i]); });
  }
}

void MyLevelsPanel::OnDisable() {
  for (const auto* buttons : {&playBtns, &editBtns}) {
    for (const auto& button : *buttons) {
      if (button) button->OnClick().RemoveAllListeners();
    }
  }
  // The opener lies outside this panel, and this removes listeners that others have added to it as
  // well.
  if (opener) opener->OnClick().RemoveAllListeners();
  if (closer) closer->OnClick().RemoveAllListeners();
}

}  // namespace tilepath

namespace tilepath {

// Shows the level from a link with its par and the choice to play or save it, or the reason why
// the link could not be opened. OpenLink must have run before.
void BuildSharedLevelScene(engine::Scene& scene, const WorldList& list) {
  EditorSession& session = EditorSession::Current();
  const IVec2 screen = scene.GetEngine().ScreenSize();
  // Both tests are needed: a failed OpenLink leaves the proof of an earlier level in the session.
  const bool open = session.sharedError.empty() && session.proof;
  if (open) {
    LevelSceneOptions options;
    options.worldID = session.world;
    options.levelName = "a shared level";
    BuildLevelScene(scene, session.draft.Level(), options);
  } else {
    // With no level there is no camera either, so one is made to fill the screen with a plain
    // colour.
    auto& camera = scene.CreateObject("Camera").AddComponent<engine::Camera>();
    camera.background = {0.13f, 0.16f, 0.22f, 1.0f};
  }
  Object& ui = scene.CreateObject("shared level ui");
  ui.AddComponent<engine::Canvas>();
  auto& layout = ui.AddComponent<ShapeLayout>();
  auto& screenPart = ui.AddComponent<SharedLevelScreen>();

  std::string worldName = WorldLabel(session.world);
  // The list may hold fewer worlds than the session allows, or a world without a name; the
  // numbered label then stays.
  if (static_cast<std::size_t>(session.world) < list.worlds.size() &&
      !list.worlds[static_cast<std::size_t>(session.world)].Name.empty())
    worldName = list.worlds[static_cast<std::size_t>(session.world)].Name;
  const std::string title = open ? "A level for you \u00b7 " + worldName : "This link holds no level to play";
  engine::Text& heading = ui_kit::Label(ui, "title", {0.5f, 1.0f}, {1040, 120}, {0, -110}, title, 64.0f);
  layout.Add(*heading.GetComponent<engine::RectTransform>(),
             Placement::At({0.5f, 1.0f}, {1040, 120}, {0, -110}),
             Placement::At({0.5f, 1.0f}, {1400, 120}, {0, -80}));
  std::string text = open ? "Par: \u2605\u2605\u2605 in " + Moves(session.proof->movesTo3) +
                                ", \u2605\u2605 in " + Moves(session.proof->movesTo2)
                          : session.sharedError;
  MessageLines& message = AddLines(ui, "par", {0.5f, 1.0f}, {1040, 160}, {0, -230}, 2, 44.0f, text);
  layout.Add(*message.GetComponent<engine::RectTransform>(),
             Placement::At({0.5f, 1.0f}, {1040, 160}, {0, -230}),
             Placement::At({0.5f, 0.0f}, {1400, 140}, {0, 230}));
  screenPart.messageTxt = &message;

  const Vec2 size{320.0f, 150.0f};
  const auto button = [&](const char* name, const char* label, float x, Vec4 colour) -> engine::Button& {
    engine::Text* text = nullptr;
    engine::Button& made = ui_kit::TextButton(ui, name, label, {0.5f, 0.0f}, size, {x, 120}, colour, &text);
    if (text) {
      text->fontSize = 44.0f;
      // Dark text on the bright main button, white on the quiet ones.
      text->colour = colour == ui_kit::kButton ? ui_kit::kInk : ui_kit::kWhite;
    }
    // Sideways there is more width, so the distances grow by a fifth: 350 becomes 420.
    layout.Add(*made.GetComponent<engine::RectTransform>(), Placement::At({0.5f, 0.0f}, size, {x, 120}),
               Placement::At({0.5f, 0.0f}, size, {x * 1.2f, 95}));
    return made;
  };
  // Stands in the middle when it is the only button. Otherwise the three centres are 350 apart,
  // which leaves 30 between buttons 320 wide.
  screenPart.menuBtn = &button("shared menu", "Menu", open ? -350.0f : 0.0f, ui_kit::kQuietButton);
  if (open) {
    screenPart.playBtn = &button("shared play", "Play", 0.0f, ui_kit::kButton);
    screenPart.saveBtn = &button("shared save", "Save to my levels", 350.0f, ui_kit::kQuietButton);
    // The text is the button's first child; its wording is the longest of the three, hence the
    // smaller letters.
    if (auto* label = screenPart.saveBtn->GetObject().Child(0).GetComponent<engine::Text>())
      label->fontSize = 34.0f;
  }
  layout.Apply(screen);
  AddSceneTransitor(scene);
}

void SharedLevelScreen::OnEnable() {
  // Play and Save are missing when the link failed, so each button is tested before use.
  if (playBtn) playBtn->OnClick().AddListener([this] { Play(); });
  if (saveBtn) saveBtn->OnClick().AddListener([this] { SaveToMyLevels(); });
  if (menuBtn) menuBtn->OnClick().AddListener([] { LoadScene(SceneIndex::Menu); });
}

void SharedLevelScreen::OnDisable() {
  for (engine::Button* button : {playBtn.Get(), saveBtn.Get(), menuBtn.Get()}) {
    if (button) button->OnClick().RemoveAllListeners();
  }
}

// The session still has `fromLink` set, so leaving the trial leads back to this screen.
void SharedLevelScreen::Play() { LoadScene(EditorScenes::trial); }

void SharedLevelScreen::SaveToMyLevels() {
  EditorSession& session = EditorSession::Current();
  std::string error;
  const std::optional<std::string> path =
      SaveMyLevel(engine::Engine::Current().DataFolder(), session.path, session.draft.Level(), session.world,
                  session.proof ? session.proof->movesTo3 : 0, error);
  // A second press then passes this path again and not an empty one.
  if (path) session.path = *path;
  if (messageTxt) {
    // Written straight into the label, as this screen is not rebuilt after saving.
    messageTxt->Set(path ? "Saved to your levels as level " +
                               engine::FileNameOf(*path).substr(0, engine::FileNameOf(*path).size() - 5)
                         : "Not saved: " + error);
  }
}

}  // namespace tilepath
