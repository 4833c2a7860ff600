/*
 * Runs coroutine tasks on a component in a headless engine and checks the frame in which each step
 * happens. Notes go to a journal owned by the fixture as text and frame number, such as "late@22",
 * so one comparison covers both order and timing. Starting a task runs it up to its first wait
 * within the call; later steps come as Frames advances the engine. The frame count is -1 until the
 * first frame, which is number 0.
 */
#include "engine/task.hpp"

#include <memory>
#include <string>
#include <vector>

#include "support/headless_engine.hpp"

namespace {

using engine::ComponentOf;
using engine::Task;

// Records what its tasks and hooks do, with the frame they do it in.
class Probe : public ComponentOf<Probe> {
 public:
  // Borrowed from the fixture, which sets it while the scene is built; a probe without one notes
  // nothing.
  std::vector<std::string>* journal = nullptr;
  std::string tag = "probe";
  bool logUpdates = false;

  void Note(const std::string& what) {
    if (journal) journal->push_back(what + "@" + std::to_string(engine::Time::FrameCount()));
  }

  // The text is taken by value because a coroutine keeps its parameters in its own frame: a
  // reference to the caller's temporary would dangle after the wait.
  Task WaitThenNote(double seconds, std::string what) {
    co_await engine::WaitSeconds(seconds);
    Note(what);
  }

  // Notes before it waits, so the first note falls in the start call. Even with a count of 1 the
  // task is still running after its note and ends only when it is resumed once more.
  Task Steps(std::string what, int count) {
    for (int i = 0; i < count; ++i) {
      Note(what + std::to_string(i));
      co_await engine::NextFrame();
    }
  }

 protected:
  void Update() override {
    if (logUpdates) Note(tag + ".update");
  }
};

// Counts how many of it are alive, to show that a stopped task's frame, with
// its locals, is really gone.
struct Guard {
  explicit Guard(int& alive) : alive_(alive) { ++alive_; }
  ~Guard() { --alive_; }
  int& alive_;
};

// The loop has no exit, so the guard's destructor can run only when the suspended coroutine itself
// is destroyed. Both counters belong to the caller and must outlive the task.
Task HoldGuard(int& alive, int& steps) {
  Guard guard(alive);
  while (true) {
    ++steps;
    co_await engine::NextFrame();
  }
}

class TaskTest : public test::HeadlessEngine {
 protected:
  // The build callback must have run by the time Open returns, since the pointer it fills is
  // dereferenced right after.
  Probe& MakeProbe(const std::string& name = "probe") {
    Probe* probe = nullptr;
    Open([&](engine::Scene& scene) {
      probe = &scene.CreateObject(name).AddComponent<Probe>();
      probe->journal = &journal_;
    });
    return *probe;
  }
  std::vector<std::string> journal_;
};

TEST_F(TaskTest, WaitResumesInTheFirstFrameAtWhichTheTimeHasPassed) {
  Probe& probe = MakeProbe();
  // Started before the first frame (time 0): 0.3 s at 60 fps is frame 18.
  probe.StartTask(probe.WaitThenNote(0.3, "early"));
  Frames(5);                                         // frames 0..4; now in frame 4 at time 4/60
  probe.StartTask(probe.WaitThenNote(0.3, "late"));  // due at 4/60 + 0.3, frame 22
  probe.StartTask(probe.WaitThenNote(0.0, "zero"));  // a zero wait still waits for the next frame
  Frames(30);
  EXPECT_EQ(journal_, (std::vector<std::string>{"zero@5", "early@18", "late@22"}));
}

TEST_F(TaskTest, WaitFollowsIrregularFrameDurations) {
  Probe& probe = MakeProbe();
  // At .35 the 0.4 s wait is still short; the frame at .40 ends it, so reaching the time exactly
  // is enough.
  platform_.QueueFrameDurations({0.1, 0.1, 0.25, 0.05, 0.2});  // times 0, .1, .35, .40, .60
  probe.StartTask(probe.WaitThenNote(0.4, "wait"));
  Frames(5);
  EXPECT_EQ(journal_, (std::vector<std::string>{"wait@3"}));
}

TEST_F(TaskTest, FirstStepRunsInsideTheStartCallAndLaterStepsAfterUpdates) {
  Probe& probe = MakeProbe();
  probe.logUpdates = true;
  Frames(1);
  // Drops the update noted in frame 0, leaving only what follows the start call.
  journal_.clear();
  probe.StartTask(probe.Steps("step", 3));
  ASSERT_EQ(journal_, (std::vector<std::string>{"step0@0"}));
  Frames(2);
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"step0@0", "probe.update@1", "step1@1", "probe.update@2", "step2@2"}));
}

