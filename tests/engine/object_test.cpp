/*
 * Follows objects and components through their life: built in a scene, woken, started, updated,
 * hidden, copied and destroyed. Components of type Hooks write each hook they get into one shared
 * journal, and the tests compare that journal with the expected order. Open builds a scene through
 * a callback and Frames moves the engine on, so where a test checks the journal between these
 * calls matters as much as what it expects.
 */
#include <string>
#include <vector>

#include "engine/render.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::ComponentOf;
using engine::Object;
using engine::Ref;
using engine::Vec3;

// Global because the engine calls the hooks and the tests read the result elsewhere; entries have
// the form "tag.hook".
std::vector<std::string> gJournal;

class Hooks : public ComponentOf<Hooks> {
 public:
  std::string tag;
  int authored = 0;
  // Stays -1 until Awake runs, so a value copied from authored can be told from a hook that never
  // ran.
  int seenInAwake = -1;

 protected:
  void Awake() override {
    seenInAwake = authored;
    gJournal.push_back(tag + ".awake");
  }
  void OnEnable() override { gJournal.push_back(tag + ".enable"); }
  void Start() override { gJournal.push_back(tag + ".start"); }
  void Update() override { gJournal.push_back(tag + ".update"); }
  void OnDisable() override { gJournal.push_back(tag + ".disable"); }
  void OnDestroy() override { gJournal.push_back(tag + ".destroy"); }
};

// A component of a template that refers to a child of the same template.
class Holder : public ComponentOf<Holder> {
 public:
  Ref<Object> part;
  Ref<Hooks> partHooks;
  // Copying a template gives this component references that still mean the template's own parts.
  // The map swaps each for its counterpart in the copy, so a new Ref field that points inside the
  // template needs its line here too.
  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(part);
    map.Remap(partHooks);
  }
};

class ObjectTest : public test::HeadlessEngine {
 protected:
  // The journal outlives a single test, so entries of the test before have to go first.
  ObjectTest() { gJournal.clear(); }
  // The tag is set after AddComponent returns. While a scene is being built that is early enough
  // for Awake; on a live object Awake has already run with an empty tag.
  static Hooks& Add(Object& object, const std::string& tag, int authored = 0) {
    Hooks& h = object.AddComponent<Hooks>();
    h.tag = tag;
    h.authored = authored;
    return h;
  }
};

// Parents wake before their children, and each component gets awake and enable together before the
// next one wakes. Starts are different: all of them run before the first update. The hidden object
// leaves no entry at all.
TEST_F(ObjectTest, SceneBuildHooksRunInOrder) {
  Hooks* a = nullptr;
  Open([&](engine::Scene& scene) {
    Object& root = scene.CreateObject("root");
    a = &Add(root, "a", 7);
    Object& child = scene.CreateObject("child", &root);
    Add(child, "b");
    Object& hidden = scene.CreateObject("hidden");
    hidden.SetActive(false);
    Add(hidden, "h");
    EXPECT_TRUE(gJournal.empty()) << "no hook runs while a scene is built";
  });
  EXPECT_EQ(a->seenInAwake, 7) << "authored values are in place before the creation hook";
  EXPECT_EQ(gJournal, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
  gJournal.clear();
  Frames(2);
  EXPECT_EQ(gJournal,
            (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update", "a.update", "b.update"}));
}

TEST_F(ObjectTest, ShowingAndHidingRunTheirHooksAndAnInactiveObjectWakesWhenShown) {
  Object* hidden = nullptr;
  Open([&](engine::Scene& scene) {
    hidden = &scene.CreateObject("hidden");
    hidden->SetActive(false);
    Add(*hidden, "h");
  });
  Frames(1);
  EXPECT_TRUE(gJournal.empty());
  hidden->SetActive(true);
  Frames(1);
  // Hiding and showing again gives only disable and enable; awake and start don't come a second
  // time. The frame after SetEnabled(false) adds nothing, since a disabled component gets no
  // update.
  hidden->SetActive(false);
  hidden->SetActive(true);
  hidden->GetComponent<Hooks>()->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"h.awake", "h.enable", "h.start", "h.update", "h.disable",
                                                "h.enable", "h.disable"}));
}

TEST_F(ObjectTest, ComponentAddedDuringPlayStartsBeforeItsFirstUpdate) {
  Object* object = nullptr;
  Open([&](engine::Scene& scene) { object = &scene.CreateObject("o"); });
  Frames(1);
  // Added to a live object, a component wakes inside AddComponent, before the
  // caller has set anything on it; its Start waits for the next frame.
  Hooks& late = object->AddComponent<Hooks>();
  EXPECT_EQ(gJournal, (std::vector<std::string>{".awake", ".enable"}));
  late.tag = "late";
  Frames(1);
  EXPECT_EQ(gJournal, (std::vector<std::string>{".awake", ".enable", "late.start", "late.update"}));
}

