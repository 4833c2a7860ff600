/*
 * Collects, frame by frame, the touches, key presses and text characters the engine had, and hands
 * them to the page as JSON. ProbeInstall registers Attach and RecordFrame with WatchFrames; both
 * write into the single ProbeState that State() returns. The exported C functions run when the
 * page calls them: one builds the JSON from that state and the current engine, the others clear
 * the history or act on the engine. They test Engine::HasCurrent() before touching the engine,
 * since the page may call while no game runs.
 */
#include "engine/web/web_probe.hpp"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "engine/font.hpp"
#include "engine/ui.hpp"
#include "engine/utf8.hpp"
#include "engine/web/web_input.hpp"
#include "engine/web/web_platform.hpp"

namespace engine {

namespace {

// Past these limits RecordFrame drops the oldest record, so a long run keeps its latest history.
constexpr std::size_t kMaxTouchRecords = 2000;
constexpr std::size_t kMaxKeyRecords = 200;

struct TouchRecord {
  long long frame;
  int id;
  TouchPhase phase;
  Vec2 position;
};

struct ProbeState {
  WebPlatform* platform = nullptr;
  std::deque<TouchRecord> touches;
  std::deque<std::string> keys;
  // Every character a shown text held since the page loaded.
  std::set<char32_t> drawn;
  // Empty until ProbeSetGameReport is called; tilepath_probe_state tests it, because calling an
  // empty std::function throws.
  ProbeGameReport gameReport;
  // Holds the last answer of tilepath_probe_state, whose returned pointer points into this string.
  std::string json;
};

// Built on the first call, so a report can be set before any platform or frame exists.
ProbeState& State() {
  static ProbeState state;
  return state;
}

const char* PhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "canceled";
  }
  return "?";
}

const char* AudioName(WebAudioState state) {
  switch (state) {
    case WebAudioState::Closed:
      return "closed";
    case WebAudioState::Suspended:
      return "suspended";
    case WebAudioState::Running:
      return "running";
  }
  return "?";
}

// The platform is null again once it goes, and the state then leaves out its audio and context
// entries.
void Attach(WebPlatform* platform) { State().platform = platform; }

void RecordFrame(const Engine& engine) {
  ProbeState& state = State();
  const Input& input = engine.GetInput();
  for (const Touch& touch : input.Touches()) {
    // A finger held still says nothing new.
    if (touch.phase == TouchPhase::Stationary) continue;
    state.touches.push_back({engine.FrameCount(), touch.fingerId, touch.phase, touch.position});
    if (state.touches.size() > kMaxTouchRecords) state.touches.pop_front();
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k) {
    const Key key = static_cast<Key>(k);
    if (!input.GetKeyDown(key)) continue;
    state.keys.emplace_back(KeyName(key));
    if (state.keys.size() > kMaxKeyRecords) state.keys.pop_front();
  }
  for (const Text* text : engine.FindComponents<Text>()) {
    if (!text->Enabled()) continue;
    // A set keeps one entry per character, so texts that stay on screen for many frames add
    // nothing after the first.
    for (const char32_t c : DecodeUtf8(text->text)) state.drawn.insert(c);
  }
}

}  // namespace

void ProbeInstall() { WatchFrames({Attach, RecordFrame}); }

void ProbeSetGameReport(ProbeGameReport report) { State().gameReport = std::move(report); }

}  // namespace engine

extern "C" {

// Touches, keys and text are reported even with no engine running; the frame, scene and game
// entries need one. The pointer stays valid until the next call, which replaces the string, so the
// caller must copy the text before calling again.
EMSCRIPTEN_KEEPALIVE const char* tilepath_probe_state() {
  nlohmann::json root;
  const bool running = engine::Engine::HasCurrent();
  root["running"] = running;
  if (running) {
    const engine::Engine& engine = engine::Engine::Current();
    root["frame"] = engine.FrameCount();
    // Frames drawn, and those left out because they looked like the last.
    root["drawn"] = engine.FramesDrawn();
    root["skipped"] = engine.FramesSkipped();
    root["time"] = engine.Time();
    root["size"] = {engine.ScreenSize().x, engine.ScreenSize().y};
    root["scene"] = {{"index", engine.ActiveSceneIndex()}, {"name", engine.ActiveScene().Name()}};
    // Starts as an empty object, so "game" is {} rather than null when no report is set.
    nlohmann::json game = nlohmann::json::object();
    if (engine::State().gameReport) engine::State().gameReport(engine, game);
    root["game"] = std::move(game);
  }
  nlohmann::json touches = nlohmann::json::array();
  for (const auto& record : engine::State().touches) {
    touches.push_back({{"frame", record.frame},
                       {"id", record.id},
                       {"phase", engine::PhaseName(record.phase)},
                       {"x", record.position.x},
                       {"y", record.position.y}});
  }
  root["touches"] = std::move(touches);
  root["keys"] = engine::State().keys;
  // The characters shown so far, and those of them the game's font has no
  // glyph for (spaces and line breaks draw nothing and are left out).
  std::string drawn;
  std::string missing;
  const engine::Font* font = engine::Font::Default();
  for (const char32_t c : engine::State().drawn) {
    if (c == U' ' || c == U'\n') continue;
    drawn += engine::EncodeUtf8(c);
    // With no default font every character counts as missing.
    if (!font || !font->HasGlyph(c)) missing += engine::EncodeUtf8(c);
  }
  root["text"] = {{"drawn", drawn}, {"missing", missing}};
  if (engine::WebPlatform* platform = engine::State().platform) {
    root["audio"] = engine::AudioName(platform->AudioState());
    root["audioOpenedBy"] = platform->AudioOpenedBy();
    root["context"] = platform->ContextAttributes();
  }
  engine::State().json = root.dump();
  return engine::State().json.c_str();
}

// Starts a new history of touches and keys; the set of drawn characters stays, as it covers the
// whole time since the page loaded.
EMSCRIPTEN_KEEPALIVE void tilepath_probe_clear() {
  engine::State().touches.clear();
  engine::State().keys.clear();
}

// Gives 1 once the value is set, 0 without an engine or a key name.
EMSCRIPTEN_KEEPALIVE int tilepath_probe_set_pref(const char* key, int value) {
  if (!engine::Engine::HasCurrent() || !key) return 0;
  engine::Engine::Current().GetPrefs().SetInt(key, static_cast<std::int32_t>(value));
  return 1;
}

// Opens scene `index` of the scene list at once, as a player's way there
// would (for the figures of a given level); 0 when there is no such scene.
EMSCRIPTEN_KEEPALIVE int tilepath_probe_open_scene(int index) {
  if (!engine::Engine::HasCurrent()) return 0;
  engine::Engine& engine = engine::Engine::Current();
  if (index < 0 || index >= engine.SceneCount()) return 0;
  engine.OpenScene(index);
  return 1;
}

EMSCRIPTEN_KEEPALIVE int tilepath_probe_has_pref(const char* key) {
  return engine::Engine::HasCurrent() && key && engine::Engine::Current().GetPrefs().HasKey(key) ? 1 : 0;
}

// Gives 0 for an absent preference too; tilepath_probe_has_pref tells that from a stored 0.
EMSCRIPTEN_KEEPALIVE int tilepath_probe_get_pref(const char* key) {
  if (!engine::Engine::HasCurrent() || !key) return 0;
  return engine::Engine::Current().GetPrefs().GetInt(key, 0);
}

}  // extern "C"
