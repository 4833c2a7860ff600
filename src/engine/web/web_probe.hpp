// DIAGNOSTIC HOOK, web build only: lets the browser test see what the engine
// saw. The page reaches it as Module.tilepathProbe (see web_boot.js):
//   state()            JSON of the touches and key presses the engine's input
//                      held, frame by frame, the drawing size, the sound state
//                      and the data folder's sync state
//   setPref(key, int)  writes an integer preference (as the game would)
//   getPref(key)       reads it back (null when there is none)
// It records a bounded history and costs a few comparisons per frame.
#pragma once

namespace engine {

class Engine;
class WebPlatform;

void ProbeAttach(WebPlatform* platform);
// Called once per frame, after the frame's updates: records the input state.
void ProbeRecordFrame(const Engine& engine);

}  // namespace engine
