// The engine: scenes, the frame loop and the services game code sees.
//
// One frame, in this order:
//   1. platform input for the frame
//   2. time: frame duration, smoothed frame duration, time since start; then
//      the clicks that this frame's touches make on buttons
//   3. before-first-frame hooks (Start) of components that have not had theirs
//   4. per-frame hooks (Update), in component creation order
//   5. frame tasks that are due, in the order they started
//   6. removal of the objects destroyed during the frame
//   7. a scene activation that was allowed (and the background build of a
//      requested scene), then one slice of a scene's preparation (a scene
//      on its way first, else the running one)
//   8. drawing, then screen captures requested during the frame
//
// On a platform whose screen keeps the last drawn frame, step 8 draws only
// when the frame would look different from the last drawn one (or a capture
// is asked for, or the platform lost its picture); the logic runs every frame
// all the same. A frame in which only ambient motion changed (mesh renderers
// marked `ambientMotion`, such as a belt's scroll) is drawn at most
// kAmbientFramesPerSecond times a second, and not at all while the screen is
// hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_digest.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/platform.hpp"
#include "engine/prefs.hpp"
#include "engine/task.hpp"

namespace engine {

class UiPointer;

// How often a frame is drawn in which nothing but ambient motion changed: a
// slow scroll reads as smooth at this rate (at 60 frames a second, every third
// frame is drawn: 20 a second).
inline constexpr double kAmbientFramesPerSecond = 24.0;

class Scene {
 public:
  Scene(Engine& engine, std::string name);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& Name() const { return name_; }
  Engine& GetEngine() const { return engine_; }

  // A new root object, or a child of `parent`.
  Object& CreateObject(std::string name, Object* parent = nullptr);
  // An object outside the hierarchy, never hooked or drawn: a template for
  // Object::Instantiate.
  Object& CreateTemplate(std::string name);

  const std::vector<std::unique_ptr<Object>>& Roots() const { return roots_; }
  // True once the scene's hooks run (after it was built and activated).
  bool Live() const { return live_; }

  // Work the scene wants done before it is seen, a slice at a time (music
  // made by code, say). From the frame after a scene load built it (and
  // never before the program's first frame is drawn), while it waits
  // behind a cover for its activation and on after it, the engine runs one
  // slice a frame: `step` until it returns true, then the next
  // one's. The load does not wait for it (a scene rebuilt in place
  // activates at once): whatever needs the work first must finish it
  // itself, a slice only does it early, and a scene never seen drops the
  // rest.
  void Prepare(std::function<bool()> step);
  // True while slices of Prepare are left.
  bool Preparing() const { return prepared_ < preparations_.size(); }

  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (const auto& root : roots_) {
      if (T* found = FindIn<T>(*root, includeInactive)) return found;
    }
    return nullptr;
  }
  template <class T>
  void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& root : roots_) CollectIn<T>(*root, includeInactive, out);
  }

 private:
  friend class Engine;
  friend class Object;

  template <class T>
  static T* FindIn(const Object& object, bool includeInactive) {
    if (!includeInactive && !object.ActiveSelf()) return nullptr;
    if (T* found = object.GetComponent<T>()) return found;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
      if (T* found = FindIn<T>(object.Child(i), includeInactive)) return found;
    }
    return nullptr;
  }
  template <class T>
  static void CollectIn(const Object& object, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !object.ActiveSelf()) return;
    for (T* found : object.GetComponents<T>()) out.push_back(found);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectIn<T>(object.Child(i), includeInactive, out);
  }

  std::unique_ptr<Object> TakeRoot(Object& object);
  void AddRoot(std::unique_ptr<Object> object);
  // Keeps a new object as the last child of `parent` (taking on whether
  // `parent` is part of a template), or as the last root when it is null.
  Object& Adopt(std::unique_ptr<Object> object, Object* parent);

  Engine& engine_;
  std::string name_;
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<std::unique_ptr<Object>> templates_;
  bool live_ = false;
  std::vector<std::function<bool()>> preparations_;
  std::size_t prepared_ = 0;
  // Runs one slice of what is left to prepare.
  void PrepareSlice();
};

// Where one frame's time went, in seconds on the real clock, kept while the
// engine is asked to (--frame-report): the steps of the frame loop above, up
// to the end of drawing (the platform's input, its presenting of the frame
// and its wait for the next are not in it).
struct FrameProfile {
  enum Step { Starts, Updates, Tasks, Destroys, SceneBuild, SceneActivation, Preparation, Draw, StepCount };
  static const char* StepName(int step);
  long long frame = -1;
  double seconds[StepCount] = {};
  std::string built;      // the scene built in this frame, if any
  std::string activated;  // the scene activated in this frame, if any
};

