// Scene objects, components, behaviours and transforms, with the lifecycle the game
// is written for: creation steps (Awake) of everything made together run before any
// first-activation step (Start); Start runs before a behaviour's first FixedUpdate or
// Update; OnEnable/OnDisable follow activation; Destroy takes effect at the end of the
// frame. Per-frame hooks are opt-in: a behaviour that does not override Update is
// never called for it again after the first frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hl {

class GameObject;
class Transform;
class Scene;
class Collider;
class Tween;
class Sequence;

class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

  // A service's tag for its own kinds of component (the interface's parts), so that a
  // walk over many objects' components tells them apart without a cast; 0 for the rest.
  uint8_t serviceKind() const { return serviceKind_; }

 protected:
  Component() = default;
  uint8_t serviceKind_ = 0;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  bool pendingDestroy_ = false;
};

// Game classes derive from Behaviour and override the hooks they need.
class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Named timers (see timers.h). They keep running while the behaviour is disabled or
  // its object inactive, and end when cancelled or when the behaviour is destroyed.
  void Invoke(std::string_view name, float delay, std::function<void()> call);
  void InvokeRepeating(std::string_view name, float delay, float rate, std::function<void()> call);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // Tweens owned by this behaviour: for every tween or sequence whose callbacks call it.
  // Once it is destroyed they die quietly, neither completed nor calling OnKill, as its
  // timers end; tween::Kill(this) and the other by-target calls find them. A transform
  // tween keeps its transform as its target besides: Kill of either ends it.
  //   NewSequence().Append(tween::Move(t, door, 0.5f)).AppendCall([this] { Open(); });
  //   Own(tween::Scale(t, 0, 0.2f)).OnComplete([this] { Hide(); });
  Sequence NewSequence();
  Tween Own(Tween tween);

 protected:
  Behaviour() = default;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The base versions mark the hook unused, so the scene stops calling it.
  virtual void Update() { hooks_ &= ~kUpdateHook; }
  virtual void LateUpdate() { hooks_ &= ~kLateUpdateHook; }
  virtual void FixedUpdate() { hooks_ &= ~kFixedUpdateHook; }

 public:
  // Called by the engine's services (physics, visibility, animation); game code overrides.
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  virtual void OnAnimatorIK(int layer) {}

 private:
  friend class Scene;
  friend class GameObject;
  friend class Timers;
  friend class CreationBatch;
  static constexpr uint8_t kUpdateHook = 1, kLateUpdateHook = 2, kFixedUpdateHook = 4;

  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool running_ = false;  // OnEnable has run and OnDisable has not
  uint8_t hooks_ = kUpdateHook | kLateUpdateHook | kFixedUpdateHook;
  int32_t runIndex_ = -1;   // place in the scene's running list
  int32_t timerHead_ = -1;  // first of this behaviour's timers (timers.cpp)
};

class Transform : public Component {
 public:
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  // Product of the scales up the hierarchy (exact without rotated non-uniform parents).
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  void SetForward(Vec3 f) { SetRotation(Quat::LookRotation(f)); }

  // Computed when first asked for after this transform or one above it changed.
  const Mat4& localToWorldMatrix() const { return dirty_ ? UpdateWorld() : world_; }
  // Changes every time the world matrix is computed anew, so a cache of anything derived
  // from it (a renderer's world bounds) is current while the version it kept still holds.
  // Read it after localToWorldMatrix().
  uint32_t worldVersion() const { return version_; }
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }

  void Translate(Vec3 delta, bool worldSpace = false);
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());
  void LookAt(const Transform* target, Vec3 up = Vec3::Up()) { LookAt(target->position(), up); }

  Transform* parent() const { return parent_; }
  Transform* root() const;
  // Keeps the world placement when `worldPositionStays`, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Room for `n` children, so that parenting that many later allocates nothing.
  void ReserveChildren(size_t n) { children_.reserve(n); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // Direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  const Mat4& UpdateWorld() const;

  // A dirty transform's descendants are all dirty too; the world rotation is made only
  // when asked for, and never while the matrix is dirty, so it is dirty whenever that is.
  // The local matrix is kept too (without its bottom row), made anew only when a local
  // value changes: most of a moving model's parts keep theirs.
  // Laid out in four cache lines by use, as every part of a moving model is marked and
  // its matrix made and read each frame: the flags and the children with the object's
  // header (all that marking reads), the local values, the world matrix alone, then the
  // local matrix and the parent (what making the world matrix reads besides).
  mutable bool localDirty_ = true;
  mutable bool dirty_ = true;
  mutable bool rotationDirty_ = true;
  mutable uint32_t version_ = 0;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  mutable Quat worldRotation_;
  alignas(64) mutable Mat4 world_;
  mutable float local_[4][3];
  Transform* parent_ = nullptr;
};

