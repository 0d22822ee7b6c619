/*
 * Builds, runs and frees a tree of game objects whose components get their hooks from the scene.
 * Activity flows down the tree through RefreshActive, which awakens, enables or disables
 * behaviours as it changes. Enabled ones stand in running_, with their hook flags at the same
 * index in runHooks_, and a behaviour gets no updates until RunPendingStarts has reached it.
 * Destroy only marks and queues; ProcessDestroys later calls the last hooks and frees. Removal
 * leaves null holes that Compact closes when no walk is under way. World matrices are marked dirty
 * on a change and rebuilt when read.
 */
#include "platform/scene.h"

#include <algorithm>
#include <cstring>

#include "platform/engine.h"
#include "platform/tween/tween.h"

namespace hl {

// ---- Component ----

const std::string& Component::name() const { return gameObject_->name; }

// ---- Behaviour ----

Behaviour::~Behaviour() {
  // Timers left behind would call into a freed behaviour. The engine pointer is tested because a
  // behaviour can outlive the engine or be used without one.
  if (timerHead_ >= 0 && detail::currentEngine) detail::currentEngine->timers.CancelAll(this);
}

// On an inactive object only the wish is stored, and RefreshActive acts on it when the object
// becomes active. The flag changes before the hooks run, so they read the new value.
void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Not yet awoken: Awake will enable it if it should be.
  if (!awoken_ || !gameObject()->activeInHierarchy()) return;
  Scene& s = gameObject()->scene();
  if (on)
    s.Enable(this);
  else
    s.Disable(this);
}

void Behaviour::Invoke(std::string_view name, float delay, std::function<void()> call) {
  // The -1 in the place of the rate marks a single call; InvokeRepeating uses the same timers with
  // a real rate.
  CurrentEngine().timers.Invoke(this, name, delay, -1.0f, std::move(call));
}
void Behaviour::InvokeRepeating(std::string_view name, float delay, float rate,
                                std::function<void()> call) {
  CurrentEngine().timers.Invoke(this, name, delay, rate, std::move(call));
}
void Behaviour::CancelInvoke(std::string_view name) { CurrentEngine().timers.Cancel(this, name); }
void Behaviour::CancelInvoke() { CurrentEngine().timers.CancelAll(this); }
bool Behaviour::IsInvoking(std::string_view name) const {
  return CurrentEngine().timers.IsInvoking(this, name);
}
// Reads the behaviour's own list head, so unlike the named form it needs no engine.
bool Behaviour::IsInvoking() const { return timerHead_ >= 0; }

Sequence Behaviour::NewSequence() {
  Sequence s = tween::NewSequence();
  detail::SetOwner(s, this);
  return s;
}
Tween Behaviour::Own(Tween tween) { return detail::SetOwner(tween, this); }

// ---- Transform ----

