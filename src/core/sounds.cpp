// Recipes of the game's sounds: short enveloped tones and noise, the same samples on
// every run. The calls are voiced from a few harmonics under a pitch glide, with breath
// (filtered noise) for the big beasts; the music is a plucked tune over a soft bass.
#include "core/sounds.h"

#include <algorithm>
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

// ---- the animals' calls ----

// A voice: the first few harmonics of `f`, falling off as 1/k^rolloff, from a running
// phase so a gliding pitch stays smooth.
struct Voice {
  float phase = 0;
  float Next(float f, int harmonics, float rolloff, int rate) {
    phase = std::fmod(phase + f / static_cast<float>(rate), 1.0f);
    float v = 0, norm = 0;
    for (int k = 1; k <= harmonics; ++k) {
      float a = 1.0f / std::pow(static_cast<float>(k), rolloff);
      v += a * std::sin(kTwoPi * phase * static_cast<float>(k));
      norm += a;
    }
    return v / norm;
  }
};

// A swell that rises over `attack`, holds and falls away over the last `release` of `length`.
float Swell(float t, float length, float attack, float release) {
  return Clamp01(t / attack) * Clamp01((length - t) / release);
}

AudioClip Cluck(int rate) {
  // "Bok-bok-bogawk": three quick knocks, each a bright tone that drops as it sounds.
  Voice v;
  Noise noise;
  const float starts[] = {0.0f, 0.11f, 0.24f};
  const float lengths[] = {0.07f, 0.07f, 0.16f};
  return Render(rate, 0.42f, [&](float t) {
    for (int i = 0; i < 3; ++i) {
      float local = t - starts[i];
      if (local < 0 || local > lengths[i]) continue;
      float f = (i == 2 ? 900.0f : 700.0f) * (1.0f - 0.35f * local / lengths[i]);
      float body = v.Next(f, 4, 1.2f, rate) + noise.Next() * 0.15f;
      return body * Swell(local, lengths[i], 0.005f, 0.03f) * 0.7f;
    }
    return 0.0f;
  });
}

AudioClip Baa(int rate) {
  // A nasal bleat with a shaking voice.
  Voice v;
  return Render(rate, 0.55f, [&](float t) {
    float shake = 1.0f + 0.04f * std::sin(kTwoPi * 9.0f * t);
    float f = (330.0f - 60.0f * t) * shake;
    float tremolo = 0.75f + 0.25f * std::sin(kTwoPi * 9.0f * t);
    return v.Next(f, 7, 0.8f, rate) * tremolo * Swell(t, 0.55f, 0.04f, 0.2f) * 0.6f;
  });
}

AudioClip Moo(int rate) {
  // A long low call that opens up and sinks: the harmonics grow in as it swells.
  Voice v;
  return Render(rate, 0.95f, [&](float t) {
    float f = 150.0f - 35.0f * t;
    float open = Swell(t, 0.95f, 0.25f, 0.35f);
    return v.Next(f, 6, 1.6f - 0.6f * open, rate) * open * 0.75f;
  });
}

AudioClip Boom(int rate) {
  // The ostrich's deep boom: two low hoots, felt more than heard.
  Voice v;
  return Render(rate, 0.6f, [&](float t) {
    float local = t < 0.22f ? t : t - 0.28f;
    if (local < 0) return 0.0f;
    float length = t < 0.22f ? 0.22f : 0.32f;
    return v.Next(95.0f - 15.0f * local, 3, 1.5f, rate) * Swell(local, length, 0.03f, 0.12f) * 0.9f;
  });
}

AudioClip AlpacaHum(int rate) {
  // A soft questioning hum that rises at the end.
  Voice v;
  return Render(rate, 0.5f, [&](float t) {
    float f = 260.0f + 90.0f * t * t * 4.0f;
    return v.Next(f, 3, 2.0f, rate) * Swell(t, 0.5f, 0.06f, 0.15f) * 0.6f;
  });
}

AudioClip Grunt(int rate) {
  // A buffalo's short snorting grunt: a low growl in a breath of noise.
  Voice v;
  Noise noise;
  float lp = 0;
  return Render(rate, 0.4f, [&](float t) {
    lp += 0.05f * (noise.Next() - lp);
    float rough = 1.0f + 0.5f * std::sin(kTwoPi * 31.0f * t);
    float tone = v.Next(85.0f - 20.0f * t, 8, 1.0f, rate) * rough;
    return (tone * 0.6f + lp * 3.0f) * Swell(t, 0.4f, 0.02f, 0.2f) * 0.7f;
  });
}

AudioClip Roar(int rate) {
  // A dinosaur's roar: a rough low voice that swoops up and down in a gust of breath.
  Voice v;
  Noise noise;
  float lp = 0;
  return Render(rate, 0.85f, [&](float t) {
    float x = t / 0.85f;
    lp += (0.04f + 0.1f * std::sin(kPi * x)) * (noise.Next() - lp);
    float f = 70.0f + 60.0f * std::sin(kPi * x);
    float rough = 1.0f + 0.6f * std::sin(kTwoPi * 23.0f * t);
    return (v.Next(f, 9, 0.9f, rate) * rough * 0.5f + lp * 2.5f) * Swell(t, 0.85f, 0.08f, 0.3f) *
           0.75f;
  });
}