TEST_F(ObjectTest, DestroyedObjectsReadAsNoneAfterTheEndOfTheFrame) {
  Object* parent = nullptr;
  Open([&](engine::Scene& scene) {
    parent = &scene.CreateObject("parent");
    Add(scene.CreateObject("child", parent), "c");
  });
  Ref<Object> parentRef = parent;
  // The references are taken while the objects live. After the frame that ends them, the plain
  // pointer parent dangles and must not be used, whereas a Ref can still be asked.
  Ref<Object> childRef = &parent->Child(0);
  Ref<Hooks> hooksRef = parent->Child(0).GetComponent<Hooks>();
  Ref<Object> sameParent = parent;
  EXPECT_TRUE(parentRef == sameParent);
  EXPECT_FALSE(parentRef == childRef);

  parent->Destroy();
  EXPECT_TRUE(parentRef) << "still there until the end of the frame";
  Frames(1);
  // The child and its component went with the parent, though only the parent was destroyed.
  EXPECT_EQ(parentRef, nullptr);
  EXPECT_EQ(childRef, nullptr);
  EXPECT_EQ(hooksRef, nullptr);
  EXPECT_TRUE(parentRef == Ref<Object>{}) << "a destroyed object equals no object";
  EXPECT_EQ(gJournal.back(), "c.destroy");
  EXPECT_EQ(engine_.ActiveScene().Roots().size(), 0u);

  // A new object often takes the freed memory of the old one; a reference
  // to the old one is still not a reference to it.
  Object& again = engine_.ActiveScene().CreateObject("again");
  // Is and == answer different questions: a reference to a destroyed object equals an empty one,
  // yet Is(nullptr) is false for it, because it did refer to something once.
  EXPECT_FALSE(parentRef.Is(&again));
  EXPECT_FALSE(parentRef.Is(nullptr)) << "it still holds the old life record";
  EXPECT_TRUE(Ref<Object>(&again).Is(&again));
  EXPECT_TRUE(Ref<Object>{}.Is(nullptr));
}

TEST_F(ObjectTest, InstantiateMakesADeepCopyWithItsOwnReferences) {
  Object* templ = nullptr;
  Object* parent = nullptr;
  Open([&](engine::Scene& scene) {
    templ = &scene.CreateTemplate("effect");
    templ->SetLocalPosition({1, 2, 3});
    Object& part = scene.CreateObject("part", templ);
    Hooks& partHooks = Add(part, "part", 5);
    Holder& holder = templ->AddComponent<Holder>();
    holder.part = &part;
    holder.partHooks = &partHooks;
    parent = &scene.CreateObject("parent");
    parent->SetLocalPosition({10, 0, 0});
  });
  EXPECT_TRUE(gJournal.empty()) << "a template is never hooked";
  // The parent is live, so the copy wakes inside Instantiate, with no frame in between.
  Object& copy = Object::Instantiate(*templ, *parent);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"part.awake", "part.enable"}));
  EXPECT_EQ(copy.Parent(), parent);
  // The copy keeps the template's local position under its new parent: (10, 0, 0) + (1, 2, 3).
  EXPECT_EQ(copy.Position(), Vec3(11, 2, 3));
  Holder* holder = copy.GetComponent<Holder>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->part.Get(), &copy.Child(0));
  EXPECT_EQ(holder->partHooks.Get(), copy.Child(0).GetComponent<Hooks>());
  EXPECT_EQ(holder->partHooks->authored, 5);
  EXPECT_NE(holder->part.Get(), &templ->Child(0));
}

// The child's offset (1, 0, 0) is first turned by the parent to (0, 0, -1), then moved by (2, 0,
// 0), which gives (2, 0, -1).
TEST_F(ObjectTest, TransformsComposeThroughTheHierarchy) {
  Object* child = nullptr;
  Open([&](engine::Scene& scene) {
    Object& parent = scene.CreateObject("parent");
    parent.SetLocalPosition({2, 0, 0});
    parent.SetLocalRotation(engine::Euler(0, 90, 0));  // a clockwise quarter turn seen from above
    child = &scene.CreateObject("child", &parent);
    child->SetLocalPosition({1, 0, 0});
  });
  const Vec3 p = child->Position();
  EXPECT_NEAR(p.x, 2.0f, 1e-5f);
  EXPECT_NEAR(p.z, -1.0f, 1e-5f);  // +x turned clockwise points down the screen (-z)
  // SetPosition takes a world position, so the parent's move and turn have to be undone to store a
  // local one. Here that is (-5, 1, 3).
  child->SetPosition({5, 1, 5});
  const Vec3 q = child->Position();
  EXPECT_NEAR(q.x, 5.0f, 1e-5f);
  EXPECT_NEAR(q.y, 1.0f, 1e-5f);
  EXPECT_NEAR(q.z, 5.0f, 1e-5f);
}

TEST_F(ObjectTest, ComponentsAreFoundOnObjectsAndInTheScene) {
  Object* root = nullptr;
  Open([&](engine::Scene& scene) {
    root = &scene.CreateObject("root");
    Object& child = scene.CreateObject("child", root);
    Add(child, "x");
    Object& off = scene.CreateObject("off");
    off.SetActive(false);
    Add(off, "y");
  });
  EXPECT_EQ(root->GetComponent<Hooks>(), nullptr);
  ASSERT_NE(root->GetComponentInChildren<Hooks>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Hooks>()->tag, "x");
  // Inactive objects are left out unless the argument is true, so "y" counts only in the second
  // search.
  EXPECT_EQ(engine_.FindComponents<Hooks>().size(), 1u);
  EXPECT_EQ(engine_.FindComponents<Hooks>(true).size(), 2u);
  EXPECT_EQ(root->FindChild("child"), &root->Child(0));
}

}  // namespace