class GameObject : public Object {
 public:
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool isDestroyed() const { return pendingDestroy_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  GameObject(Scene& scene, std::string objectName);
  void Attach(std::unique_ptr<Component> c);
  void RefreshActive(bool parentActive);

  // What every renderer's visibility reads each frame, together.
  Transform* transform_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingDestroy_ = false;
  int32_t sceneIndex_ = -1;
  Scene* scene_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Names of the physics and drawing layers, 0..31. The engine names only "Default" (0) and
// "Ignore" (1); the game declares its own at start-up, and levels may declare more.
class LayerNames {
 public:
  LayerNames();
  // -1 for an unknown name.
  int NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;
  // Returns the layer of `name`, declaring it in the first free slot when new; -1 if full.
  int Declare(std::string_view name);

 private:
  std::string names_[32];
};

// While a CreationBatch is alive, new components wait; when the outermost batch ends,
// every waiting component gets Awake (and OnEnable) in creation order, and only then
// may any of them Start. Template instantiation and cloning run inside one.
class CreationBatch {
 public:
  explicit CreationBatch(Scene& scene);
  ~CreationBatch();
  CreationBatch(const CreationBatch&) = delete;
  CreationBatch& operator=(const CreationBatch&) = delete;

 private:
  Scene& scene_;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Queued: takes effect at the end of the frame (OnDisable, then OnDestroy, then freed).
  // Destroying a GameObject takes its children and components with it.
  void Destroy(Object* object);
  void Destroy(GameObject* object) { Destroy(static_cast<Object*>(object)); }

  // First object with a component of type T, in creation order.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* g : objects_) {
      if (!g || g->pendingDestroy_ || (!includeInactive && !g->activeInHierarchy_)) continue;
      if (T* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (GameObject* g : objects_) {
      if (!g || g->pendingDestroy_ || (!includeInactive && !g->activeInHierarchy_)) continue;
      g->GetComponents(out);
    }
  }
  GameObject* Find(std::string_view name) const;  // active objects only
  void FindWithTag(std::string_view tag, std::vector<GameObject*>& out) const;

  LayerNames layers;

  // Runs with each behaviour right after its Awake, before its OnEnable: a service can
  // treat everything created after it started, however and whenever it was made.
  Event<Behaviour*> onAwake;

  // Frame phases, called by Engine::Frame in order.
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void ProcessDestroys();

  // Every live behaviour that is enabled in an active object, in the order they
  // became so. Services (physics, animation) iterate this; entries may be null.
  const std::vector<Behaviour*>& running() const { return running_; }
  size_t objectCount() const;

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;
  friend class CreationBatch;

  template <class Call>
  void RunHook(uint8_t flag, Call call);
  void Awaken(Component* c);
  void Enable(Behaviour* b);
  void Disable(Behaviour* b);
  void Unlink(GameObject* g);
  void DestroyTree(GameObject* g);
  void FreeObject(GameObject* g);
  void FreeComponent(Component* c);
  void Compact();

  std::vector<GameObject*> objects_;  // all objects, creation order, owned (null = freed)
  std::vector<Behaviour*> running_;   // enabled behaviours in active objects
  // Beside each running behaviour, the hooks the walks call: its hook flags once started, 0
  // before and for a null. The walks read these, not the behaviours, most of which (the
  // renderers) have no hook at all.
  std::vector<uint8_t> runHooks_;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<Component*> waiting_;  // made inside a creation batch, not yet awoken
  std::vector<Object*> destroyQueue_;
  int batchDepth_ = 0;
  int iterating_ = 0;
  bool needsCompact_ = false;
};

// ---- inline and template definitions ----

// Inline: the visibility pass and every per-frame service ask these of each component.
inline Transform* Component::transform() const { return gameObject_->transform(); }
inline bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  gameObject_->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    GameObject* g = t->gameObject();
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (T* c = g->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* c = GetComponent<T>()) return c;
  for (Transform* child : transform_->children_)
    if (T* c = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents(out);
  for (Transform* child : transform_->children_)
    child->gameObject()->GetComponentsInChildren(out, includeInactive);
}

}  // namespace hl
