// DIAGNOSTIC HOOK, web build only: lets the browser test see what the engine
// saw. The page reaches it as Module.tilepathProbe (see web_boot.js):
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

// nullptr: the platform is gone (the game has quit).
void ProbeAttach(WebPlatform* platform);
void ProbeSetGameReport(ProbeGameReport report);
// Called once per frame, after the frame's updates: records the input state
// and the characters of the texts on screen.
void ProbeRecordFrame(const Engine& engine);

}  // namespace engine