namespace {

// The product of two affine matrices (bottom row 0 0 0 1; `b` without it), as Mat4's
// operator* gives it to
// the last bit: the terms this leaves out are exact zeros, which never change a sum that
// starts from +0 (every sum here does). Column by column, four rows at a time.
void AffineProduct(const Mat4& a, const float b[4][3], Mat4& r) {
  using Column = float __attribute__((vector_size(16)));
  Column a0, a1, a2, a3;
  std::memcpy(&a0, a.m[0], sizeof a0);
  std::memcpy(&a1, a.m[1], sizeof a1);
  std::memcpy(&a2, a.m[2], sizeof a2);
  std::memcpy(&a3, a.m[3], sizeof a3);
  const Column zero = {0, 0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    // Column c of the result is a's columns weighted by b's column c. The missing fourth entry of
    // b is 1 in the last column, hence the added a3. With a moving by 5 along x and b by 2, the
    // last column is a0 * 2 + a3, which gives x = 7.
    Column sum = zero + a0 * b[c][0] + a1 * b[c][1] + a2 * b[c][2];
    if (c == 3) sum += a3;
    std::memcpy(r.m[c], &sum, sizeof sum);
  }
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0;
  r.m[3][3] = 1;
}

// Compares bits: 0 and -0 differ, while a NaN equals the same NaN. T must have no padding, whose
// bytes could differ between equal values.
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// The early stop relies on UpdateWorld cleaning the parent before the child, so that no clean
// transform lies below a dirty one.
void Transform::MarkDirty() {
  // A dirty transform's descendants are always dirty too, so we can stop early.
  if (dirty_) return;
  dirty_ = true;
  // Kept apart from dirty_ because a matrix is often read without the rotation, which then stays
  // to be computed.
  rotationDirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

// Setting the value a transform already has (to the bit) changes nothing, so nothing
// below it is marked: animations set many values every frame that stay as they are.
void Transform::SetLocalPosition(Vec3 p) {
  if (Same(p, localPosition_)) return;
  localPosition_ = p;
  localDirty_ = true;
  // Cleared so that MarkDirty does not return at once but walks on to the children.
  dirty_ = false;
  MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
  // Normalised before the comparison, because the stored rotation was normalised too; a scaled
  // copy would otherwise look like a change.
  q = q.Normalized();
  if (Same(q, localRotation_)) return;
  localRotation_ = q;
  localDirty_ = true;
  dirty_ = false;
  MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
  if (Same(s, localScale_)) return;
  localScale_ = s;
  localDirty_ = true;
  dirty_ = false;
  MarkDirty();
}

// Only while dirty (localToWorldMatrix asks): the parent's matrix first, then ours.
const Mat4& Transform::UpdateWorld() const {
  // When only an ancestor moved, the local matrix is still good and just the product is made
  // again.
  if (localDirty_) {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r) local_[c][r] = local.m[c][r];
    localDirty_ = false;
  }
  if (parent_) {
    // Asking the parent climbs the chain and rebuilds whichever ancestors are dirty on the way.
    AffineProduct(parent_->localToWorldMatrix(), local_, world_);
  } else {
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 3; ++r) world_.m[c][r] = local_[c][r];
      world_.m[c][3] = c == 3 ? 1.0f : 0.0f;
    }
  }
  // Counts rebuilds, not settings: three moves followed by one read raise it by one. RenderWorld
  // compares it to find what moved.
  ++version_;
  dirty_ = false;
  return world_;
}

