// Particle systems: emission cycles, bursts and rates, and a simple world-space
// integration (gravity, drag, spin). Each system draws from its own generator, so
// effects never shift the game's random sequence. Storage is reserved up to the
// system's limit: emitting and ageing allocate nothing.
#include <cmath>

#include "platform/engine.h"
#include "platform/render/render.h"

namespace hl {
namespace {

// Starts from the struct's defaults and overrides only what a preset needs, so changing a default
// also changes the presets that leave that field unset.
ParticleSettings PresetSettings(ParticlePreset preset) {
  ParticleSettings s;
  switch (preset) {
    case ParticlePreset::Custom:
      break;
    case ParticlePreset::Puff:  // a round cloud bursting out and slowing down
      s.burst = 14;
      s.maxParticles = 32;
      s.lifetime = {0.5f, 0.9f};
      s.speed = {1.5f, 3.2f};
      s.startSize = {0.6f, 1.0f};
      s.endSizeFactor = 1.8f;
      s.shapeRadius = 0.3f;
      s.direction = {0, 0.5f, 0};
      s.gravity = {0, 0.8f, 0};
      s.drag = 3.0f;
      s.spin = {-60, 60};
      s.startColor = {1, 1, 1, 0.95f};
      s.endColor = {0.92f, 0.92f, 0.92f, 0};
      break;
    case ParticlePreset::Feathers:  // tossed up, then drifting down turning
      s.maxParticles = 32;
      s.lifetime = {1.2f, 1.8f};
      s.speed = {1.5f, 2.5f};
      s.startSize = {0.45f, 0.6f};
      s.shapeRadius = 0.2f;
      s.direction = {0, 1.5f, 0};
      s.gravity = {0, -2.5f, 0};
      s.drag = 2.5f;
      s.spin = {-180, 180};
      s.startColor = {1, 1, 1, 1};
      s.endColor = {1, 1, 1, 0};
      s.sprite = "feather";
      break;
    case ParticlePreset::Dust:  // small tan clouds that swell and fade near the ground
      s.maxParticles = 64;
      s.lifetime = {0.4f, 0.7f};
      s.speed = {0.4f, 1.0f};
      s.startSize = {0.25f, 0.45f};
      s.endSizeFactor = 2.0f;
      s.shapeRadius = 0.15f;
      s.direction = {0, 0.8f, 0};
      s.drag = 2.0f;
      s.startColor = {0.86f, 0.78f, 0.62f, 0.8f};
      s.endColor = {0.86f, 0.78f, 0.62f, 0};
      break;
    case ParticlePreset::Hearts:  // a few hearts rising for a second
      s.burst = 3;
      s.rate = 3;
      s.maxParticles = 16;
      s.lifetime = {1.0f, 1.4f};
      s.speed = {0.6f, 1.1f};
      s.startSize = {0.6f, 0.8f};
      s.endSizeFactor = 1.1f;
      s.startRotation = {-15, 15};  // hearts stay upright
      s.shapeRadius = 0.4f;
      s.direction = {0, 2.0f, 0};
      s.gravity = {0, 0.5f, 0};
      s.drag = 0.5f;
      s.startColor = {1, 0.3f, 0.45f, 1};
      s.endColor = {1, 0.3f, 0.45f, 0};
      s.sprite = "heart";
      break;
  }
  return s;
}

// The largest axis by magnitude: a scale of (1, -3, 2) gives 3, so mirrored objects still get a
// positive size and speed.
float MaxAbs(Vec3 v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

}  // namespace

// Without an engine world_ stays null and nothing is registered, which the destructor checks
// before removing.
ParticleSystem::ParticleSystem() : world_(HasEngine() ? &CurrentEngine().render : nullptr) {
  if (world_) world_->Add(world_->particles_, this, index_);
  particles_.reserve(static_cast<size_t>(settings.maxParticles));
}

ParticleSystem::ParticleSystem(ParticlePreset preset) : ParticleSystem() { UsePreset(preset); }

ParticleSystem::~ParticleSystem() {
  if (world_) world_->Remove(world_->particles_, index_);
}

// Replaces all settings, including earlier edits. Setting both fields together keeps Awake from
// applying the same preset again over later changes.
void ParticleSystem::UsePreset(ParticlePreset preset) {
  preset_ = applied_ = preset;
  settings = PresetSettings(preset);
  particles_.reserve(static_cast<size_t>(settings.maxParticles));
}

void ParticleSystem::Awake() {
  // A level file sets only the preset's name; the settings follow it here.
  if (preset_ != applied_) UsePreset(preset_);
  // Must follow UsePreset, which overwrites looping. Play comes last so its burst uses the final
  // settings.
  if (authoredLooping_) settings.looping = true;
  if (playOnAwake) Play();
}

// Restarts the cycle and drops any fractional particle owed; particles already alive stay.
void ParticleSystem::Play() {
  playing_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  if (settings.burst > 0) Emit(settings.burst);
}

// Ends emission only: Simulate keeps moving and ageing what is alive.
void ParticleSystem::Stop() { playing_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }

// A xorshift step; a zero state would stay zero for ever. The 24 bits kept fit a float exactly, so
// the result can be 0 but never reaches 1.
float ParticleSystem::Random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(int count) {
  if (!gameObject()) return;
  Vec3 origin = transform()->position();
  float scale = MaxAbs(transform()->lossyScale());
  auto range = [&](Vec2 r) { return r.x + (r.y - r.x) * Random01(); };
  // Code may have raised the limit since the last reserve; growing once here spares push_back
  // repeated reallocations.
  if (particles_.capacity() < static_cast<size_t>(settings.maxParticles))
    particles_.reserve(static_cast<size_t>(settings.maxParticles));
  // Particles over the limit are dropped, not queued: with 30 alive and a limit of 32, a burst of
  // 14 adds 2.
  for (int i = 0; i < count && particleCount() < settings.maxParticles; ++i) {
    // A uniform direction on the sphere, from a uniform height and angle.
    float z = Random01() * 2 - 1, a = Random01() * 2 * kPi, r = std::sqrt(1 - z * z);
    Vec3 out{r * std::cos(a), z, r * std::sin(a)};
    // The length of direction sets how strongly it bends the spread: at 2 upwards even a particle
    // heading straight down turns up, at 0.5 some still sink.
    Vec3 dir = (out + settings.direction).Normalized();
    if (dir.SqrLength() == 0) dir = Vec3::Up();
    Particle p;
    // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a draw of
    // 0.125 lands at half the radius.
    p.position = origin + out * (settings.shapeRadius * std::cbrt(Random01()) * scale);
    p.velocity = dir * (range(settings.speed) * scale);
    // The floor keeps the age / lifetime divisions away from zero.
    p.lifetime = std::max(0.01f, range(settings.lifetime));
    p.size = range(settings.startSize) * scale;
    p.rotation = range(settings.startRotation);
    p.spin = range(settings.spin);
    particles_.push_back(p);
  }
}

Color ParticleSystem::ColorAt(const Particle& p) const {
  return Color::Lerp(settings.startColor, settings.endColor, p.age / p.lifetime);
}

float ParticleSystem::SizeAt(const Particle& p) const {
  return p.size * LerpUnclamped(1, settings.endSizeFactor, Clamp01(p.age / p.lifetime));
}

void ParticleSystem::Simulate(float dt) {
  if (playing_) {
    cycleTime_ += dt;
    // Carries fractions between steps: at rate 3 and dt 0.1 the fourth step reaches 1.2, emits one
    // and keeps 0.2.
    emitDebt_ += settings.rate * dt;
    int due = static_cast<int>(emitDebt_);
    if (due > 0) {
      emitDebt_ -= static_cast<float>(due);
      Emit(due);
    }
    if (cycleTime_ >= settings.duration) {
      if (settings.looping && settings.duration > 0) {
        // Keeps the overshoot so cycles don't drift; a step spanning several cycles still fires
        // one burst.
        cycleTime_ = std::fmod(cycleTime_, settings.duration);
        if (settings.burst > 0) Emit(settings.burst);
      } else {
        playing_ = false;
      }
    }
  }
  if (particles_.empty()) return;
  float scale = MaxAbs(transform()->lossyScale());
  Vec3 gravity = settings.gravity * scale;
  // Clamped because a drag * dt above 1 would reverse the velocity; drag 3 at dt 0.1 keeps 0.7.
  float keep = std::max(0.0f, 1 - settings.drag * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Fills the gap with the last particle, so order isn't kept; i stays put so the moved one is
      // simulated too.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
}

}  // namespace hl
