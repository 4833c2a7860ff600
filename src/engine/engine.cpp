/*
 * Runs the frame loop and drives scenes, component hooks and coroutine tasks through it. A step
 * takes in events and time, then runs starts, updates, tasks, destroys, a pending scene load and a
 * slice of preparation, and draws last. Components are owned by their objects; the engine walks a
 * flat list of references to them, which read as none once the object is freed. Destruction is in
 * two parts, hooks over the whole tree first and freeing afterwards, and scene changes follow the
 * same order.
 */
#include "engine/engine.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "engine/audio.hpp"
#include "engine/files.hpp"
#include "engine/pool.hpp"
#include "engine/timeline.hpp"
#include "engine/ui.hpp"

namespace engine {

namespace {
// The engine made last. Each one remembers its predecessor and puts it back when destroyed, so
// nested engines must end in the reverse order of their making.
Engine* gCurrent = nullptr;
constexpr std::size_t kSmoothedFrames = 8;
// Frame times are sums of many small steps; a wait that is due "exactly now"
// must not slip a frame because of rounding.
constexpr double kTimeTolerance = 1e-6;

// The clock of the frame profile: real time on every platform, read only
// while profiling, so that the headless platform's scripted clock is never
// disturbed.
double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// --- frame task memory ---

namespace detail {
#ifdef ENGINE_POOL_BYPASS
// Under AddressSanitizer every frame comes from the general allocator and
// goes back to it, as the pool's objects do, so that a frame used after its
// task ended is caught.
void* AllocateTaskFrame(std::size_t size) { return ::operator new(size); }

void FreeTaskFrame(void* frame, std::size_t) noexcept { ::operator delete(frame); }
#else
namespace {
// Pooled frames are rounded up to multiples of 64 bytes, with one free list for each multiple up
// to 2048. The lists have no lock, so task frames must be made and freed on one thread.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kPooledFrameLimit = 2048;
struct FreeFrame {
  // The link lies in the free block's own first bytes, so the lists need no memory besides their
  // heads.
  FreeFrame* next;
};
FreeFrame* gFreeFrames[kPooledFrameLimit / kFrameGrain + 1] = {};
}  // namespace

void* AllocateTaskFrame(std::size_t size) {
  // A size of 100 gives (100 + 63) / 64 = 2, a block of 128 bytes. FreeTaskFrame must round the
  // same way, or a block would land in the list of another size.
  const std::size_t bucket = (size + kFrameGrain - 1) / kFrameGrain;
  if (size > kPooledFrameLimit) return ::operator new(size);
  if (FreeFrame* frame = gFreeFrames[bucket]) {
    gFreeFrames[bucket] = frame->next;
    return frame;
  }
  return ::operator new(bucket* kFrameGrain);
}

// `size` must be the one the frame was allocated with, as it alone tells a pooled frame from a
// general one and picks the list. Pooled blocks stay in their list for reuse and are not given
// back to the general allocator.
void FreeTaskFrame(void* frame, std::size_t size) noexcept {
  if (size > kPooledFrameLimit) {
    ::operator delete(frame);
    return;
  }
  const std::size_t bucket = (size + kFrameGrain - 1) / kFrameGrain;
  auto* free = static_cast<FreeFrame*>(frame);
  free->next = gFreeFrames[bucket];
  gFreeFrames[bucket] = free;
}
#endif

// The memory comes from the pool and the object is constructed in place, so it must end in
// FreeTaskState and not in a plain delete.
TaskState* NewTaskState() {
  return ::new (static_cast<void*>(PoolAllocator<TaskState>{}.allocate(1))) TaskState{};
}

void FreeTaskState(TaskState* state) noexcept {
  state->~TaskState();
  PoolAllocator<TaskState>{}.deallocate(state, 1);
}
}  // namespace detail

// --- Scene ---

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() = default;

// An empty function is dropped here because PrepareSlice calls its step without a check.
void Scene::Prepare(std::function<bool()> step) {
  if (step) preparations_.push_back(std::move(step));
}

void Scene::PrepareSlice() {
  if (!Preparing()) return;
  // A step that returns false is called again in the next slice; true means it is done. Clearing
  // the slot then releases what the step captured, while the later steps keep their indexes.
  if (preparations_[prepared_]()) {
    preparations_[prepared_] = nullptr;
    ++prepared_;
  }
}

Object& Scene::CreateObject(std::string name, Object* parent) {
  return Adopt(std::make_unique<Object>(*this, std::move(name)), parent);
}

// Only links the object in and runs no hooks. A child takes over its parent's template mark, so
// whatever is built under a template belongs to it. The returned reference stays good because
// moving the unique_ptr does not move the object.
Object& Scene::Adopt(std::unique_ptr<Object> object, Object* parent) {
  Object& result = *object;
  if (parent) {
    object->parent_ = parent;
    object->template_ = parent->template_;
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return result;
}

// Templates are kept apart from the roots, so the walks that wake or destroy a scene's roots do
// not come across them.
Object& Scene::CreateTemplate(std::string name) {
  auto object = std::make_unique<Object>(*this, std::move(name));
  object->template_ = true;
  Object& result = *object;
  templates_.push_back(std::move(object));
  return result;
}

// Hands over ownership without running hooks; nullptr when the object is not a root of this scene,
// as with a child or a template.
std::unique_ptr<Object> Scene::TakeRoot(Object& object) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == &object) {
      std::unique_ptr<Object> taken = std::move(*it);
      roots_.erase(it);
      return taken;
    }
  }
  return nullptr;
}