Vec3 Transform::position() const {
  const Mat4& m = localToWorldMatrix();
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

Quat Transform::rotation() const {
  // The matrix first: the rotation is clean only while the matrix is.
  localToWorldMatrix();
  // Were this cleared while dirty_ stayed set, a later change above would stop at MarkDirty's
  // early return and leave an old rotation here.
  if (rotationDirty_) {
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    rotationDirty_ = false;
  }
  return worldRotation_;
}

// Multiplies the scales axis by axis and ignores the rotations between them. Under a parent scaled
// (2, 1, 1), a child turned 90 degrees about z still reports (2, 1, 1), though its own y axis is
// the one stretched.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vec3::Scale(s, p->localScale_);
  return s;
}

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
  // The inverse is worked out anew on each call; nothing is cached.
  return localToWorldMatrix().Inverse().MultiplyPoint(p);
}

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
  // The world rotation is the parent's times the local one, so the parent's inverse on the left
  // leaves the local one.
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vec3 e, bool worldSpace) {
  Quat r = Quat::Euler(e);
  // Multiplying on the left turns about the world's axes, on the right about the transform's own.
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(Vec3 worldPoint, Vec3 upDir) {
  Vec3 d = worldPoint - position();
  // The limit is on the squared length, so a target nearer than 1e-6 gives no usable direction and
  // the rotation stays.
  if (d.SqrLength() > 1e-12f) SetRotation(Quat::LookRotation(d, upDir));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// A transform counts as its own child, which lets SetParent's assertion refuse an object as its
// own parent too.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  assert((!newParent || !newParent->IsChildOf(this)) &&
         "SetParent would make a cycle; parent it to something outside its own subtree");
  // World values are read while the old parent is still linked; afterwards they would come out
  // relative to the new one.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_) {
      // The fields are written directly rather than through the setters, so one MarkDirty at the
      // end serves all three.
      localPosition_ = parent_->InverseTransformPoint(worldPos);
      localRotation_ = (parent_->rotation().Inverse() * worldRot).Normalized();
      Vec3 ps = parent_->lossyScale();
      // A world scale of 6 under a parent scale of 2 becomes 3. A parent axis of 0 can give no
      // such factor, and 0 is stored in place of a division by zero.
      localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Needed even when the local values stay as they were, since the world matrix now hangs from
  // another parent.
  localDirty_ = true;
  dirty_ = false;
  MarkDirty();
  // Comes last because it may run hooks, which must find the links and values finished. A
  // transform without a parent counts as under an active one.
  gameObject()->RefreshActive(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts after the removal: moving A to 2 in A, B, C leaves B, C, and inserting at 2
// gives B, C, A. Values out of range go to the nearest end.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// Follows names from child to child, inactive ones included; an empty path gives this transform.
// The first child with a matching name is taken without going back, so of two children "a" where
// only the second has "b", "a/b" finds nothing.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    t = next;
    // For "a/b" the first round looks for "a" and leaves "b"; the second finds no slash, and the
    // empty rest ends the loop.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

// ---- GameObject ----

GameObject::GameObject(Scene& s, std::string objectName) : name(std::move(objectName)), scene_(&s) {
  // The Transform goes in first, so the destructor, which pops from the back, frees it after the
  // other components.
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Later components may refer to earlier ones in their destructors; free in reverse.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  if (!dynamic_cast<Behaviour*>(raw)) return;
  // Within a batch the waking is put off until the batch closes, so all its parts exist before the
  // first Awake. Outside one, a behaviour on an inactive object wakes when RefreshActive first
  // finds it active.
  if (scene_->batchDepth_ > 0)
    scene_->waiting_.push_back(raw);
  else if (activeInHierarchy_)
    scene_->Awaken(raw);
}

// Sets the object's own wish only. Under an inactive parent the object stays inactive and no hook
// runs until the parent changes.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_->parent();
  RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // An unchanged state here means an unchanged state below, so the walk stops.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Components of this object first, then the children, in order.
  for (size_t i = 0; i < components_.size(); ++i) {
    // Reached by index because a hook may attach components and so move the list's storage. One
    // added that way may already be running, and Enable then returns at once.
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b) continue;
    if (now) {
      if (!b->awoken_) {
        // One that waits in an open batch is left for the batch to awaken.
        if (scene_->batchDepth_ == 0 || std::find(scene_->waiting_.begin(), scene_->waiting_.end(),
                                                  b) == scene_->waiting_.end())
          scene_->Awaken(b);
      } else if (b->enabled_) {
        scene_->Enable(b);
      }
    } else {
      scene_->Disable(b);
    }
    if (activeInHierarchy_ != now) return;  // a hook flipped us again; it finished the job
  }
  // A hook may reparent children while we walk them: walk a copy, kept on the stack when
  // it is small, so that showing a pooled item allocates nothing.
  constexpr size_t kFew = 16;
  const std::vector<Transform*>& list = transform_->children_;
  size_t n = list.size();
  Transform* few[kFew];
  std::vector<Transform*> many;
  Transform* const* kids = few;
  if (n <= kFew) {
    std::copy(list.begin(), list.end(), few);
  } else {
    many = list;
    kids = many.data();
  }
  // The state is read again for each child, so if a child's hook flips this object, the remaining
  // ones get the newer state.
  for (size_t i = 0; i < n; ++i) kids[i]->gameObject()->RefreshActive(activeInHierarchy_);
}

// ---- LayerNames ----

LayerNames::LayerNames() {
  names_[0] = "Default";
  names_[1] = "Ignore";
}

