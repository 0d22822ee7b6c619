// Recipes of the built-in sounds, synthesized once at start-up: short enveloped tones
// and noise. Noise comes from a private generator so the game's random sequence is
// never disturbed, and the same recipe always gives the same samples.
#include <cmath>
#include <cstdint>

#include "platform/audio/audio.h"
#include "platform/math.h"

namespace hl {

namespace {

constexpr float kTwoPi = 2.0f * kPi;

struct Noise {
  uint32_t state = 0x9e3779b9u;
  // Uniform in [-1, 1).
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
};

// Attack then exponential decay, so clips start without a click and fade to silence.
float Envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Fades the last few milliseconds so the end of a clip never pops.
float Tail(float t, float length) { return Clamp01((length - t) / 0.006f); }

template <class Fn>
AudioClip Render(Sound sound, int rate, float length, Fn sample) {
  AudioClip c;
  c.sound = sound;
  c.sampleRate = rate;
  size_t n = static_cast<size_t>(length * static_cast<float>(rate));
  c.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rate);
    float v = Clamp(sample(t) * Tail(t, length), -1.0f, 1.0f);
    c.samples[i] = static_cast<int16_t>(std::lround(v * 32000.0f));
  }
  return c;
}

}  // namespace

AudioClip SynthesizeClip(Sound sound, int rate) {
  Noise noise;
  switch (sound) {
    case Sound::None:
      break;
    case Sound::Click:
      // A dry tick: a high partial and a little noise, gone in 30 ms.
      return Render(sound, rate, 0.03f, [&](float t) {
        float tone = std::sin(kTwoPi * 2200.0f * t) * 0.6f + std::sin(kTwoPi * 3300.0f * t) * 0.2f;
        return (tone + noise.Next() * 0.2f) * Envelope(t, 0.001f, 0.006f);
      });
    case Sound::Coin:
      // Two bright steps up a fourth; short, because it repeats many times a second.
      return Render(sound, rate, 0.14f, [&](float t) {
        float f = t < 0.045f ? 1318.5f : 1760.0f;
        float local = t < 0.045f ? t : t - 0.045f;
        float v = std::sin(kTwoPi * f * t) * 0.7f + std::sin(kTwoPi * 2.0f * f * t) * 0.15f;
        return v * Envelope(local, 0.002f, 0.05f) * 0.8f;
      });
    case Sound::NoMoney:
      // A low double buzz: a square wave with a slight wobble, two pulses.
      return Render(sound, rate, 0.36f, [&](float t) {
        float wobble = 1.0f + 0.02f * std::sin(kTwoPi * 7.0f * t);
        float phase = std::fmod(110.0f * wobble * t, 1.0f);
        float square = phase < 0.5f ? 1.0f : -1.0f;
        float pulse = t < 0.15f ? Envelope(t, 0.005f, 0.1f)
                                : (t > 0.19f ? Envelope(t - 0.19f, 0.005f, 0.08f) : 0.0f);
        return square * pulse * 0.35f;
      });
    case Sound::StackPop:
      // A rising blip, like something landing on a pile.
      return Render(sound, rate, 0.08f, [&](float t) {
        float f0 = 320.0f, f1 = 900.0f, len = 0.08f;
        // Phase of a linear sweep from f0 to f1.
        float phase = f0 * t + (f1 - f0) * t * t / (2.0f * len);
        return std::sin(kTwoPi * phase) * Envelope(t, 0.002f, 0.025f) * 0.8f;
      });
    case Sound::Puff: {
      // Soft low noise: one-pole low-pass of white noise, a quick swell and fade.
      float lp = 0;
      return Render(sound, rate, 0.3f, [&](float t) {
        lp += 0.08f * (noise.Next() - lp);
        return lp * 4.0f * Envelope(t, 0.015f, 0.07f);
      });
    }
    case Sound::Whoosh: {
      // Noise through a low-pass whose cutoff sweeps up and down, rising and falling.
      float lp = 0;
      return Render(sound, rate, 0.45f, [&](float t) {
        float x = t / 0.45f;
        float cutoff = 0.02f + 0.25f * std::sin(kPi * x);
        lp += cutoff * (noise.Next() - lp);
        return lp * 2.5f * std::sin(kPi * x);
      });
    }
  }
  AudioClip empty;
  empty.sound = sound;
  empty.sampleRate = rate;
  return empty;
}

}  // namespace hl
