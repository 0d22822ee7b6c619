// Recipes of the game's sounds: short enveloped tones and noise, the same samples on
// every run.
#include "core/sounds.h"

#include <cmath>

#include "platform/audio/audio.h"

namespace hl {

namespace {

using synth::Envelope;
using synth::kTwoPi;
using synth::Noise;
using synth::Render;

AudioClip Click(int rate) {
  // A dry tick: a high partial and a little noise, gone in 30 ms.
  Noise noise;
  return Render(rate, 0.03f, [&](float t) {
    float tone = std::sin(kTwoPi * 2200.0f * t) * 0.6f + std::sin(kTwoPi * 3300.0f * t) * 0.2f;
    return (tone + noise.Next() * 0.2f) * Envelope(t, 0.001f, 0.006f);
  });
}

AudioClip Coin(int rate) {
  // Two bright steps up a fourth; short, because it repeats many times a second.
  return Render(rate, 0.14f, [&](float t) {
    float f = t < 0.045f ? 1318.5f : 1760.0f;
    float local = t < 0.045f ? t : t - 0.045f;
    float v = std::sin(kTwoPi * f * t) * 0.7f + std::sin(kTwoPi * 2.0f * f * t) * 0.15f;
    return v * Envelope(local, 0.002f, 0.05f) * 0.8f;
  });
}

AudioClip NoMoney(int rate) {
  // A low double buzz: a square wave with a slight wobble, two pulses.
  return Render(rate, 0.36f, [&](float t) {
    float wobble = 1.0f + 0.02f * std::sin(kTwoPi * 7.0f * t);
    float phase = std::fmod(110.0f * wobble * t, 1.0f);
    float square = phase < 0.5f ? 1.0f : -1.0f;
    float pulse = t < 0.15f ? Envelope(t, 0.005f, 0.1f)
                            : (t > 0.19f ? Envelope(t - 0.19f, 0.005f, 0.08f) : 0.0f);
    return square * pulse * 0.35f;
  });
}

AudioClip StackPop(int rate) {
  // A rising blip, like something landing on a pile.
  return Render(rate, 0.08f, [&](float t) {
    float f0 = 320.0f, f1 = 900.0f, len = 0.08f;
    // Phase of a linear sweep from f0 to f1.
    float phase = f0 * t + (f1 - f0) * t * t / (2.0f * len);
    return std::sin(kTwoPi * phase) * Envelope(t, 0.002f, 0.025f) * 0.8f;
  });
}

AudioClip Puff(int rate) {
  // Soft low noise: one-pole low-pass of white noise, a quick swell and fade.
  Noise noise;
  float lp = 0;
  return Render(rate, 0.3f, [&](float t) {
    lp += 0.08f * (noise.Next() - lp);
    return lp * 4.0f * Envelope(t, 0.015f, 0.07f);
  });
}

AudioClip Whoosh(int rate) {
  // Noise through a low-pass whose cutoff sweeps up and down, rising and falling.
  Noise noise;
  float lp = 0;
  return Render(rate, 0.45f, [&](float t) {
    float x = t / 0.45f;
    float cutoff = 0.02f + 0.25f * std::sin(kPi * x);
    lp += cutoff * (noise.Next() - lp);
    return lp * 2.5f * std::sin(kPi * x);
  });
}

}  // namespace

void RegisterGameSounds(Audio& audio) {
  const int rate = Audio::kSampleRate;
  audio.Register(sounds::kClick, Click(rate));
  audio.Register(sounds::kCoin, Coin(rate));
  audio.Register(sounds::kNoMoney, NoMoney(rate));
  audio.Register(sounds::kStackPop, StackPop(rate));
  audio.Register(sounds::kPuff, Puff(rate));
  audio.Register(sounds::kWhoosh, Whoosh(rate));
}

}  // namespace hl