int LayerNames::NameToLayer(std::string_view name) const {
  // Free slots have an empty name and are passed over.
  for (int i = 0; i < 32; ++i)
    if (!names_[i].empty() && names_[i] == name) return i;
  return -1;
}

const std::string& LayerNames::LayerToName(int layer) const {
  // The result is a reference, so the answer for a layer out of range needs a string that outlives
  // the call.
  static const std::string none;
  return layer >= 0 && layer < 32 ? names_[layer] : none;
}

// Declaring a name again returns its first number. New names take the lowest free slot, 2 for the
// first after the constructor's two, and once all 32 are taken the answer is -1.
int LayerNames::Declare(std::string_view name) {
  if (int l = NameToLayer(name); l >= 0) return l;
  for (int i = 0; i < 32; ++i)
    if (names_[i].empty()) {
      names_[i] = std::string(name);
      return i;
    }
  return -1;
}

// ---- CreationBatch ----

CreationBatch::CreationBatch(Scene& scene) : scene_(scene) { ++scene_.batchDepth_; }

CreationBatch::~CreationBatch() {
  // Batches can nest, and only the outermost one awakens what gathered.
  if (--scene_.batchDepth_ > 0) return;
  std::vector<Component*> waiting;
  // Swapped out first, since an Awake may open a batch of its own and fill waiting_ again.
  waiting.swap(scene_.waiting_);
  for (Component* c : waiting) {
    auto* b = static_cast<Behaviour*>(c);
    // Checked again now: an earlier Awake may have woken this one already or made its object
    // inactive.
    if (!b->awoken_ && b->gameObject()->activeInHierarchy()) scene_.Awaken(c);
  }
}

// ---- Scene ----

Scene::Scene() = default;

Scene::~Scene() {
  // Engine teardown: free everything without calling game hooks.
  batchDepth_ = 1;
  for (GameObject* g : objects_) {
    if (!g) continue;
    // Links are cut throughout the scene before the first delete, so no destructor can follow one
    // to a freed object.
    g->transform_->parent_ = nullptr;
    g->transform_->children_.clear();
  }
  for (GameObject* g : objects_) delete g;
  objects_.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto* g = new GameObject(*this, std::move(name));
  g->sceneIndex_ = static_cast<int32_t>(objects_.size());
  objects_.push_back(g);
  if (parent) {
    // Linked directly and not through SetParent: a new object has no behaviours to notify and no
    // world position to keep.
    g->transform_->parent_ = parent;
    parent->children_.push_back(g->transform_);
    g->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
  } else {
    g->activeInHierarchy_ = true;
  }
  return g;
}

void Scene::Awaken(Component* c) {
  auto* b = static_cast<Behaviour*>(c);
  // Set before the call, so that activity changes made inside Awake do not awaken it a second
  // time.
  b->awoken_ = true;
  b->Awake();
  onAwake.Invoke(b);
  // Awake and its listeners may disable, deactivate or destroy the behaviour, so all three are
  // checked afterwards.
  if (b->enabled_ && b->gameObject()->activeInHierarchy() && !b->pendingDestroy_) Enable(b);
}

void Scene::Enable(Behaviour* b) {
  if (b->running_) return;
  b->running_ = true;
  b->runIndex_ = static_cast<int32_t>(running_.size());
  running_.push_back(b);
  // Flags stay 0 until Start has its turn, which keeps updates from coming before it.
  runHooks_.push_back(b->started_ ? b->hooks_ : 0);
  // The second flag keeps a behaviour switched off and on before its Start from being queued
  // twice.
  if (!b->started_ && !b->startQueued_) {
    b->startQueued_ = true;
    pendingStart_.emplace_back(b);
  }
  // Called last, so an OnEnable that disables the behaviour again finds its slot and index in
  // order.
  b->OnEnable();
}

