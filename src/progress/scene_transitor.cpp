#include "progress/scene_transitor.hpp"

#include "engine/log.hpp"

namespace tilepath {

void SceneTransitor::Awake() {
  engine::Engine& engine = GetScene().GetEngine();
  if (!instance_) {
    instance_ = this;
    engine.KeepAcrossScenes(GetObject());
  } else if (instance_.Get() != this) {
    // A later copy removes its whole object, not just this component.
    GetObject().Destroy();
  }
  engine.SetTargetFrameRate(60);
}

void SceneTransitor::SetOpacity(float alpha) {
  if (transitionImg) transitionImg->colour.a = alpha;
}

float SceneTransitor::Opacity() const { return transitionImg ? transitionImg->colour.a : 1.0f; }

void SceneTransitor::LoadScene(int index) {
  if (isLoading) return;
  StartTask(FadingLoad(index));
}

void SceneTransitor::LoadSceneInstant(int index) {
  // Must come first: a fade still running would go on changing the same alpha and `isLoading`.
  StopAllTasks();
  StartTask(InstantLoad(index));
}

engine::Task SceneTransitor::FadingLoad(int index) {
  isLoading = true;
  if (transitionImg) transitionImg->SetEnabled(true);
  std::shared_ptr<engine::SceneLoad> load = engine::Engine::Current().LoadSceneAsync(index);
  bool shadersPrepared = false;
  while (true) {
    // The shaders the next scene draws with are made in a frame of their own
    // under the cover, not in the first frame that shows the scene (the
    // menu's frames never need them).
    if (!shadersPrepared && Opacity() > 0.0f) {
      engine::Engine::Current().PrepareShaders();
      shadersPrepared = true;
    }
    if (load->Cancelled()) {
      // No such scene: uncover the screen again rather than keep it black.
      engine::Log("Scene change to " + std::to_string(index) + " abandoned");
      break;
    }
    if (Opacity() >= 1.0f && load->Progress() >= 0.9f) {
      load->AllowActivation();
      co_await engine::NextFrame();
      break;
    }
    SetOpacity(Opacity() + blackoutSpeed * engine::Time::UnscaledDeltaTime());
    co_await engine::NextFrame();
  }
  co_await engine::WaitFor(StartTask(FadeOut()));
}

engine::Task SceneTransitor::InstantLoad(int index) {
  isLoading = true;
  if (transitionImg) transitionImg->SetEnabled(true);
  std::shared_ptr<engine::SceneLoad> load = engine::Engine::Current().LoadSceneAsync(index);
  // Opaque before the first wait, so no fade-in is needed.
  if (transitionImg) transitionImg->colour = engine::Vec4(0.0f, 0.0f, 0.0f, 1.0f);
  while (!load->Cancelled()) {
    if (load->Progress() >= 0.9f) {
      load->AllowActivation();
      co_await engine::NextFrame();
      break;
    }
    co_await engine::NextFrame();
  }
  // Shaders are prepared while the screen is still covered.
  engine::Engine::Current().PrepareShaders();
  // Not awaited: this task ends here while the fade runs on and keeps `isLoading` set.
  StartTask(FadeOut());
}

engine::Task SceneTransitor::FadeOut() {
  while (true) {
    if (holdCover) {
      co_await engine::NextFrame();
      continue;
    }
    if (Opacity() <= 0.0f) {
      if (transitionImg) transitionImg->SetEnabled(false);
      isLoading = false;
      co_return;
    }
    SetOpacity(Opacity() - blackoutSpeed * engine::Time::UnscaledDeltaTime());
    co_await engine::NextFrame();
  }
}

}  // namespace tilepath