// The whole subtree must point at the new scene: FreeObject finds a root's list through that
// pointer and would search the wrong one otherwise.
void Scene::AddRoot(std::unique_ptr<Object> object) {
  object->SetSceneRecursive(*this);
  roots_.push_back(std::move(object));
}

// --- Engine ---

struct Engine::TaskEntry {
  // Null once the task has ended. The entry itself stays in the list until RunTasks sweeps it out,
  // so loops over the tasks test this first.
  Task::Handle handle = nullptr;
  // Only compared, never dereferenced; `ownerRef` is what tells whether the owner still exists.
  Component* owner = nullptr;
  Ref<Component> ownerRef;
  TaskHandle state;
  WakeCondition wake;
  long long sinceFrame = 0;
  double wakeTime = 0.0;
  bool running = false;

  // Destroying the handle runs the destructors of the coroutine's locals. That is allowed only
  // while the coroutine is suspended, hence the `running` flag.
  void Finish() {
    if (handle) handle.destroy();
    handle = nullptr;
    state.MarkFinished();
  }
};

// `previous_` takes the old current engine before the body replaces it. Both scenes begin empty
// and live, so there is an active scene before the first one is opened.
Engine::Engine(Platform& platform, EngineConfig config)
    : platform_(platform),
      config_(std::move(config)),
      previous_(gCurrent),
      uiPointer_(std::make_unique<UiPointer>()) {
  gCurrent = this;
  dataFolder_ = config_.dataFolder.empty() ? platform_.DefaultDataFolder() : config_.dataFolder;
  if (!dataFolder_.empty()) {
    std::string error;
    // An unusable folder is only logged, and the engine starts all the same.
    if (!MakeFolders(dataFolder_, error)) Log("Data folder unusable: " + error);
  }
  prefs_.Open(dataFolder_);
  prefs_.OnWritten([this](const std::string& path) { platform_.FileWritten(path); });
  platform_.LoadPrefs(prefs_);
  survivors_ = std::make_unique<Scene>(*this, "survivors");
  survivors_->live_ = true;
  active_ = std::make_unique<Scene>(*this, "empty");
  active_->live_ = true;
  if (AudioBackend* audio = platform_.Audio()) audio->SetListenerVolume(listenerVolume_);
}

// Tasks end first, while the components their coroutines may refer to still exist. Then the
// destroy hooks run over both scenes before either is freed, and `gCurrent` is restored last so
// that the hooks still find this engine.
Engine::~Engine() {
  platform_.SavePrefs(prefs_);
  for (auto& entry : tasks_) {
    if (entry->handle) entry->Finish();
  }
  tasks_.clear();
  for (Scene* scene : {active_.get(), survivors_.get()}) {
    for (auto& root : scene->roots_) DestroyTree(*root);
  }
  active_.reset();
  survivors_.reset();
  gCurrent = previous_;
}

