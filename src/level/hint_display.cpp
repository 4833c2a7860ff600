/*
 * Finds a hint for the resting board in the background and shows it when the player asks. Start
 * and Update begin a search once the map has settled; Search spreads it over frames and leaves the
 * answer in ready_, which Ask shows at once or, if the tap came first, Search shows itself. A
 * started move throws away both the search and its answer, so a hint never outlives the board it
 * was computed for. Completing the level closes the display for good.
 */
#include "level/hint_display.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.hpp"
#include "ui/picture_kit.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

namespace {

// The arrow glides this far (layout units) across the board's centre, once
// every kGlideSeconds.
constexpr float kGlideUnits = 260.0f;
constexpr float kGlideSeconds = 1.1f;
constexpr engine::Vec4 kArrowColour{1.0f, 0.84f, 0.22f, 1.0f};
// The progress mark's backing breathes once every kPulseSeconds.
constexpr float kPulseSeconds = 0.9f;
// Readings of the work clock closer than this are equal.
constexpr double kClockTolerance = 1e-9;

}  // namespace

// Points a cloned display at the cloned scene parts instead of the originals. The rules and arrow
// pictures are shared pointers and are left as they are.
void HintDisplay::RemapReferences(const engine::CloneMap& clones) {
  clones.Remap(map);
  clones.Remap(hintBtn);
  clones.Remap(arrowRoot);
  clones.Remap(arrow);
  clones.Remap(arrowShadow);
  clones.Remap(stuckPanel);
  clones.Remap(stuckTxt);
  clones.Remap(restartBtn);
  clones.Remap(thinkingMark);
  clones.Remap(thinkingPanel);
}

void HintDisplay::OnEnable() {
  if (hintBtn) hintBtn->OnClick().AddListener([this] { Ask(); });
  if (restartBtn) restartBtn->OnClick().AddListener([this] { buttonSubject.Publish(ButtonType::Restart); });
}

void HintDisplay::OnDisable() {
  if (hintBtn) hintBtn->OnClick().RemoveAllListeners();
  if (restartBtn) restartBtn->OnClick().RemoveAllListeners();
}

void HintDisplay::Start() {
  if (!rules && hintBtn) hintBtn->GetObject().SetActive(false);
  if (!map) return;
  // A swipe changes the board: the arrow goes, and so does the search for
  // the board that was. The display goes with the level.
  subscriptions_.Add(map->moveStartedStream().Subscribe([this](const engine::Signal&) {
    HideArrow();
    DropSearch();
  }));
  subscriptions_.Add(map->lvlCompletedStream().Subscribe([this](const engine::Signal&) { Close(); }));
  if (map->MoveSettled()) BeginSearch();
}

void HintDisplay::Update() {
  // The board has come to rest: look for its hint before anyone asks.
  if (!search_ && !ready_ && map && map->MoveSettled()) BeginSearch();
}

// A tap while the board is moving only sets asked_; Update starts the search after the board
// settles, and Search then answers the tap.
void HintDisplay::Ask() {
  if (!map || !rules || levelCompleted_) return;
  if (ready_) {
    lastWaitFrames_ = 0;
    Show(*ready_);
    return;
  }
  // The search is under way, or starts when the board rests; a second tap
  // changes nothing.
  if (!asked_) {
    asked_ = true;
    askedFrame_ = engine::Time::FrameCount();
    ShowThinking(true);
  }
}

// Callers check that the board is at rest; this checks the rest. A held answer also blocks a new
// search, otherwise Update would search the same board again each frame.
void HintDisplay::BeginSearch() {
  if (!map || !rules || levelCompleted_ || search_ || ready_) return;
  search_ = std::make_unique<HintSearch>(*map, *rules, false);
  searchTask_ = StartTask(Search());
}

void HintDisplay::DropSearch() {
  // The task is stopped before the search it works on is destroyed. Clearing ready_ lets Update
  // search again at the next rest, and clearing asked_ cancels a waiting tap, so the player has to
  // ask anew.
  searchTask_.Stop();
  search_.reset();
  ready_.reset();
  asked_ = false;
  ShowThinking(false);
}

