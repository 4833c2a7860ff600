// Changes scenes behind a full-screen cover: fades the cover in while the next
// scene loads, switches, and fades it out over the new scene. The first
// transitor of the run survives every scene change; later copies remove
// themselves.
#pragma once

#include <memory>

#include "engine/engine.hpp"
#include "engine/object.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"

namespace tilepath {

class SceneTransitor : public engine::ComponentOf<SceneTransitor> {
 public:
  float blackoutSpeed = 2.0f;  // change of the cover's opacity per second
  engine::Ref<engine::Image> transitionImg;

  // The surviving transitor, or nullptr before the first one is created.
  static SceneTransitor* instance() { return instance_.Get(); }

  // Fading change; ignored while a change is in progress.
  void LoadScene(int index);
  // Instant change (the screen goes black at once); stops a fading change.
  void LoadSceneInstant(int index);
  bool IsLoading() const { return isLoading; }
  // While held, a change's cover stays over the new scene (a level replaying
  // its moves behind it); let go, it fades out.
  void HoldCover(bool hold) { holdCover = hold; }

 protected:
  void Awake() override;

 private:
  engine::Task FadingLoad(int index);
  engine::Task InstantLoad(int index);
  engine::Task FadeOut();
  void SetOpacity(float alpha);
  float Opacity() const;

  static inline engine::Ref<SceneTransitor> instance_;
  bool isLoading = false;
  bool holdCover = false;
};

}  // namespace tilepath
