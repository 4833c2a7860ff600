#include <string>
#include <vector>

#include "support/headless_engine.hpp"

namespace {

using engine::ComponentOf;
using engine::Object;
using engine::Ref;

class Counter : public ComponentOf<Counter> {
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

// Keeps its object across scene changes, like a transition screen would.
class Survivor : public ComponentOf<Survivor> {
 protected:
  // Moves the object while its scene is still waking, so the list of roots changes under the
  // engine.
  void Awake() override { GetScene().GetEngine().KeepAcrossScenes(GetObject()); }
};

// One counter goes away with the menu and the other stays with the keeper, so the two fates can be
// compared.
void BuildMenu(engine::Scene& scene) {
  scene.CreateObject("menu").AddComponent<Counter>();
  Object& keeper = scene.CreateObject("keeper");
  keeper.AddComponent<Survivor>();
  keeper.AddComponent<Counter>();
}

void BuildLevel(engine::Scene& scene) { scene.CreateObject("level").AddComponent<Counter>(); }

class SceneTest : public test::HeadlessEngine {
 protected:
  void SetUp() override {
    engine_.SetSceneList({{"menu", BuildMenu}, {"level", BuildLevel}});
    engine_.OpenScene(0);
  }
  // Looks at root objects alone, in the active scene first and then among the survivors; null if
  // neither has the name.
  Object* Find(const std::string& name) {
    for (auto* scene : {&engine_.ActiveScene(), &engine_.SurvivorScene()}) {
      for (const auto& root : scene->Roots()) {
        if (root->Name() == name) return root.get();
      }
    }
    return nullptr;
  }
};

TEST_F(SceneTest, ActivationIsHeldAtNinetyPercentUntilAllowed) {
  // A Ref compares equal to null once its object is gone, where a plain pointer would dangle.
  Ref<Object> menu = Find("menu");
  auto load = engine_.LoadSceneAsync(1);
  EXPECT_EQ(load->Progress(), 0.0f);
  Frames(5);
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
  EXPECT_FALSE(load->Done());
  EXPECT_EQ(engine_.ActiveSceneIndex(), 0);
  EXPECT_TRUE(menu);

  load->AllowActivation();
  // The change takes place during a frame.
  Frames(1);
  EXPECT_TRUE(load->Done());
  EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
  EXPECT_EQ(engine_.ActiveSceneIndex(), 1);
  EXPECT_EQ(menu, nullptr) << "the previous scene's objects are gone";
  EXPECT_NE(Find("level"), nullptr);
}

TEST_F(SceneTest, SurvivorsKeepRunningAcrossSceneChanges) {
  Object* keeper = Find("keeper");
  ASSERT_NE(keeper, nullptr);
  Counter* counter = keeper->GetComponent<Counter>();
  Frames(2);
  auto load = engine_.LoadSceneAsync(1);
  load->AllowActivation();
  Frames(1);
  ASSERT_EQ(engine_.ActiveSceneIndex(), 1);
  EXPECT_EQ(Find("keeper"), keeper);
  Frames(2);
  // Two frames before the change, the frame of the change itself and two after it.
  EXPECT_EQ(counter->updates, 5);
  EXPECT_EQ(engine_.FindComponents<Counter>().size(), 2u);  // the level's and the survivor's
}

TEST_F(SceneTest, ASlowLoadReportsProgressBelowNinetyPercentUntilReady) {
  engine::HeadlessPlatform platform;
  engine::Engine slow(platform, engine::EngineConfig{.loadFrames = 3});
  slow.SetSceneList({{"menu", BuildMenu}, {"level", BuildLevel}});
  slow.OpenScene(0);
  auto load = slow.LoadSceneAsync(1);
  // Allowed from the start, so the load does not wait at 0.9: three steps stay below it and the
  // fourth activates the scene.
  load->AllowActivation();
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    slow.Step();
    progress.push_back(load->Progress());
  }
  EXPECT_LT(progress[0], 0.9f);
  EXPECT_LT(progress[2], 0.9f);
  EXPECT_FLOAT_EQ(progress[3], 1.0f);
  EXPECT_EQ(slow.ActiveSceneIndex(), 1);
}

TEST_F(SceneTest, ANewerLoadReplacesOneNotYetActivatedAndAMissingSceneLoadsNothing) {
  auto first = engine_.LoadSceneAsync(1);
  Frames(1);
  auto second = engine_.LoadSceneAsync(0);
  EXPECT_TRUE(first->Cancelled());
  second->AllowActivation();
  Frames(2);
  EXPECT_TRUE(second->Done());
  EXPECT_EQ(engine_.ActiveSceneIndex(), 0);

  // The list holds scenes 0 and 1; a bad index still returns a load, which does not finish.
  auto missing = engine_.LoadSceneAsync(7);
  missing->AllowActivation();
  Frames(2);
  EXPECT_FALSE(missing->Done());
  EXPECT_EQ(engine_.ActiveSceneIndex(), 0);
  ASSERT_FALSE(engine::LoggedLines().empty());
  EXPECT_NE(engine::LoggedLines().back().find("No scene 7"), std::string::npos);
}

}  // namespace