// Runs at least one slice, then predicts that the next will take as long as the last. With a
// budget of 4 ms and slices of 1 ms, the check after the third slice is 3 + 1 against 4 and goes
// on; after the fourth it is 4 + 1 and the frame ends. The tolerance keeps rounding from refusing
// an exact fit.
bool HintDisplay::SearchFrame() {
  engine::Engine& engine = engine::Engine::Current();
  const std::size_t slice = std::max<std::size_t>(boardsPerSlice, 1);
  const double began = engine.WorkSeconds();
  double last = began;
  for (;;) {
    if (search_->Step(slice)) return true;
    // Another slice only when one as long as the last still fits.
    const double now = engine.WorkSeconds();
    // Taking the larger value means that a waiting tap can never shrink the budget.
    const double budget = asked_ ? std::max(secondsPerFrame, waitingSecondsPerFrame) : secondsPerFrame;
    if ((now - began) + (now - last) > budget + kClockTolerance) return false;
    last = now;
  }
}

engine::Task HintDisplay::Search() {
  int frames = 1;
  while (search_ && !SearchFrame()) {
    co_await engine::NextFrame();
    ++frames;
  }
  if (!search_) co_return;
  lastSearchFrames_ = frames;
  ready_ = search_->Hint();
  search_.reset();  // and the boards it kept
  if (asked_) {
    asked_ = false;
    // Both end frames count: a tap in frame 10 answered in frame 12 gives 3.
    lastWaitFrames_ = static_cast<int>(engine::Time::FrameCount() - askedFrame_) + 1;
    Show(*ready_);
  }
}

void HintDisplay::Show(const LevelHint& hint) {
  // Stored before the glide starts, because Glide reads its direction from shown_.
  shown_ = hint;
  HideArrow();
  ShowThinking(false);
  if (stuckPanel) stuckPanel->SetActive(false);
  switch (hint.kind) {
    case LevelHint::Kind::Move:
      if (arrowRoot) {
        for (engine::Image* image : {arrow.Get(), arrowShadow.Get()}) {
          // The swipe's value is the index into arrowPictures, so the two orders must agree.
          if (image) image->picture = arrowPictures[static_cast<std::size_t>(hint.swipe)];
        }
        arrowRoot->GetObject().SetActive(true);
        StartTask(Glide());
      }
      break;
    case LevelHint::Kind::Unsolvable:
    case LevelHint::Kind::Unknown:
      if (stuckTxt)
        stuckTxt->text = hint.kind == LevelHint::Kind::Unsolvable ? kUnsolvableText : kUnknownText;
      if (stuckPanel) stuckPanel->SetActive(true);
      break;
    case LevelHint::Kind::Solved:
      break;
  }
}

void HintDisplay::HideArrow() {
  // Retires a running Glide, which ends when its saved number no longer matches. Show calls this
  // before starting a new glide, so two never move the arrow together.
  ++glide_;
  if (arrowRoot) arrowRoot->GetObject().SetActive(false);
}

void HintDisplay::ShowThinking(bool shown) {
  // Returning when nothing changes keeps a repeated call from restarting the pulse.
  if (!thinkingMark || thinkingMark->ActiveSelf() == shown) return;
  thinkingMark->SetActive(shown);
  pulseTask_.Stop();
  if (shown) pulseTask_ = StartTask(Pulse());
}

void HintDisplay::Close() {
  // Set first, since BeginSearch and Ask refuse once it is true; without it Update would start
  // another search on the completed board.
  levelCompleted_ = true;
  DropSearch();
  HideArrow();
  if (stuckPanel) stuckPanel->SetActive(false);
  if (hintBtn) hintBtn->GetObject().SetActive(false);
}

