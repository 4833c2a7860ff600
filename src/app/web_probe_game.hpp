// DIAGNOSTIC HOOK, in the browser test's build only: what the game shows,
// read-only, for the test (engine/web/web_probe.hpp), and the daily level
// made at once for it to compare with the desktop's.
#pragma once

namespace app {

// Installs the engine's probe with the game's report; before RunInBrowser.
void InstallWebProbe();

}  // namespace app