TEST_F(TaskTest, DueTasksStepInTheOrderTheyStarted) {
  Probe& probe = MakeProbe();
  probe.StartTask(probe.Steps("a", 2));
  probe.StartTask(probe.Steps("b", 2));
  probe.StartTask(probe.Steps("c", 2));
  // Drops the first steps, which ran inside the start calls at frame -1; the order under test is
  // that of the resumed ones.
  journal_.clear();
  Frames(1);
  EXPECT_EQ(journal_, (std::vector<std::string>{"a1@0", "b1@0", "c1@0"}));
}

TEST_F(TaskTest, StoppingEndsEveryTaskOfTheComponentAndFreesIt) {
  Probe& probe = MakeProbe();
  int alive = 0;
  int steps = 0;
  probe.StartTask(HoldGuard(alive, steps));
  probe.StartTask(HoldGuard(alive, steps));
  Frames(3);
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(probe.RunningTaskCount(), 2u);
  // Each task steps once at its start and once in each of 3 frames, so this is 8 for the two.
  const int stepsBefore = steps;
  probe.StopAllTasks();
  // No frame has run since the stop, so the coroutines must be destroyed within the call itself.
  EXPECT_EQ(alive, 0);
  Frames(3);
  EXPECT_EQ(steps, stepsBefore);
  EXPECT_EQ(probe.RunningTaskCount(), 0u);
}

TEST_F(TaskTest, TasksEndWhenTheirObjectIsDestroyedOrDeactivated) {
  Probe& doomed = MakeProbe("doomed");
  Probe& hidden = doomed.GetScene().CreateObject("hidden").AddComponent<Probe>();
  int alive = 0;
  int steps = 0;
  doomed.StartTask(HoldGuard(alive, steps));
  hidden.StartTask(HoldGuard(alive, steps));
  Frames(1);
  doomed.GetObject().Destroy();
  hidden.GetObject().SetActive(false);
  EXPECT_EQ(alive, 1);  // deactivation stops at once; destruction at the end of the frame
  Frames(1);
  EXPECT_EQ(alive, 0);
}

TEST_F(TaskTest, ATaskCanStopItsOwnComponentsTasks) {
  Probe& probe = MakeProbe();
  int after = 0;
  // A static function with parameters, not a capturing lambda: parameters live in the coroutine's
  // frame, while the captures of a temporary lambda would be gone at the first resume.
  struct Self {
    static Task StopSelf(Probe& p, int& after) {
      co_await engine::NextFrame();
      // Called from the very task it stops, so the coroutine's frame must not be freed until the
      // step reaches its next wait. A count of 0 would mean the step was cut off, 2 that the task
      // went on.
      p.StopAllTasks();
      ++after;  // the current step finishes
      co_await engine::NextFrame();
      ++after;  // never reached
    }
  };
  probe.StartTask(Self::StopSelf(probe, after));
  Frames(4);
  EXPECT_EQ(after, 1);
}

TEST_F(TaskTest, HandlesFollowOnlyTheirOwnTaskWhenItsPlaceIsReused) {
  Probe& probe = MakeProbe();
  engine::TaskHandle first = probe.StartTask(probe.Steps("a", 1));
  engine::TaskHandle copy = first;
  Frames(2);
  EXPECT_FALSE(first.Running());
  EXPECT_FALSE(copy.Running());

  // The next task takes the finished one's place in the engine.
  engine::TaskHandle second = probe.StartTask(probe.Steps("b", 5));
  EXPECT_FALSE(first.Running());
  copy.Stop();  // stopping a finished task touches no other
  Frames(1);
  EXPECT_TRUE(second.Running());

  engine::TaskHandle moved = std::move(second);
  engine::TaskHandle assigned;
  assigned = moved;
  assigned.Stop();  // any copy stops the task
  Frames(1);
  EXPECT_FALSE(moved.Running());
  EXPECT_FALSE(assigned.Running());
  // The first task notes once before frame 0 and ends in it. The second starts after frame 1,
  // steps in frame 2 and is stopped before frame 3, so no "b2" follows.
  EXPECT_EQ(journal_, (std::vector<std::string>{"a0@-1", "b0@1", "b1@2"}));
}

TEST_F(TaskTest, WaitForAnotherTask) {
  Probe& probe = MakeProbe();
  engine::TaskHandle inner = probe.StartTask(probe.WaitThenNote(0.1, "inner"));
  struct Outer {
    static Task Run(Probe& p, engine::TaskHandle t) {
      co_await engine::WaitFor(t);
      p.Note("outer");
    }
  };
  probe.StartTask(Outer::Run(probe, inner));
  Frames(10);
  EXPECT_FALSE(inner.Running());
  // 0.1 s at 60 fps is 6 frames, and the waiting task goes on in the same frame in which the inner
  // one ends, not the one after.
  EXPECT_EQ(journal_, (std::vector<std::string>{"inner@6", "outer@6"}));
}

}  // namespace