engine::Task HintDisplay::Pulse() {
  float t = 0.0f;
  while (thinkingMark) {
    if (thinkingPanel) {
      const float phase = std::fmod(t, kPulseSeconds) / kPulseSeconds;
      // The opacity swings between 0.50 and 0.90: a quarter of the way through a breath the sine
      // is 1, giving 0.90, and at three quarters it is -1, giving 0.50.
      thinkingPanel->colour.a = 0.70f + 0.20f * std::sin(phase * 2.0f * std::numbers::pi_v<float>);
    }
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
}

// Each frame recomputes the position from the camera and canvas, so the arrow follows changes in
// either. The phase runs from 0 to 1, which moves the arrow from 130 layout units before the
// centre to 130 past it, scaled by the canvas.
engine::Task HintDisplay::Glide() {
  const int mine = glide_;
  const engine::Vec2 step(shown_.Direction());
  float t = 0.0f;
  while (mine == glide_ && arrowRoot && map) {
    engine::RectTransform* rect = arrowRoot.Get();
    const engine::Camera* camera = engine::Camera::Main();
    engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (rect && camera && canvas) {
      // Over the board's centre, on the screen as the camera shows it.
      const engine::Vec3 centre(0.5f * static_cast<float>(map->mapSize.x), 0.0f,
                                0.5f * static_cast<float>(map->mapSize.y));
      const engine::Vec3 screen = camera->WorldToScreenPoint(centre);
      const float phase = std::fmod(t, kGlideSeconds) / kGlideSeconds;
      const float along = (phase - 0.5f) * kGlideUnits * canvas->Scale();
      rect->SetPosition(engine::Vec3(engine::Vec2(screen) + step * along, 0.0f));
      // Fainter at the ends of each glide, never gone.
      const float strength = std::min(1.0f, std::min(phase * 4.0f, (1.0f - phase) * 4.0f));
      if (arrow) arrow->colour.a = 0.55f + 0.45f * strength;
      if (arrowShadow) arrowShadow->colour.a = 0.35f * (0.55f + 0.45f * strength);
    }
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
}

HintDisplay& BuildHintDisplay(engine::Object& canvas, Map* map, std::shared_ptr<const BoardRules> rules) {
  namespace kit = ui_kit;
  const GamePictures& pictures = SharedPictures();
  engine::Object& root = kit::Stretched(canvas, "hint");
  auto& hint = root.AddComponent<HintDisplay>();
  hint.map = map;
  hint.rules = std::move(rules);
  for (std::size_t i = 0; i < 4; ++i) hint.arrowPictures[i] = pictures.arrows[i];

  hint.hintBtn =
      &kit::TextButton(root, "hint button", "Hint", {0.5f, 0.0f}, {300, 150}, {0, 150}, kit::kQuietButton);

  engine::Object& arrow = kit::Placed(root, "hint arrow", {0.5f, 0.5f}, {340, 340}, {0, 0});
  hint.arrowRoot = arrow.GetComponent<engine::RectTransform>();
  engine::Object& shadow = kit::Stretched(arrow, "shadow", {10, -14}, {-10, 14});
  // The first picture only fills the slot; Show sets the one for the hint's direction on both
  // images before the arrow appears.
  hint.arrowShadow = &kit::PictureOn(shadow, pictures.arrows[0], {0.0f, 0.0f, 0.0f, 0.35f});
  engine::Object& face = kit::Stretched(arrow, "face");
  hint.arrow = &kit::PictureOn(face, pictures.arrows[0], kArrowColour);
  arrow.SetActive(false);

  engine::Object& stuck = kit::Placed(root, "hint stuck", {0.5f, 0.0f}, {960, 330}, {0, 430});
  kit::Fill(stuck, kit::kPanel, 50.0f);
  hint.stuckTxt = &kit::Label(stuck, "message", {0.5f, 1.0f}, {900, 100}, {0, -80}, "", 58.0f);
  hint.restartBtn = &kit::TextButton(stuck, "hint restart", "Restart", {0.5f, 0.0f}, {360, 140}, {0, 100});
  hint.stuckPanel = &stuck;
  stuck.SetActive(false);

  engine::Object& thinking = kit::Placed(root, "hint thinking", {0.5f, 0.5f}, {440, 130}, {0, 0});
  hint.thinkingPanel = &kit::Fill(thinking, kit::kPanel, 40.0f);
  kit::Label(thinking, "text", {0.5f, 0.5f}, {420, 110}, {0, 0}, HintDisplay::kThinkingText, 58.0f);
  hint.thinkingMark = &thinking;
  // ShowThinking takes the mark's active state as its own record, so the mark must start inactive
  // or the first call to show it would return without starting the pulse.
  thinking.SetActive(false);
  return hint;
}

}  // namespace tilepath