void Scene::Disable(Behaviour* b) {
  if (!b->running_) return;
  b->running_ = false;
  // Leaves a hole instead of erasing, because RunHook may be walking these lists by index.
  running_[static_cast<size_t>(b->runIndex_)] = nullptr;
  runHooks_[static_cast<size_t>(b->runIndex_)] = 0;
  b->runIndex_ = -1;
  needsCompact_ = true;
  b->OnDisable();
}

void Scene::RunPendingStarts() {
  // Starts queued by these Starts wait for the next call (the same frame's Update phase).
  size_t n = pendingStart_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = pendingStart_[i].get();
    if (!b) continue;
    b->startQueued_ = false;
    // One that is disabled by now loses its place, but with startQueued_ cleared the next Enable
    // queues it again.
    if (b->started_ || !b->isActiveAndEnabled() || b->pendingDestroy_) continue;
    b->started_ = true;
    // The flags open before Start runs, so a Start that disables its behaviour has the last word:
    // Disable sets them back to 0.
    if (b->running_) runHooks_[static_cast<size_t>(b->runIndex_)] = b->hooks_;
    b->Start();
  }
  // Removes just the entries handled, so those added meanwhile move to the front.
  pendingStart_.erase(pendingStart_.begin(), pendingStart_.begin() + static_cast<long>(n));
}

// The running list is walked by index up to its length at the start: behaviours enabled
// during the walk wait for the next frame, disabled ones leave a null that is skipped.
// `call` is a lambda so each hook is a direct virtual call in a tight loop.
template <class Call>
void Scene::RunHook(uint8_t flag, Call call) {
  // A count rather than a flag, since a hook may start another walk. Slots must not move until the
  // outermost walk ends.
  ++iterating_;
  const size_t n = running_.size();
  for (size_t i = 0; i < n; ++i) {
    // Holes have flags of 0, so this one test skips them as well as behaviours without the hook,
    // and touches neither.
    if (!(runHooks_[i] & flag)) continue;
    Behaviour* b = running_[i];
    call(b);
    // A base hook clears its flag; a call may also have disabled the behaviour.
    if (running_[i] == b) runHooks_[i] = b->hooks_;
  }
  if (--iterating_ == 0 && needsCompact_) Compact();
}

void Scene::RunFixedUpdate() {
  RunHook(Behaviour::kFixedUpdateHook, [](Behaviour* b) { b->FixedUpdate(); });
}
void Scene::RunUpdate() {
  RunHook(Behaviour::kUpdateHook, [](Behaviour* b) { b->Update(); });
}
void Scene::RunLateUpdate() {
  RunHook(Behaviour::kLateUpdateHook, [](Behaviour* b) { b->LateUpdate(); });
}

// Closes the holes in both lists and keeps the order, which is also the calling order. The write
// place never passes the read place, so no entry is lost: A, null, C becomes A, C and C's index
// goes from 2 to 1.
void Scene::Compact() {
  needsCompact_ = false;
  size_t w = 0;
  for (size_t r = 0; r < running_.size(); ++r) {
    if (!running_[r]) continue;
    running_[r]->runIndex_ = static_cast<int32_t>(w);
    runHooks_[w] = runHooks_[r];
    running_[w++] = running_[r];
  }
  running_.resize(w);
  runHooks_.resize(w);
  w = 0;
  for (size_t r = 0; r < objects_.size(); ++r) {
    if (!objects_[r]) continue;
    objects_[r]->sceneIndex_ = static_cast<int32_t>(w);
    objects_[w++] = objects_[r];
  }
  objects_.resize(w);
}

size_t Scene::objectCount() const {
  return static_cast<size_t>(
      std::count_if(objects_.begin(), objects_.end(), [](GameObject* g) { return g != nullptr; }));
}

// Gives the oldest match that is active and not marked for destruction, at the cost of a walk over
// all objects.
GameObject* Scene::Find(std::string_view name) const {
  for (GameObject* g : objects_)
    if (g && !g->pendingDestroy_ && g->activeInHierarchy_ && g->name == name) return g;
  return nullptr;
}