// Ends the program when there is no engine; code that may run without one has to ask HasCurrent
// first.
Engine& Engine::Current() {
  if (!gCurrent) {
    std::fprintf(stderr, "engine: no engine is running\n");
    std::abort();
  }
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

void Engine::SetSceneList(std::vector<SceneEntry> scenes) { sceneList_ = std::move(scenes); }

// Switches at once, within the call. The new scene is built while the old one still stands; a bad
// index is logged and leaves the old one in place.
void Engine::OpenScene(int index) {
  if (index < 0 || index >= SceneCount()) {
    Log("No scene " + std::to_string(index) + " in the scene list");
    return;
  }
  auto scene = std::make_unique<Scene>(*this, sceneList_[static_cast<std::size_t>(index)].name);
  sceneList_[static_cast<std::size_t>(index)].build(*scene);
  ActivateStaged(std::move(scene), index);
}

// The index -1 marks a scene that is not from the scene list.
Scene& Engine::OpenScene(const std::string& name, const SceneBuilder& build) {
  auto scene = std::make_unique<Scene>(*this, name);
  if (build) build(*scene);
  ActivateStaged(std::move(scene), -1);
  return *active_;
}

// One load is pending at a time: a new request cancels the earlier one and frees its staged scene,
// even when the new index turns out to be bad. The result is never null; for a bad index it is
// already cancelled.
std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int index) {
  if (pendingLoad_) {
    pendingLoad_->cancelled_ = true;
    pendingLoad_->staged_.reset();
    pendingLoad_.reset();
  }
  auto load = std::make_shared<SceneLoad>();
  load->index_ = index;
  if (index < 0 || index >= SceneCount()) {
    Log("No scene " + std::to_string(index) + " in the scene list; nothing loaded");
    load->cancelled_ = true;
    return load;
  }
  pendingLoad_ = load;
  return load;
}

// Moves the whole tree the object belongs to, since only roots can change scene. A tree whose top
// is not in its scene's root list, such as a template, stays where it is.
void Engine::KeepAcrossScenes(Object& object) {
  Object* root = &object;
  while (root->Parent()) root = root->Parent();
  if (&root->GetScene() == survivors_.get()) return;
  std::unique_ptr<Object> taken = root->GetScene().TakeRoot(*root);
  if (taken) survivors_->AddRoot(std::move(taken));
}

void Engine::ActivateStaged(std::unique_ptr<Scene> scene, int index) {
  // The old scene goes first, so that the new scene's creation hooks run on a
  // board that holds only the new scene and the survivors.
  if (active_) {
    for (auto& root : active_->roots_) DestroyTree(*root);
    active_.reset();
  }
  active_ = std::move(scene);
  activeIndex_ = index;
  active_->live_ = true;
  // Creation hooks may move roots away (to the survivors) or add new ones:
  // wake the roots the scene was built with, each once, wherever it now is.
  std::vector<Ref<Object>> roots;
  roots.reserve(active_->roots_.size());
  for (const auto& root : active_->roots_) roots.emplace_back(root.get());
  for (const Ref<Object>& root : roots) {
    if (root) Awaken(*root);
  }
}

// --- frame loop ---

