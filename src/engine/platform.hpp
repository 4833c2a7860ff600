// What the engine needs of the machine it runs on. There are three platforms:
// headless (tests and scripted play: no window, no GL, no audio, a scripted
// clock), SDL (desktop window with OpenGL ES 3) and web (emscripten, WebGL 2).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/input.hpp"
#include "engine/math.hpp"

namespace engine {

class AudioBackend;
class Engine;
class Prefs;

// What a screen capture came to.
struct CaptureResult {
  bool written = false;
  std::string error;   // why it was not written
  int multiplier = 1;  // the multiplier it was drawn with
  // Why that is less than the one asked for (the picture would have been too
  // large); empty when it is not.
  std::string capped;
};

// How a line of text went out: through the system's share sheet (the
// player picks where it goes), copied to the clipboard, or not at all.
enum class ShareResult { Sheet, Clipboard, Failed };

class Platform {
 public:
  virtual ~Platform() = default;

  virtual const char* Name() const = 0;

  // Start of a frame: reports the input events since the last frame and
  // returns the duration of the last frame in seconds.
  virtual double BeginFrame(InputEvents& events) = 0;
  // Drawing size in pixels.
  virtual IVec2 ScreenSize() const = 0;
  // Draws the running scenes (nothing on the headless platform).
  virtual void Draw(Engine& engine) = 0;
  // End of a frame: present it and keep to the target frame rate.
  virtual void EndFrame() = 0;

  // Whether the screen keeps showing the last drawn frame when a frame is not
  // drawn. The engine then draws a frame only when it differs from the last
  // drawn one, and ends the others with EndUndrawnFrame.
  virtual bool KeepsUndrawnFrames() const { return false; }
  // End of a frame that was not drawn: keep to the target frame rate.
  virtual void EndUndrawnFrame() { EndFrame(); }
  // True (once) when the screen lost the last drawn frame (a window
  // uncovered or resized): the next frame is drawn whatever it shows.
  virtual bool TakeRedrawRequest() { return false; }
  // Whether nobody can see the screen (a hidden browser tab): frames that
  // only move by themselves are not drawn then.
  virtual bool ScreenHidden() const { return false; }
  // A clock for measuring work within a frame, in seconds; only differences
  // mean anything.
  virtual double WorkSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  // Writes the last drawn frame to a PNG file, `multiplier` times the screen
  // size in each direction (or fewer times, when the picture would be too
  // large).
  virtual CaptureResult Capture(Engine& engine, const std::string& path, int multiplier) = 0;

  // The per-user private data folder for the game.
  virtual std::string DefaultDataFolder() = 0;
  virtual void SetTargetFrameRate(int framesPerSecond) = 0;
  // Compiles every shader ahead of use.
  virtual void PrepareShaders() {}
  // Called after the engine wrote a file into the data folder (the web
  // platform persists it).
  virtual void FileWritten(const std::string& /*path*/) {}
  // Whether files written into the data folder are still on their way to
  // where they last (the web page's storage).
  virtual bool StoringFiles() const { return false; }
  // True when the window was closed or the platform otherwise asks to stop.
  virtual bool CloseRequested() const { return false; }
  // Whether the game offers the player a way to quit. False where the system
  // itself closes the game and a quit would only leave a dead screen behind
  // (the web game started from a phone's home screen).
  virtual bool OffersQuit() const { return true; }
  // What the platform keeps in the preferences (a window's size and place):
  // read once the engine has opened them, written back as the engine ends.
  virtual void LoadPrefs(Prefs& /*prefs*/) {}
  virtual void SavePrefs(Prefs& /*prefs*/) {}
  // Hands one line of text (a result, a level's link) to the player to pass
  // along: the system's share sheet where there is one, else the clipboard;
  // says which, or Failed when there is neither.
  virtual ShareResult ShareText(const std::string& /*text*/) { return ShareResult::Failed; }
  // The clipboard's text (at most kMaxClipboardBytes of it); "" when it is
  // empty or cannot be read.
  static constexpr std::size_t kMaxClipboardBytes = 16384;
  virtual std::string ClipboardText() { return ""; }
  // The address of the page the game runs in, without its "#..." part; ""
  // outside a browser.
  virtual std::string PageAddress() const { return ""; }
  // The platform's sound output; nullptr when it has none (the engine then
  // plays nothing).
  virtual AudioBackend* Audio() { return nullptr; }
};

}  // namespace engine
