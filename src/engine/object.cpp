/*
 * Keeps the object tree and tells the engine when parts of it appear, disappear or are to be
 * destroyed. Changes to active flags, parents and components alter the tree first; the engine is
 * then asked to run hooks only if the scene is live and the effective state calls for it. World
 * transforms are not cached but worked out through the parents on each call. Copying goes in two
 * passes: the tree is cloned first, then references are remapped and components registered.
 */
#include "engine/object.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine {

// --- Component ---

Scene& Component::GetScene() const { return object_->GetScene(); }

// The flag changes in any case, but hooks run only for an awoken component on an active object in
// a live scene. shown_ keeps OnEnable and OnDisable in pairs.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_ || !awoken_ || !object_->GetScene().Live() || !object_->ActiveInHierarchy()) return;
  if (enabled && !shown_) {
    // Set before the hook, so that an OnEnable that disables its own component still gets its
    // OnDisable.
    shown_ = true;
    OnEnable();
  } else if (!enabled && shown_) {
    shown_ = false;
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && object_ && object_->ActiveInHierarchy(); }

TaskHandle Component::StartTask(Task task) {
  return GetScene().GetEngine().StartTask(*this, std::move(task));
}

void Component::StopAllTasks() { GetScene().GetEngine().StopTasks(*this); }

std::size_t Component::RunningTaskCount() const { return GetScene().GetEngine().TaskCount(*this); }

// --- Object ---

Object::Object(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

Object::~Object() = default;

bool Object::ActiveInHierarchy() const {
  if (template_) return false;
  for (const Object* o = this; o != nullptr; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  const bool now = ActiveInHierarchy();
  // Under an inactive parent both values are false, so only the object's own flag changes.
  if (was == now || !scene_->Live()) return;
  if (now) {
    scene_->GetEngine().ActivateSubtree(*this);
  } else {
    scene_->GetEngine().DeactivateSubtree(*this);
  }
}

Mat4 Object::LocalToWorld() const {
  const Mat4 local = Compose(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->LocalToWorld() * local : local;
}

Vec3 Object::Position() const {
  if (!parent_) return localPosition_;
  // The object's own rotation and scale do not move its origin, so the parent's matrix is enough.
  return Vec3(parent_->LocalToWorld() * Vec4(localPosition_, 1.0f));
}

Quat Object::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

void Object::SetPosition(const Vec3& p) {
  // Needs an invertible parent matrix, so no ancestor may have a scale of zero on an axis.
  localPosition_ = parent_ ? Vec3(glm::inverse(parent_->LocalToWorld()) * Vec4(p, 1.0f)) : p;
}

void Object::SetRotation(const Quat& q) {
  localRotation_ = parent_ ? glm::inverse(parent_->Rotation()) * q : q;
}

Object* Object::FindChild(const std::string& name) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child.get();
  }
  return nullptr;
}

void Object::SetParent(Object* parent) {
  if (parent == parent_) return;
  // Walks from the new parent up to its root. Meeting this object on the way would mean a loop in
  // which the object owns itself, cut off from the scene.
  for (const Object* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) {
      Log("Object '" + name_ + "' cannot become a child of its own subtree");
      return;
    }
  }
  const bool was = ActiveInHierarchy();
  std::unique_ptr<Object> self;
  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (it->get() == this) {
      // Ownership is taken out before the entry is erased, or erasing would delete this object. It
      // is then added as the last sibling in its new list.
      self = std::move(*it);
      from.erase(it);
      break;
    }
  }
  if (!self) return;  // a template root: not in any list
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  const bool now = ActiveInHierarchy();
  if (was != now && scene_->Live()) {
    if (now) {
      scene_->GetEngine().ActivateSubtree(*this);
    } else {
      scene_->GetEngine().DeactivateSubtree(*this);
    }
  }
}

void Object::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // The owner must be set before the engine sees the component, since GetObject and GetScene go
  // through it. The reference stays valid after the move, as only the pointer changes hands.
  c.object_ = this;
  components_.push_back(std::move(component));
  Engine& engine = scene_->GetEngine();
  engine.RegisterComponent(c);
  if (scene_->Live() && ActiveInHierarchy()) engine.Awaken(*this);
}

void Object::Destroy() {
  // A repeated call does nothing, so the object is scheduled once.
  if (destroyPending_) return;
  destroyPending_ = true;
  scene_->GetEngine().ScheduleDestroy(*this);
}

// Copies depth first, noting each original and its copy in the map and each new component in
// `created`. No hook runs here, and the root returned has no parent yet. template_ is not copied,
// so a copy of a template starts as an ordinary object.
std::unique_ptr<Object> Object::CloneTree(const Object& source, Scene& scene, CloneMap& map,
                                          std::vector<Component*>& created) {
  auto copy = std::make_unique<Object>(scene, source.name_);
  copy->activeSelf_ = source.activeSelf_;
  copy->localPosition_ = source.localPosition_;
  copy->localRotation_ = source.localRotation_;
  copy->localScale_ = source.localScale_;
  map.Add(&source, copy.get());
  for (const auto& component : source.components_) {
    // A copy made by ComponentOf takes over enabled_ but not awoken_, shown_ or started_, so it
    // goes through its hooks from the beginning.
    std::unique_ptr<Component> c = component->CloneComponent();
    if (!c) {
      Log("Component on '" + source.name_ + "' cannot be copied; the copy goes without it");
      continue;
    }
    map.Add(component.get(), c.get());
    c->object_ = copy.get();
    created.push_back(c.get());
    copy->components_.push_back(std::move(c));
  }
  for (const auto& child : source.children_) {
    auto childCopy = CloneTree(*child, scene, map, created);
    childCopy->parent_ = copy.get();
    copy->children_.push_back(std::move(childCopy));
  }
  return copy;
}

Object& Object::Instantiate(const Object& source, Scene& scene, Object* parent) {
  CloneMap map;
  std::vector<Component*> created;
  Object& result = scene.Adopt(CloneTree(source, scene, map, created), parent);
  if (result.template_) {
    // Part of a template: mark the whole copy so that it is never hooked.
    std::vector<Object*> stack{&result};
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      o->template_ = true;
      for (auto& child : o->children_) stack.push_back(child.get());
    }
  }
  Engine& engine = scene.GetEngine();
  // Waits until the whole tree is copied, because a component may refer to a child cloned after
  // it. Hooks come only after this loop, so that they find remapped references.
  for (Component* c : created) {
    c->RemapReferences(map);
    engine.RegisterComponent(*c);
  }
  if (scene.Live() && result.ActiveInHierarchy()) engine.Awaken(result);
  return result;
}

// Appends to `out` without clearing it, an object's own components before those of its children.
void Object::CollectComponents(std::vector<Component*>& out) const {
  for (const auto& c : components_) out.push_back(c.get());
  for (const auto& child : children_) child->CollectComponents(out);
}

void Object::SetSceneRecursive(Scene& scene) {
  scene_ = &scene;
  for (auto& child : children_) child->SetSceneRecursive(scene);
}

}  // namespace engine