void Engine::Step() {
  ++frame_;
  lastCaptures_.clear();
  events_.Clear();
  // The platform fills the cleared events and returns the frame's length in seconds. Input is fed
  // from them next, so the pointer and the hooks below see this frame's keys.
  const double duration = platform_.BeginFrame(events_);
  input_.BeginFrame(events_);
  if (platform_.CloseRequested()) quitRequested_ = true;

  unscaledDeltaTime_ = static_cast<float>(duration);
  // A scale of 0 stops game time while the unscaled delta goes on.
  deltaTime_ = static_cast<float>(duration * timeScale_);
  if (frame_ > 0) time_ += duration * timeScale_;
  // Seven frames of 0.016 s and one of 0.048 s average to 0.020 s at a scale of 1. Fewer than
  // eight are divided by their own number.
  recentDeltas_.push_back(duration);
  if (recentDeltas_.size() > kSmoothedFrames) recentDeltas_.erase(recentDeltas_.begin());
  // The clock's durations are smoothed; the scale applies to the result, so
  // that the frames after a fast stretch are smooth at once.
  smoothDeltaTime_ = static_cast<float>(std::accumulate(recentDeltas_.begin(), recentDeltas_.end(), 0.0) /
                                        static_cast<double>(recentDeltas_.size()) * timeScale_);

  profile_ = FrameProfile{};
  profile_.frame = frame_;
  // The pointer's work comes after this reading and so counts towards the starts.
  if (profiling_) stepBegan_ = RealSeconds();
  uiPointer_->Process(*this);
  RunStarts();
  EndStep(FrameProfile::Starts);
  RunUpdates();
  EndStep(FrameProfile::Updates);
  RunTasks();
  EndStep(FrameProfile::Tasks);
  // Comes after the updates and tasks, so an object destroyed by one of them exists until they
  // have all run.
  RunDestroys();
  EndStep(FrameProfile::Destroys);
  const bool built = RunSceneLoad();
  // Not in the frame that built a scene: that frame did enough. Nor before
  // the first frame is drawn: the player waits for that one.
  if (!built && drewAny_) RunPreparation();
  if (!drewAny_) Mark("first frame updated");
  DrawIfChanged();
}

// The names must stay in the order of the step enumeration; a number outside it gives an empty
// string.
const char* FrameProfile::StepName(int step) {
  static constexpr const char* kNames[StepCount] = {
      "starts", "updates", "tasks", "destroys", "scene build", "scene activation", "preparation", "draw"};
  return step >= 0 && step < StepCount ? kNames[step] : "";
}

// Books the time since the last mark under `step` and sets a new mark, so work between two calls
// falls to the later one.
void Engine::EndStep(FrameProfile::Step step) {
  if (!profiling_) return;
  const double now = RealSeconds();
  profile_.seconds[step] += now - stepBegan_;
  stepBegan_ = now;
}

void Engine::DrawIfChanged() {
  bool draw = true;
  if (platform_.KeepsUndrawnFrames()) {
    digest_.Take(*this);
    // Asked in each frame that gets here, and not inside the condition below, where an earlier
    // true term would skip the call and leave the request standing.
    const bool lost = platform_.TakeRedrawRequest();
    const bool hidden = platform_.ScreenHidden();
    const bool still = digest_.SameStill(drawnDigest_);
    const bool ambientDue = time_ - drawnTime_ + kTimeTolerance >= 1.0 / kAmbientFramesPerSecond;
    // The first frame, a lost picture and a waiting capture are drawn even on a hidden screen.
    // Otherwise the screen must be visible and either the still part has changed, or the ambient
    // interval has passed and the digests differ at all.
    draw = !drewAny_ || lost || !captures_.empty() ||
           (!hidden && (!still || (ambientDue && !(digest_ == drawnDigest_))));
    // Swapped only when drawing, so later frames are compared with the picture on the screen and
    // not with the last skipped frame; slow changes therefore add up until they count.
    if (draw) std::swap(digest_, drawnDigest_);
  }
  if (!draw) {
    ++framesSkipped_;
    platform_.EndUndrawnFrame();
    return;
  }
  drewAny_ = true;
  drawnTime_ = time_;
  ++framesDrawn_;
  platform_.Draw(*this);
  if (framesDrawn_ == 1) Mark("first frame drawn");
  RunCaptures();
  EndStep(FrameProfile::Draw);
  platform_.EndFrame();
}

// A negative limit runs until quitting is requested. The request is looked at between steps, so
// the frame that makes it is finished.
void Engine::Run(long long maxFrames) {
  for (long long n = 0; !quitRequested_ && (maxFrames < 0 || n < maxFrames); ++n) Step();
}

