// DIAGNOSTIC HOOK, in the browser test's build only (the shipped site has
// none: Web.cmake): lets the browser test see what the engine saw. The page reaches it as
// Module.tilepathProbe (see web_boot.js):
//   state()            JSON of the touches and key presses the engine's input
//                      held, frame by frame, the drawing size, the active
//                      scene, the sound state, the WebGL context's
//                      attributes as the program asked for them ("context"),
//                      the data folder's sync state, under "text" every
//                      character shown texts held (and those the font has
//                      no glyph for) and, under "game", what the game
//                      reports of itself
//   setPref(key, int)  writes an integer preference (as the game would)
//   getPref(key)       reads it back (null when there is none)
// It records a bounded history and costs a few comparisons per frame.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>

namespace engine {

class Engine;
class WebPlatform;

// Adds read-only facts about the game to `game` (a JSON object) for state():
// it may look at the running engine's scenes, never change them.
using ProbeGameReport = std::function<void(const Engine& engine, nlohmann::json& game)>;

// Has the platform tell the probe when it comes and goes and after every
// frame (its input and the characters of the texts on screen are recorded);
// before RunInBrowser.
void ProbeInstall();
void ProbeSetGameReport(ProbeGameReport report);

}  // namespace engine