// Builds a scene's objects and components with their authored values. No
// hook runs while it builds.
using SceneBuilder = std::function<void(Scene&)>;

struct SceneEntry {
  std::string name;
  SceneBuilder build;
};

// A scene being loaded in the background. Progress reaches 0.9 when the
// scene is ready and stays there until activation is allowed; it is 1 once the
// scene is active.
class SceneLoad {
 public:
  int Index() const { return index_; }
  float Progress() const { return progress_; }
  bool Done() const { return done_; }
  bool ActivationAllowed() const { return allowActivation_; }
  void AllowActivation(bool allow = true) { allowActivation_ = allow; }
  bool Cancelled() const { return cancelled_; }

 private:
  friend class Engine;
  int index_ = 0;
  float progress_ = 0.0f;
  bool allowActivation_ = false;
  bool done_ = false;
  bool cancelled_ = false;
  int framesWaited_ = 0;
  std::unique_ptr<Scene> staged_;
};

struct EngineConfig {
  std::string dataFolder{};     // empty: the platform's default
  int loadFrames = 0;           // frames a scene load takes before it is ready (tests)
  std::string contentFolder{};  // where levels, the catalogue, the font and sounds are
};

class Engine {
 public:
  Engine(Platform& platform, EngineConfig config = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // The running engine (the most recently created one that still exists).
  static Engine& Current();
  static bool HasCurrent();

  Platform& GetPlatform() const { return platform_; }

  // --- scenes ---
  void SetSceneList(std::vector<SceneEntry> scenes);
  int SceneCount() const { return static_cast<int>(sceneList_.size()); }
  // Builds scene `index` of the list and activates it at once (the start of a
  // run).
  void OpenScene(int index);
  // Builds a scene from `build` and activates it at once, replacing the
  // running one (tests and tools).
  Scene& OpenScene(const std::string& name, const SceneBuilder& build);
  // Starts loading scene `index` in the background, activation held back.
  // A newer request replaces one that has not activated yet.
  std::shared_ptr<SceneLoad> LoadSceneAsync(int index);
  Scene& ActiveScene() const { return *active_; }
  int ActiveSceneIndex() const { return activeIndex_; }
  // Objects that survive scene changes live here.
  Scene& SurvivorScene() const { return *survivors_; }
  void KeepAcrossScenes(Object& root);

  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    if (T* found = active_->FindComponent<T>(includeInactive)) return found;
    return survivors_->FindComponent<T>(includeInactive);
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    active_->FindComponents<T>(out, includeInactive);
    survivors_->FindComponents<T>(out, includeInactive);
    return out;
  }

  // --- the frame loop ---
  void Step();
  // Runs frames until quit (or `maxFrames` frames when positive).
  void Run(long long maxFrames = -1);
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // --- time ---
  float DeltaTime() const { return deltaTime_; }
  // Game time runs `scale` times as fast as the clock (1 normally): frame
  // durations, the time and every wait are scaled; UnscaledDeltaTime is the
  // clock's own. A replay of moves behind a cover runs fast this way.
  void SetTimeScale(double scale) { timeScale_ = scale > 0.0 ? scale : 1.0; }
  double TimeScale() const { return timeScale_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  float SmoothDeltaTime() const { return smoothDeltaTime_; }
  double Time() const { return time_; }
  long long FrameCount() const { return frame_; }  // -1 before the first frame
  // Frames drawn, and frames not drawn because they looked like the last
  // drawn one.
  long long FramesDrawn() const { return framesDrawn_; }
  long long FramesSkipped() const { return framesSkipped_; }
  // Measures the steps of every frame from now on (off by default).
  void ProfileFrames(bool on) { profiling_ = on; }
  // The steps of the last frame (all zero while profiling is off).
  const FrameProfile& LastFrameProfile() const { return profile_; }
  // Seconds on the clock that measures work within a frame (the platform's:
  // real time on a screen, scripted on the headless platform). Only
  // differences mean anything.
  double WorkSeconds() { return platform_.WorkSeconds(); }

  // --- services ---
  const Input& GetInput() const { return input_; }
  Prefs& GetPrefs() { return prefs_; }
  const std::string& DataFolder() const { return dataFolder_; }
  const std::string& ContentFolder() const { return config_.contentFolder; }
  IVec2 ScreenSize() const { return platform_.ScreenSize(); }
  void SetTargetFrameRate(int fps);
  int TargetFrameRate() const { return targetFrameRate_; }
  void PrepareShaders() { platform_.PrepareShaders(); }
  // Writes the frame drawn at the end of this frame to a PNG file.
  void CaptureScreenshot(std::string path, int multiplier = 1);
  // What a capture asked for came to.
  struct CaptureReport {
    std::string path;
    int askedMultiplier = 1;
    CaptureResult result;
    // The line that says it was drawn smaller than asked; empty when it was
    // not.
    std::string CappedLine() const;
    // The line that says it was not written; empty when it was.
    std::string FailureLine() const;
  };
  // The captures of the last frame, in the order they were asked for (each
  // line above is in the log as well).
  const std::vector<CaptureReport>& LastCaptures() const { return lastCaptures_; }

  // --- sound ---
  // The platform's sound output, or nullptr (then nothing plays).
  AudioBackend* Audio() const { return platform_.Audio(); }
  // The one listener volume (0 to 1, 1 at start): scales everything played.
  float ListenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);

