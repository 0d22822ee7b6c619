/*
 * Walks the stored values and the scene, writes them as text, and folds that text into a 64-bit
 * number. Because the hash covers the text byte for byte, any change to labels, number format or
 * order changes it even when the game state is equal.
 */
#include "game/state_hash.h"

#include <cstdio>
#include <vector>

#include "core/data.h"
#include "core/stack.h"
#include "farm/animal.h"
#include "platform/engine.h"
#include "player/player.h"
#include "town/character.h"

namespace hl {
namespace {

// %a writes a float exactly: two runs that differ in the last bit differ here too.
std::string Exact(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(f));
  return buf;
}

std::string Exact(Vec3 v) { return Exact(v.x) + " " + Exact(v.y) + " " + Exact(v.z); }

// Lines follow the order in which the scene returns the objects, so that order is part of the hash
// too.
template <class T>
void Positions(Engine& engine, const char* what, std::string& out) {
  std::vector<T*> all;
  engine.scene.FindObjectsOfType(all);
  for (T* t : all)
    out += std::string(what) + " " + t->name() + " " + Exact(t->transform()->position()) + "\n";
}

}  // namespace

std::string DescribeState(Engine& engine) {
  std::string out;
  for (const Data::Cached& c : Data::AllCached()) {
    out += "data " + c.key + " ";
    switch (c.kind) {
      case Data::Cached::Kind::Int:
        out += std::to_string(c.i);
        break;
      case Data::Cached::Kind::Float:
        // A float value is kept in the x of the vector field.
        out += Exact(c.v.x);
        break;
      case Data::Cached::Kind::Vector:
        out += Exact(c.v);
        break;
    }
    out += "\n";
  }
  Positions<Player>(engine, "player", out);
  Positions<Animal>(engine, "animal", out);
  Positions<Character>(engine, "walker", out);
  std::vector<Stack*> stacks;
  engine.scene.FindObjectsOfType(stacks);
  for (Stack* s : stacks) out += "stack " + s->name() + " " + std::to_string(s->count()) + "\n";
  return out;
}

uint64_t HashState(Engine& engine) {
  // FNV-1a: short, stable across machines and compilers.
  uint64_t h = 14695981039346656037ull;
  // Bytes must be unsigned: a negative char would be sign-extended and flip the upper bits of `h`.
  // The multiplication is meant to wrap at 64 bits.
  for (unsigned char c : DescribeState(engine)) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string StateHashText(Engine& engine) {
  char buf[20];
  // Zero padding keeps the width fixed: 0xab prints as 00000000000000ab.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(HashState(engine)));
  return buf;
}

}  // namespace hl
