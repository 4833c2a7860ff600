// The web platform (emscripten): a canvas that fills the page at the device's
// pixel ratio, WebGL 2 through the OpenGL ES 3.0 renderer, touch, mouse and
// key input from the browser's events, OpenAL sound once the player has
// touched the page, and the data folder kept in the browser's IndexedDB.
//
// The page loads tilepath.js with a <canvas id="canvas">; web_boot.js (linked
// in ahead of the program) mounts the data folder and loads what was saved
// before main runs.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.hpp"
#include "engine/platform.hpp"

namespace engine {

// Where the saved data lives in the browser's file system (web_boot.js
// mounts IndexedDB there).
inline constexpr const char* kWebDataFolder = "/data";

enum class WebAudioState { Closed, Suspended, Running };

class WebPlatform : public Platform {
 public:
  // Takes the canvas and a WebGL 2 context; nullptr, with `error`, when the
  // browser has no WebGL 2.
  static std::unique_ptr<WebPlatform> Create(std::string& error);
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;
  ~WebPlatform() override;

  const char* Name() const override { return "web"; }
  double BeginFrame(InputEvents& events) override;
  IVec2 ScreenSize() const override;
  void Draw(Engine& engine) override;
  void EndFrame() override;
  // The canvas keeps its picture while nothing draws into it (a frame that
  // draws and clears nothing leaves the drawing buffer to the compositor).
  bool KeepsUndrawnFrames() const override { return true; }
  void EndUndrawnFrame() override;
  // After a resize (the drawing buffer is new and blank) or once the tab is
  // shown again.
  bool TakeRedrawRequest() override;
  bool ScreenHidden() const override;
  double WorkSeconds() override;
  CaptureResult Capture(Engine& engine, const std::string& path, int multiplier) override;
  std::string DefaultDataFolder() override { return kWebDataFolder; }
  // At most this many frames per second; 0 or less: every display refresh.
  void SetTargetFrameRate(int framesPerSecond) override;
  void PrepareShaders() override;
  // Writes into the data folder reach IndexedDB at once, file by file
  // (web_boot.js).
  void FileWritten(const std::string& path) override;
  // Until IndexedDB has committed them.
  bool StoringFiles() const override;
  // OpenAL, opened by the player's first touch end, click or key press.
  AudioBackend* Audio() override;
  // False when the page runs as an installed app (started from the home
  // screen, without the browser's bars): the system closes it. In a tab, a
  // quit leaves the page's closing screen.
  bool OffersQuit() const override;
  // The share sheet (Web Share API) where the browser has one, else the
  // clipboard. Either finishes after the call: the page keeps how in
  // Module.tilepathLastShare ({text, via, done, error}). Paste asks the
  // player for the text (a browser lets a page read its clipboard only
  // through a promise).
  ShareResult ShareText(const std::string& text) override;
  std::string ClipboardText() override;
  std::string PageAddress() const override;

  // Whether a frame is due at `nowMs` (the browser's clock): the display's
  // refreshes come faster than a lower target frame rate wants.
  bool FrameDue(double nowMs);
  // Sound starts after the player's first touch or key press.
  WebAudioState AudioState() const;
  // The event that opened the sound device ("" while it is closed).
  const std::string& AudioOpenedBy() const;
  // The WebGL context's attributes as the program asked for them: an object
  // under the browser's names ("alpha", "powerPreference"...) and
  // "majorVersion".
  const nlohmann::json& ContextAttributes() const;

 private:
  struct Impl;
  explicit WebPlatform(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A file of the data folder that every tab of the game writes: the page
// stores it under its storage lock, merging the bytes this tab wrote with
// those another tab stored since (web_boot.js).
struct StoredFileMerge {
  // `mine` (made from the stored bytes `base`, empty when there were none)
  // with what `theirs` holds: the bytes to store, or nothing when `theirs`
  // is no such file (the page keeps it aside).
  std::function<std::optional<std::string>(std::string_view mine, std::string_view theirs,
                                           std::string_view base)>
      merge;
  // The file as stored now, with what other tabs added: the game takes it in.
  std::function<void(std::string_view stored)> takeIn;
};
// For the file named `fileName` in the data folder.
void MergeStoredFile(const std::string& fileName, StoredFileMerge merge);

// Runs the game in the browser: opens the platform and an engine with
// `config`, lets `setup` fill the scene list and open the first scene, and
// hands the frame loop to the browser. Returns at once (the loop goes on);
// non-zero, with a message on the page, when the game cannot run here.
//
// A tab cannot close itself, so quitting (Engine::Quit) stops the loop, ends
// the engine and the platform as a desktop exit would (sound off, input
// released, saved data on its way to IndexedDB) and hands the page to its
// closing screen, from which the player starts the game again.
int RunInBrowser(EngineConfig config, const std::function<void(Engine&)>& setup);

// Told when the platform comes (and goes: nullptr) and after every frame,
// drawn or not: the browser test's probe (web_probe.hpp), which only the
// test's build links. Set before RunInBrowser.
struct FrameWatcher {
  void (*attach)(WebPlatform* platform) = nullptr;
  void (*frame)(const Engine& engine) = nullptr;
};
void WatchFrames(FrameWatcher watcher);

// Shows one sentence on the page in place of the game (the game cannot start,
// or stopped for good).
void ShowPageMessage(const std::string& text);

// The page address's "#..." part, without the "#" ("" without one).
std::string PageFragment();

// Marks a moment of the start on the page's clock (a performance mark named
// "tilepath: " + `what`), for the browser test's figures.
void MarkStart(const char* what);

}  // namespace engine