// Appends to out without clearing it.
void Scene::FindWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  for (GameObject* g : objects_)
    if (g && !g->pendingDestroy_ && g->activeInHierarchy_ && g->tag == tag) out.push_back(g);
}

void Scene::Destroy(Object* object) {
  if (!object) return;
  if (auto* g = dynamic_cast<GameObject*>(object)) {
    if (g->pendingDestroy_) return;
    std::vector<GameObject*> stack{g};
    while (!stack.empty()) {
      GameObject* cur = stack.back();
      stack.pop_back();
      // Marking the whole subtree at once hides it from Find and holds back waiting Starts. A
      // later Destroy of anything marked returns early, so the queue gets no second entry that
      // would outlive the tree.
      cur->pendingDestroy_ = true;
      for (auto& c : cur->components_) c->pendingDestroy_ = true;
      for (Transform* t : cur->transform_->children_) stack.push_back(t->gameObject());
    }
    // The root alone is queued; DestroyTree gathers whatever hangs below it when its turn comes.
    destroyQueue_.push_back(g);
    return;
  }
  auto* c = dynamic_cast<Component*>(object);
  assert(c && "Destroy takes a GameObject or a Component");
  assert(!dynamic_cast<Transform*>(c) && "A Transform goes with its object; destroy the object");
  if (!c || c->pendingDestroy_ || dynamic_cast<Transform*>(c)) return;
  c->pendingDestroy_ = true;
  destroyQueue_.push_back(c);
}

void Scene::ProcessDestroys() {
  // OnDisable/OnDestroy may queue more destroys; keep going until the queue is empty.
  while (!destroyQueue_.empty()) {
    std::vector<Object*> batch;
    // The hooks push onto destroyQueue_, so the loop walks a batch of its own.
    batch.swap(destroyQueue_);
    for (Object* o : batch) {
      if (auto* g = dynamic_cast<GameObject*>(o))
        DestroyTree(g);
      else
        FreeComponent(static_cast<Component*>(o));
    }
  }
  if (needsCompact_ && iterating_ == 0) Compact();
}

void Scene::DestroyTree(GameObject* root) {
  // The list grows while it is walked by index, so parents come before their children.
  std::vector<GameObject*> tree{root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* t : tree[i]->transform_->children_) tree.push_back(t->gameObject());
  // Two passes: everything in the tree is disabled before the first OnDestroy, and nothing is
  // freed until the last, so hooks can still reach the rest of the tree.
  for (GameObject* g : tree)
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) Disable(b);
  for (GameObject* g : tree)
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) b->OnDestroy();
  // The surviving parent must drop its pointer before the object goes.
  Unlink(root);
  FreeObject(root);
}

void Scene::Unlink(GameObject* g) {
  Transform* t = g->transform_;
  if (t->parent_) {
    auto& sib = t->parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), t));
    t->parent_ = nullptr;
  }
}

void Scene::FreeObject(GameObject* g) {
  std::vector<Transform*> kids;
  // The children are taken out first, so freeing them does not change a list being walked. Each is
  // cut from its parent and freed before the parent is.
  kids.swap(g->transform_->children_);
  for (Transform* k : kids) {
    k->parent_ = nullptr;
    FreeObject(k->gameObject());
  }
  // A hole again, so the indices of the other objects hold until Compact.
  objects_[static_cast<size_t>(g->sceneIndex_)] = nullptr;
  needsCompact_ = true;
  delete g;
}

void Scene::FreeComponent(Component* c) {
  GameObject* g = c->gameObject_;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    // The same order as for a tree: OnDisable if it was running, then OnDestroy if it ever awoke,
    // and only then the memory.
    Disable(b);
    if (b->awoken_) b->OnDestroy();
  }
  auto& list = g->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  // Erasing frees the component and keeps the others in order, so the Transform stays first.
  if (it != list.end()) list.erase(it);
}

}  // namespace hl