void Engine::RunStarts() {
  // The count is fixed up front: components added by a Start wait for the next frame. Walking by
  // index matters too, as an addition may reallocate the list.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i].Get();
    if (!c || c->destroyed_ || !c->awoken_ || c->started_ || !c->IsActiveAndEnabled()) continue;
    // Set before the call, so Start runs once. A component that is switched off now is tried again
    // in later frames.
    c->started_ = true;
    c->Start();
  }
}

// A component created during this pass has not started, so its Start in a later frame comes before
// its first Update.
void Engine::RunUpdates() {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i].Get();
    if (!c || c->destroyed_ || !c->started_ || !c->IsActiveAndEnabled()) continue;
    c->Update();
  }
}

// Tasks run in the order they were started. Those started during the loop lie beyond `count`,
// having already run up to their first wait in StartTask; the entries are held by pointer, so
// `entry` survives the list growing.
void Engine::RunTasks() {
  const std::size_t count = tasks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TaskEntry& entry = *tasks_[i];
    if (!entry.handle) continue;
    if (entry.state.StopRequested() || !entry.ownerRef) {
      entry.Finish();
      continue;
    }
    // Keeps a task to one resume a frame: one started in this frame's updates goes on in the next
    // frame at the earliest.
    if (frame_ <= entry.sinceFrame) continue;
    bool due = true;
    switch (entry.wake.kind) {
      case WakeCondition::Kind::NextFrame:
        break;
      case WakeCondition::Kind::Seconds:
        // Ten steps of 0.1 add up to slightly less than 1.0 in doubles; the tolerance still lets a
        // wait of one second end there.
        due = time_ + kTimeTolerance >= entry.wakeTime;
        break;
      case WakeCondition::Kind::Until:
        // A condition without a function counts as met.
        due = !entry.wake.until || entry.wake.until();
        break;
    }
    if (due) Resume(entry);
  }
  // Finished entries go back to the spare list for the next tasks.
  auto finished =
      std::stable_partition(tasks_.begin(), tasks_.end(), [](const auto& e) { return e->handle != nullptr; });
  for (auto it = finished; it != tasks_.end(); ++it) {
    **it = TaskEntry{};  // let go of the owner and the wake condition now
    spareTasks_.push_back(std::move(*it));
  }
  tasks_.erase(finished, tasks_.end());
}

void Engine::Resume(TaskEntry& entry) {
  // While this is set, StopTasks only requests the stop, since destroying a coroutine from inside
  // its own step is undefined behaviour. The request is honoured as soon as the step returns.
  entry.running = true;
  entry.handle.resume();
  entry.running = false;
  if (entry.handle.done() || entry.state.StopRequested()) {
    entry.Finish();
    return;
  }
  // Only for a task that goes on, because Finish destroys the promise that holds the condition. A
  // wait of 0.5 s begun at time 3.0 is due at 3.5.
  detail::MoveWake(entry.wake, std::move(entry.handle.promise().wake));
  entry.sinceFrame = frame_;
  entry.wakeTime = time_ + entry.wake.seconds;
}

// Takes over the coroutine and runs it up to its first wait before returning, so the handle may
// already be finished. An empty task gives a finished handle and no entry.
TaskHandle Engine::StartTask(Component& owner, Task task) {
  Task::Handle handle = task.Release();
  TaskHandle state(detail::NewTaskState());
  if (!handle) {
    state.MarkFinished();
    return state;
  }
  std::unique_ptr<TaskEntry> entry;
  if (spareTasks_.empty()) {
    entry = std::make_unique<TaskEntry>();
  } else {
    entry = std::move(spareTasks_.back());
    spareTasks_.pop_back();
  }
  entry->handle = handle;
  entry->owner = &owner;
  entry->ownerRef = &owner;
  entry->state = state;
  entry->sinceFrame = frame_;
  // `entry` is empty after the move below, so the task is reached through this reference.
  TaskEntry& ref = *entry;
  tasks_.push_back(std::move(entry));
  Resume(ref);
  return state;
}