namespace {

// A root that moves itself to the survivors while the scene wakes must not
// make the engine skip the root after it.
TEST_F(SceneTest, ARootThatLeavesForTheSurvivorsDoesNotHideTheNextOne) {
  engine::HeadlessPlatform platform;
  engine::Engine fresh(platform);
  Counter* after = nullptr;
  fresh.OpenScene("start", [&after](engine::Scene& scene) {
    scene.CreateObject("keeper").AddComponent<Survivor>();
    after = &scene.CreateObject("after").AddComponent<Counter>();
  });
  fresh.Step();
  // If the walk went on to the next index after the keeper left, this object would have slipped
  // into the vacated place and been missed.
  EXPECT_EQ(after->updates, 1);
}

}  // namespace

// The scene a program opens before its first frame (built outside any
// frame) prepares from the frame after the first: the player waits for
// that one.
TEST_F(SceneTest, TheFirstScenePreparesOnlyOnceTheFirstFrameIsDrawn) {
  std::vector<long long> slices;  // the frames the slices ran in
  engine_.SetSceneList({{"menu", [&](engine::Scene& scene) {
                           BuildMenu(scene);
                           scene.Prepare([&] {
                             slices.push_back(engine_.FrameCount());
                             return false;
                           });
                         }}});
  engine_.OpenScene(0);
  Frames(1);
  const long long first = engine_.FrameCount();
  EXPECT_TRUE(slices.empty()) << "none before the first frame is drawn";
  Frames(2);
  EXPECT_EQ(slices, (std::vector<long long>{first + 1, first + 2}));
}

// A scene's preparation runs one slice a frame from the frame after its
// build, behind the cover and on after its activation, without holding the
// activation; a scene that is replaced before it is seen drops the rest.
TEST_F(SceneTest, APreparationRunsASliceAFrameFromTheFrameAfterTheBuild) {
  std::vector<long long> slices;  // the frames the slices ran in
  const auto prepared = [&](engine::Scene& scene) {
    BuildLevel(scene);
    scene.Prepare([&] {
      slices.push_back(engine_.FrameCount());
      return slices.size() == 4;
    });
    scene.Prepare([&] {
      slices.push_back(-engine_.FrameCount());
      return true;
    });
  };
  engine_.SetSceneList({{"menu", BuildMenu}, {"level", prepared}});
  auto load = engine_.LoadSceneAsync(1);
  Frames(1);
  const long long built = engine_.FrameCount();
  EXPECT_TRUE(slices.empty()) << "none in the frame that built it";
  Frames(2);
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f) << "ready, not waiting for its preparation";
  load->AllowActivation();
  Frames(1);
  EXPECT_EQ(engine_.ActiveSceneIndex(), 1);
  Frames(4);
  EXPECT_EQ(slices, (std::vector<long long>{built + 1, built + 2, built + 3, built + 4, -(built + 5)}));
  EXPECT_FALSE(engine_.ActiveScene().Preparing());

  slices.clear();
  engine_.LoadSceneAsync(1);
  Frames(2);
  engine_.LoadSceneAsync(0);  // replaced before it was seen
  Frames(5);
  EXPECT_EQ(slices.size(), 1u);
}
