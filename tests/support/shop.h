// Roads and shops for tests and benchmarks, written as small JSON trees. A route's segment
// i stands at x = 5 i (plus the route's own offset) facing +x: 5 units long, with points
// at its start, middle and end, so at speed 5 each segment takes 1 s and a braking
// traveller stops 2.5 units in. Header only, so that a benchmark can build the same shop.
#pragma once

#include <string>
#include <vector>

namespace hl::test {

// Segment kinds, one character each: '.' plain, 'I' pick-up, 'O' drop-off.
inline std::string RoadsJson(const std::string& modes, const std::string& routePath,
                             const std::vector<std::string>& childrenOf = {}) {
  std::string out;
  size_t n = modes.size();
  for (size_t i = 0; i < n; ++i) {
    const char* mode = modes[i] == 'I' ? "In" : modes[i] == 'O' ? "Out" : "None";
    out += std::string(i ? ",\n" : "") + R"({"name": "R)" + std::to_string(i) +
           R"(", "position": [)" + std::to_string(5 * i) + R"(, 0, 0], "rotation": [0, 90, 0],
        "components": {"Road": {"length": 5, "mode": ")" +
           mode + R"(", "path": [[0, 0, 0], [0, 0, 2.5], [0, 0, 5]],
          "turn": [[0, 0, 0], [0, 0, 0], [0, 0, 0]], "next": "$)" +
           routePath + "/R" + std::to_string((i + 1) % n) + R"("}})";
    if (i < childrenOf.size() && !childrenOf[i].empty())
      out += R"(, "children": [)" + childrenOf[i] + "]";
    out += "}";
  }
  return out;
}

inline std::string RouteJson(const std::string& name, const std::string& modes, bool isLoop,
                             const std::vector<std::string>& childrenOf = {},
                             const std::string& prefix = "") {
  std::string path = prefix.empty() ? name : prefix + "/" + name;
  std::string roads;
  for (size_t i = 0; i < modes.size(); ++i)
    roads += std::string(i ? ", " : "") + "\"$" + path + "/R" + std::to_string(i) + "\"";
  return R"({"name": ")" + name + R"(", "components": {"RoadPath": {"isLoop": )" +
         (isLoop ? "true" : "false") + R"(, "roads": [)" + roads + R"(]}},
      "children": [)" +
         RoadsJson(modes, path, childrenOf) + "]}";
}

struct ShopSpec {
  std::string name = "Shop";
  std::string modes = "..I..O";      // the customers' loop
  std::vector<int> customers = {0};  // the segment each customer starts on
  int minCount = 3, maxCount = 3;
  int shelf = 10;  // the shelf's capacity
  int till = 100;  // the till's capacity
  int tips = 100;  // the tip stack's capacity
  float x = 0, z = 0;
  bool tipBox = false;        // a tip box (with its reward zone) in the shop
  float tippingPerCent = 20;  // its share
};

// A shop as the root of its own tree: the store with a shelf of eggs, a till and a tip
// stack the player collects from, a bin at the drop-off, the tip jar, and its loop of
// roads with the customers on it (each with a body and a hat to colour, hands and a
// stack of one column). The store is built only when its stored level is 1 or more.
inline std::string ShopJson(const ShopSpec& s) {
  size_t n = s.modes.size();
  std::vector<std::string> childrenOf(n);
  std::string customers;
  for (size_t j = 0; j < s.customers.size(); ++j) {
    std::string seg = "R" + std::to_string(s.customers[j]);
    std::string c = "C" + std::to_string(j);
    std::string at = "$Route/" + seg + "/" + c;
    customers += std::string(j ? ", " : "") + "\"" + at + "\"";
    std::string& slot = childrenOf[static_cast<size_t>(s.customers[j])];
    slot += std::string(slot.empty() ? "" : ", ") + R"({"name": ")" + c +
            R"(", "position": [0, 0, 2.5], "components": {
        "Customer": {"stack": ")" +
            at + R"(/Hold", "money": ")" + at + R"(/Purse", "tip": ")" + at +
            R"(/TipPurse", "ik": ")" + at + R"(", "skin": ")" + at + R"(/Body", "hat": ")" + at +
            R"(/Hat", "building": "$", "path": "$Route", "road": "$Route/)" + seg +
            R"(", "minCount": )" + std::to_string(s.minCount) + R"(, "maxCount": )" +
            std::to_string(s.maxCount) + R"(,
          "colors": {"colorKeys": [[0, "#ff0000"], [0.5, "#00ff00"], [1, "#0000ff"]]}},
        "HandIK": {}},
      "children": [
        {"name": "Body", "position": [0, 1, 0], "components": {"MeshRenderer": {"mesh": "Cube"}}},
        {"name": "Hat", "position": [0, 2, 0], "components": {"MeshRenderer": {"mesh": "Cube"}}},
        {"name": "Hold", "position": [0, 1, 1], "components": {"Stack": {"size": [1, 3, 1]}}},
        {"name": "Purse", "components": {"Stack": {"isPool": true, "type": "Money"}}},
        {"name": "TipPurse", "components": {"Stack": {"isPool": true, "type": "Money"}}}]})";
  }
  std::string tip = s.tipBox ? R"(, "tipBox": "$TipBox")" : "";
  std::string box = s.tipBox ? R"(,
      {"name": "TipBox", "components": {"Reward": {"id": "Tips", "duration": 60},
        "TipBox": {"reward": "$TipBox", "tippingPerCent": )" +
                                   std::to_string(s.tippingPerCent) + "}}}"
                             : "";
  return R"({"name": ")" + s.name + R"(", "position": [)" + std::to_string(s.x) + ", 0, " +
         std::to_string(s.z) + R"(],
    "components": {"Store": {"model": "$Model", "input": "$Shelf", "output": "$Bin",
      "money": "$Till", "moneyTip": "$Tips", "path": "$Route", "tipBoxModel": "$Jar",
      "customers": [)" +
         customers + "]" + tip + R"(}},
    "children": [
      {"name": "Model", "components": {"MeshRenderer": {"mesh": "Cube"}}},
      {"name": "Shelf", "position": [12, 0, 3], "components": {"Stack": {"type": "Egg",
        "size": [1, )" +
         std::to_string(s.shelf) + R"(, 1], "mode": "In"}}},
      {"name": "Till", "position": [12, 0, 6], "components": {"Stack": {"type": "Money",
        "size": [1, )" +
         std::to_string(s.till) + R"(, 1], "mode": "Out"}}},
      {"name": "Tips", "position": [14, 0, 6], "components": {"Stack": {"type": "Money",
        "size": [1, )" +
         std::to_string(s.tips) + R"(, 1], "mode": "Out"}}},
      {"name": "Bin", "position": [27, 0, 3], "components": {"Stack": {"isPool": true,
        "size": [1, 1000000, 1]}}},
      {"name": "Jar", "position": [14, 1, 3], "components": {"MeshRenderer": {"mesh": "Cube"}}})" +
         box + ",\n" + RouteJson("Route", s.modes, true, childrenOf) + "]}";
}

}  // namespace hl::test