void Engine::StopTasks(const Component& owner) {
  for (auto& entry : tasks_) {
    if (entry->owner != &owner || !entry->handle) continue;
    if (entry->running) {
      entry->state.Stop();  // finishes when its current step returns
    } else {
      entry->Finish();
    }
  }
}

// Leaves out a task that has been told to stop but is still inside its step.
std::size_t Engine::TaskCount(const Component& owner) const {
  return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [&](const auto& e) {
    return e->owner == &owner && e->handle && !e->state.StopRequested();
  }));
}

void Engine::RegisterComponent(Component& component) { components_.emplace_back(&component); }

// Runs again whenever a tree is switched back on: `awoken_` keeps Awake to one call, and `shown_`
// pairs each OnEnable with one OnDisable. An object's components come before its children, and a
// child that is inactive is passed over with its subtree.
void Engine::Awaken(Object& root) {
  if (!root.ActiveInHierarchy() || root.destroyPending_) return;
  // Hooks may add components or children: walk by index and re-read sizes.
  for (std::size_t i = 0; i < root.components_.size(); ++i) {
    Component* c = root.components_[i].get();
    // A hook of an earlier component may have switched this object off.
    if (!root.ActiveInHierarchy()) return;
    // Awake does not ask whether the component is enabled; only OnEnable does. Both flags are set
    // before their hooks, so a hook that leads back here does not run twice.
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->enabled_ && !c->shown_ && !c->destroyed_ && root.ActiveInHierarchy()) {
      c->shown_ = true;
      c->OnEnable();
    }
  }
  for (std::size_t i = 0; i < root.children_.size(); ++i) Awaken(*root.children_[i]);
}

void Engine::ActivateSubtree(Object& object) { Awaken(object); }

void Engine::DeactivateSubtree(Object& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->shown_) {
      c->shown_ = false;
      c->OnDisable();
    }
    // Stops the tasks of components that were not shown as well, and after OnDisable, so that a
    // task started by that hook ends too.
    StopTasks(*c);
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    // A child that was inactive on its own had nothing shown.
    if (object.children_[i]->activeSelf_) DeactivateSubtree(*object.children_[i]);
  }
}

// Only queues the object, which lives on until RunDestroys. Queueing it twice does no harm: after
// the first turn the second reference reads as none.
void Engine::ScheduleDestroy(Object& object) { pendingDestroy_.emplace_back(&object); }

// Runs the hooks and frees nothing. For a parent with one child the order is the parent's
// OnDisable, the child's OnDisable and OnDestroy, then the parent's OnDestroy, so a child's hooks
// still find its parent's components undestroyed. The pending mark keeps Awaken from waking the
// object again on the way.
void Engine::DestroyTree(Object& object) {
  object.destroyPending_ = true;
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->destroyed_) continue;
    if (c->shown_) {
      c->shown_ = false;
      c->OnDisable();
    }
    StopTasks(*c);
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) DestroyTree(*object.children_[i]);
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    // A component that never had its Awake gets no OnDestroy either.
    if (c->awoken_) c->OnDestroy();
    // Catches tasks started since the first stop, by OnDestroy for one.
    StopTasks(*c);
  }
}

void Engine::FreeObject(Object& object) {
  auto& siblings = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == &object) {
      // Taken out of the list before it is freed, so the subtree's destructors run when the list
      // is whole again.
      std::unique_ptr<Object> doomed = std::move(*it);
      siblings.erase(it);
      return;  // freed here: every Ref to the subtree now reads as none
    }
  }
}

void Engine::RunDestroys() {
  // Destroy hooks may destroy more objects: go on until none is left.
  for (std::size_t i = 0; i < pendingDestroy_.size(); ++i) {
    Object* object = pendingDestroy_[i].Get();
    // Already freed, perhaps along with a parent queued before it.
    if (!object) continue;
    DestroyTree(*object);
    FreeObject(*object);
  }
  pendingDestroy_.clear();
  // Dead references are dropped here, outside the start and update loops, whose indexes rely on
  // the list not shrinking under them.
  components_.erase(
      std::remove_if(components_.begin(), components_.end(), [](const Ref<Component>& c) { return !c; }),
      components_.end());
}