  // --- used by objects, components and tasks ---
  void RegisterComponent(Component& component);
  void ScheduleDestroy(Object& object);
  TaskHandle StartTask(Component& owner, Task task);
  void StopTasks(const Component& owner);
  std::size_t TaskCount(const Component& owner) const;
  // Runs the created / shown hooks of a subtree that just became live.
  void Awaken(Object& root);
  void ActivateSubtree(Object& object);
  void DeactivateSubtree(Object& object);

 private:
  struct TaskEntry;

  void RunStarts();
  void RunUpdates();
  void RunTasks();
  void RunDestroys();
  bool RunSceneLoad();  // true when it built a scene
  void RunPreparation();
  void RunCaptures();
  void DrawIfChanged();
  void Resume(TaskEntry& entry);
  void DestroyTree(Object& object);
  void FreeObject(Object& object);
  void ActivateStaged(std::unique_ptr<Scene> scene, int index);

  Platform& platform_;
  EngineConfig config_;
  Engine* previous_ = nullptr;
  std::string dataFolder_;
  Prefs prefs_;
  Input input_;
  InputEvents events_;
  std::unique_ptr<UiPointer> uiPointer_;

  std::vector<SceneEntry> sceneList_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> survivors_;
  int activeIndex_ = -1;
  std::shared_ptr<SceneLoad> pendingLoad_;

  std::vector<Ref<Component>> components_;  // creation order
  std::vector<Ref<Object>> pendingDestroy_;
  std::vector<std::unique_ptr<TaskEntry>> tasks_;
  std::vector<std::unique_ptr<TaskEntry>> spareTasks_;

  struct CaptureRequest {
    std::string path;
    int multiplier;
  };
  std::vector<CaptureRequest> captures_;
  std::vector<CaptureReport> lastCaptures_;
  FrameDigest digest_;       // this frame's
  FrameDigest drawnDigest_;  // the last drawn frame's
  bool drewAny_ = false;
  double drawnTime_ = 0.0;  // Time() of the last drawn frame
  long long framesDrawn_ = 0;
  long long framesSkipped_ = 0;

  bool profiling_ = false;
  FrameProfile profile_;
  double stepBegan_ = 0.0;
  // Ends the step of the frame that began at stepBegan_ as `step`, and
  // begins the next.
  void EndStep(FrameProfile::Step step);

  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  double timeScale_ = 1.0;
  float smoothDeltaTime_ = 0.0f;
  std::vector<double> recentDeltas_;
  double time_ = 0.0;
  long long frame_ = -1;
  int targetFrameRate_ = 60;
  float listenerVolume_ = 1.0f;
  bool quitRequested_ = false;
};

namespace detail {
template <class Visit>
void VisitActive(const Object& object, const Visit& visit) {
  if (!object.ActiveSelf()) return;
  visit(object);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) VisitActive(object.Child(i), visit);
}
}  // namespace detail

// Calls `visit` for every active object of the running scene, then of the
// survivors, parents before their children; an inactive object and all below
// it are left out. What the renderers draw is found this way.
template <class Visit>
void ForEachActiveObject(const Engine& engine, const Visit& visit) {
  for (const Scene* scene : {&engine.ActiveScene(), &engine.SurvivorScene()}) {
    for (const auto& root : scene->Roots()) detail::VisitActive(*root, visit);
  }
}

// Short static accessors for game code.
namespace Time {
inline float DeltaTime() { return Engine::Current().DeltaTime(); }
inline float UnscaledDeltaTime() { return Engine::Current().UnscaledDeltaTime(); }
inline float SmoothDeltaTime() { return Engine::Current().SmoothDeltaTime(); }
inline double Now() { return Engine::Current().Time(); }
inline long long FrameCount() { return Engine::Current().FrameCount(); }
}  // namespace Time

namespace Screen {
inline int Width() { return Engine::Current().ScreenSize().x; }
inline int Height() { return Engine::Current().ScreenSize().y; }
}  // namespace Screen

}  // namespace engine
