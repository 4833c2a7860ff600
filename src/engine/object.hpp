// Scene objects and components.
//
// A scene owns its root objects; an object owns its children and its
// components. Objects have a name, an active flag, a transform local to their
// parent, and ordered children. Components are the behaviour: the engine calls
// their hooks (created, shown, before the first frame, every frame, hidden,
// destroyed) and runs their frame tasks. References to objects or components
// that may be destroyed are Refs (ref.hpp).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {

class Engine;
class Object;
class Scene;
class Task;
class TaskHandle;

// Maps the originals of a deep copy to their copies, so that components can
// point their references at the copies (a template's component that refers to
// a child of the template refers to the copy's child after instantiation).
class CloneMap {
 public:
  void Add(const void* original, void* copy) { map_[original] = copy; }
  template <class T>
  void Remap(Ref<T>& ref) const {
    if (auto it = map_.find(ref.Get()); it != map_.end()) ref = static_cast<T*>(it->second);
  }
  template <class T>
  void Remap(T*& pointer) const {
    if (auto it = map_.find(pointer); it != map_.end()) pointer = static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const void*, void*> map_;
};

class Component : public Tracked {
 public:
  Component() = default;
  Component(const Component& other) : Tracked(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Object& GetObject() const { return *object_; }
  Scene& GetScene() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Starts a frame task on this component. Its first step runs inside this
  // call; later steps run in the frame-task phase of later frames.
  TaskHandle StartTask(Task task);
  // Stops every frame task running on this component.
  void StopAllTasks();
  std::size_t RunningTaskCount() const;

  // Deep copy with every authored value (used by Object::Instantiate).
  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  // Points references at the copies of a deep copy; override when the
  // component refers to objects or components of its own object's subtree.
  virtual void RemapReferences(const CloneMap&) {}

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool shown_ = false;    // OnEnable ran and OnDisable has not yet
  bool started_ = false;  // Start ran
  bool destroyed_ = false;
};

// Gives a component class its deep copy. Use as
//   class Rotor : public ComponentOf<Rotor, SpecialField> { ... };
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  std::unique_ptr<Component> CloneComponent() const override {
    if constexpr (std::is_copy_constructible_v<Derived>) {
      return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    } else {
      return nullptr;  // components that hold subscriptions are not copied
    }
  }
};

class Object : public Tracked {
 public:
  Object(Scene& scene, std::string name);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Scene& GetScene() const { return *scene_; }

  // Active flags: the object's own, and in the hierarchy (it and every
  // ancestor active).
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // Transform, local to the parent.
  const Vec3& LocalPosition() const { return localPosition_; }
  const Quat& LocalRotation() const { return localRotation_; }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
  void SetLocalRotation(const Quat& q) { localRotation_ = q; }
  void SetLocalScale(const Vec3& s) { localScale_ = s; }
  // Transform in scene space.
  Mat4 LocalToWorld() const;
  Vec3 Position() const;
  Quat Rotation() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);

  // Hierarchy.
  Object* Parent() const { return parent_; }
  std::size_t ChildCount() const { return children_.size(); }
  Object& Child(std::size_t index) const { return *children_.at(index); }
  Object* FindChild(const std::string& name) const;
  // Moves this object under `parent` (nullptr: to the scene's roots), keeping
  // its local transform.
  void SetParent(Object* parent);

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    return found;
  }
  // This object's component of kind T, else the first in its subtree
  // (depth first, in child order).
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Destroys this object and its subtree at the end of the current frame.
  void Destroy();
  bool DestroyPending() const { return destroyPending_; }

  // Deep copy of `source` (a template or any object) as a child of `parent`
  // (nullptr: a root of `scene`), with every component's authored values.
  static Object& Instantiate(const Object& source, Scene& scene, Object* parent);
  static Object& Instantiate(const Object& source, Object& parent) {
    return Instantiate(source, parent.GetScene(), &parent);
  }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;

  void Attach(std::unique_ptr<Component> component);
  static std::unique_ptr<Object> CloneTree(const Object& source, Scene& scene, CloneMap& map,
                                           std::vector<Component*>& created);
  void CollectComponents(std::vector<Component*>& out) const;
  void SetSceneRecursive(Scene& scene);

  Scene* scene_;
  std::string name_;
  bool activeSelf_ = true;
  bool template_ = false;  // a template or part of one: never hooked or drawn
  bool destroyPending_ = false;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kIdentity;
  Vec3 localScale_{1.0f};
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