// Moves the pending load on by one stage: wait the configured frames, build, hold until activation
// is allowed, activate. With two wait frames the progress goes 0.3, 0.6, 0.9 and then 1. True only
// in the frame that built the scene, which may also be the one that activates it.
bool Engine::RunSceneLoad() {
  if (!pendingLoad_) return false;
  SceneLoad& load = *pendingLoad_;
  bool built = false;
  if (!load.staged_) {
    if (load.framesWaited_ < config_.loadFrames) {
      ++load.framesWaited_;
      load.progress_ =
          0.9f * static_cast<float>(load.framesWaited_) / static_cast<float>(config_.loadFrames + 1);
      return false;
    }
    const SceneEntry& entry = sceneList_[static_cast<std::size_t>(load.index_)];
    load.staged_ = std::make_unique<Scene>(*this, entry.name);
    entry.build(*load.staged_);
    profile_.built = entry.name;
    EndStep(FrameProfile::SceneBuild);
    built = true;
  }
  load.progress_ = 0.9f;
  if (!load.allowActivation_) return built;
  // Holds the load alive for the lines below once the member is cleared. The member must be
  // cleared before activation, or a hook that asks for another scene would cancel this load
  // halfway.
  std::shared_ptr<SceneLoad> keep = pendingLoad_;
  pendingLoad_.reset();
  profile_.activated = load.staged_->Name();
  ActivateStaged(std::move(load.staged_), load.index_);
  EndStep(FrameProfile::SceneActivation);
  load.progress_ = 1.0f;
  load.done_ = true;
  // The old scene was freed after this frame's RunDestroys, so its references are swept here.
  components_.erase(
      std::remove_if(components_.begin(), components_.end(), [](const Ref<Component>& c) { return !c; }),
      components_.end());
  return built;
}

void Engine::RunPreparation() {
  // A staged scene goes before the active one. During a load's wait frames there is no staged
  // scene yet, and nothing is prepared.
  Scene* scene = pendingLoad_ ? pendingLoad_->staged_.get() : active_.get();
  if (!scene || !scene->Preparing()) return;
  scene->PrepareSlice();
  EndStep(FrameProfile::Preparation);
}

// --- services ---

void Engine::SetTargetFrameRate(int fps) {
  targetFrameRate_ = fps;
  platform_.SetTargetFrameRate(fps);
}

void Engine::SetListenerVolume(float volume) {
  // Anything that is not a number above 0 is silence.
  listenerVolume_ = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
  if (AudioBackend* audio = platform_.Audio()) audio->SetListenerVolume(listenerVolume_);
}

// Only queued: the picture is taken after the next draw, which the request itself brings about.
// Multipliers below 1 become 1.
void Engine::CaptureScreenshot(std::string path, int multiplier) {
  captures_.push_back({std::move(path), std::max(1, multiplier)});
}

// Empty when there is nothing to tell. Asked for 4 and given 2, it reads "multiplier 4 capped to
// 2", with the reason in brackets if there is one.
std::string Engine::CaptureReport::CappedLine() const {
  if (result.multiplier >= askedMultiplier) return "";
  return "Screenshot " + path + ": multiplier " + std::to_string(askedMultiplier) + " capped to " +
         std::to_string(result.multiplier) + (result.capped.empty() ? "" : " (" + result.capped + ")");
}

std::string Engine::CaptureReport::FailureLine() const {
  return result.written ? "" : "Screenshot " + path + " not written: " + result.error;
}

void Engine::RunCaptures() {
  std::vector<CaptureRequest> requests;
  // Emptied before the captures run, so a request made meanwhile waits for the next draw.
  requests.swap(captures_);
  for (const CaptureRequest& request : requests) {
    CaptureReport report{request.path, request.multiplier,
                         platform_.Capture(*this, request.path, request.multiplier)};
    if (const std::string line = report.CappedLine(); !line.empty()) Log(line);
    if (const std::string line = report.FailureLine(); !line.empty()) Log(line);
    // The reports stay readable until the next step clears them.
    lastCaptures_.push_back(std::move(report));
  }
}

}  // namespace engine