AudioClip Growl(int rate) {
  // A dragon's growl that ends in a hiss of smoke.
  Voice v;
  Noise noise;
  float lp = 0;
  return Render(rate, 0.75f, [&](float t) {
    lp += 0.3f * (noise.Next() - lp);
    float growl = t < 0.45f ? v.Next(110.0f + 40.0f * t, 8, 1.0f, rate) *
                                  (1.0f + 0.7f * std::sin(kTwoPi * 17.0f * t)) *
                                  Swell(t, 0.45f, 0.05f, 0.1f)
                            : 0.0f;
    float hiss = t > 0.35f ? lp * Swell(t - 0.35f, 0.4f, 0.05f, 0.3f) : 0.0f;
    return (growl * 0.5f + hiss * 0.8f) * 0.8f;
  });
}

AudioClip Whinny(int rate) {
  // The unicorn's whinny, a high trembling call, with a little chime after it.
  Voice v;
  return Render(rate, 0.8f, [&](float t) {
    float call = 0;
    if (t < 0.5f) {
      float f = (820.0f - 500.0f * t) * (1.0f + 0.06f * std::sin(kTwoPi * 14.0f * t));
      call = v.Next(f, 5, 1.1f, rate) * Swell(t, 0.5f, 0.03f, 0.2f);
    }
    float chime = 0;
    if (t > 0.4f) {
      float local = t - 0.4f;
      chime = (std::sin(kTwoPi * 2093.0f * local) + 0.5f * std::sin(kTwoPi * 3136.0f * local)) *
              Envelope(local, 0.003f, 0.12f);
    }
    return call * 0.55f + chime * 0.2f;
  });
}

// ---- music ----

// A plucked string: a tone and its octave that die away, the octave faster.
float Pluck(float f, float t) {
  if (t < 0) return 0;
  return (std::sin(kTwoPi * f * t) * Envelope(t, 0.004f, 0.32f) +
          0.3f * std::sin(kTwoPi * 2.0f * f * t) * Envelope(t, 0.004f, 0.12f));
}

AudioClip Music(int rate) {
  // Four bars at 120 beats a minute over C - A minor - F - G, a pentatonic tune in eighth
  // notes above a round bass on every beat. The last half bar rests, so every note has died
  // away by the end and the loop starts again from silence without a click.
  constexpr float kLength = 8.0f, kEighth = 0.25f, kBeat = 2 * kEighth;
  constexpr int kSteps = 32, kBeats = 15, kRest = 99;
  // Semitones above middle C for each eighth.
  constexpr int kTune[kSteps] = {4, 7,     9, 7,  4,     2,  0, kRest, 9,     12,   9,
                                 7, 4,     7, 9,  kRest, 5,  9, 12,    9,     7,    5,
                                 2, kRest, 7, 11, 14,    11, 7, kRest, kRest, kRest};
  // The bass's root per bar, in semitones from the C two octaves below.
  constexpr int kRoots[4] = {0, -3, 5, 7};
  auto hz = [](int semitones) {
    return 261.63f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
  };
  float tune[kSteps], bass[4];
  for (int i = 0; i < kSteps; ++i) tune[i] = kTune[i] == kRest ? 0 : hz(kTune[i]);
  for (int i = 0; i < 4; ++i) bass[i] = hz(kRoots[i] - 24);
  return Render(rate, kLength, [&](float t) {
    float v = 0;
    // A pluck is all but gone after three eighths, a bass note after two beats.
    int step = static_cast<int>(t / kEighth);
    for (int i = std::max(0, step - 3); i <= step && i < kSteps; ++i)
      if (tune[i] > 0) v += 0.22f * Pluck(tune[i], t - static_cast<float>(i) * kEighth);
    int beat = static_cast<int>(t / kBeat);
    for (int b = std::max(0, beat - 1); b <= beat && b < kBeats; ++b) {
      float local = t - static_cast<float>(b) * kBeat;
      v += 0.3f * std::sin(kTwoPi * bass[b / 4] * local) * Envelope(local, 0.01f, 0.25f);
    }
    return v;
  });
}

}  // namespace

std::string_view sounds::CallOf(AnimalType type) {
  switch (type) {
    case AnimalType::Chicken:
      return kCluck;
    case AnimalType::Sheep:
      return kBaa;
    case AnimalType::Cow:
      return kMoo;
    case AnimalType::Ostrich:
      return kBoom;
    case AnimalType::Alpaca:
      return kHum;
    case AnimalType::Buffalo:
      return kGrunt;
    case AnimalType::Dinosaur:
      return kRoar;
    case AnimalType::Dragon:
      return kGrowl;
    case AnimalType::Unicorn:
      return kWhinny;
    case AnimalType::Dog:
      break;
  }
  return {};
}

void RegisterGameSounds(Audio& audio) {
  const int rate = Audio::kSampleRate;
  audio.Register(sounds::kClick, Click(rate));
  audio.Register(sounds::kCoin, Coin(rate));
  audio.Register(sounds::kNoMoney, NoMoney(rate));
  audio.Register(sounds::kStackPop, StackPop(rate));
  audio.Register(sounds::kPuff, Puff(rate));
  audio.Register(sounds::kWhoosh, Whoosh(rate));
  audio.Register(sounds::kCluck, Cluck(rate));
  audio.Register(sounds::kBaa, Baa(rate));
  audio.Register(sounds::kMoo, Moo(rate));
  audio.Register(sounds::kBoom, Boom(rate));
  audio.Register(sounds::kHum, AlpacaHum(rate));
  audio.Register(sounds::kGrunt, Grunt(rate));
  audio.Register(sounds::kRoar, Roar(rate));
  audio.Register(sounds::kGrowl, Growl(rate));
  audio.Register(sounds::kWhinny, Whinny(rate));
  // Half the rate is plenty for a soft tune, and it is the longest clip by far: made once
  // a run, every engine after the first gets a copy of the same samples.
  static const AudioClip music = Music(rate / 2);
  audio.Register(sounds::kMusic, music);
}

}  // namespace hl
