// The tilepath program in the browser: the placeholder scene on the web
// platform. The desktop's command line has no counterpart here.
#include "app/placeholder_scene.hpp"
#include "engine/engine.hpp"
#include "engine/web/web_platform.hpp"

int main() {
  return engine::RunInBrowser([](engine::Engine& engine) {
    engine.SetSceneList({{"placeholder", app::BuildPlaceholderScene}});
    engine.OpenScene(0);
  });
}
