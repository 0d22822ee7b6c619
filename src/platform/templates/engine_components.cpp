// The engine's own components that level files may name. Each engine header's component
// gains its Reflect as its authored fields settle, and its line here; the game registers
// its components the same way in its own function.
#include "platform/reflect.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace hl {

void RegisterEngineComponents(ComponentRegistry& registry) {
  // Transform is not registered: every object has one, set by "position", "rotation" and
  // "scale". Drawing, sound and physics components join as they declare their fields.
  registry.Add<Camera>("Camera");
  registry.Add<MeshRenderer>("MeshRenderer");
  registry.Add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  registry.Add<MeshFilter>("MeshFilter");
  registry.Add<SpriteRenderer>("SpriteRenderer");
  registry.Add<Light>("Light");
  registry.Add<ParticleSystem>("ParticleSystem");
  registry.Add<TextLabel>("TextLabel");
  registry.Add<Canvas>("Canvas");
  registry.Add<RectTransform>("RectTransform");
  registry.Add<CanvasGroup>("CanvasGroup");
  registry.Add<Image>("Image");
  registry.Add<Label>("Label");
  registry.Add<Button>("Button");
  registry.Add<Slider>("Slider");
  registry.Add<AudioSource>("AudioSource");
  registry.Add<HumanoidBody>("HumanoidBody");
  registry.Add<Animator>("Animator");
  registry.Add<Rigidbody>("Rigidbody");
  registry.Add<SphereCollider>("SphereCollider");
  registry.Add<BoxCollider>("BoxCollider");
}

}  // namespace hl
