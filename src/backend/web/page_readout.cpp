// The page side of the readout: the app fills its line, this hands out a parsed copy.
#include "backend/web/page_readout.h"

#include <emscripten.h>

#include <utility>

namespace {
std::function<std::string()> readState;
std::vector<hl::PageTestAction> testActions;
std::string lastState;  // stays alive until the page has parsed it
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* hayloft_state() {
  lastState = readState ? readState() : "{}";
  return lastState.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void hayloft_test_action(int index, int value) {
  if (index >= 0 && index < static_cast<int>(testActions.size())) testActions[index].run(value);
}

namespace hl {

// clang-format off
EM_JS(void, DefineReadout, (const char* actionNames), {
  window['hayloft'] = Object.freeze({
    state: function () {
      var state = JSON.parse(UTF8ToString(Module['_hayloft_state']()));
      var storage = Module['hayloftStorage'];
      state.saves = storage ? storage.stored : 0;
      var shown = Module['hayloftFirstFrameMs'];
      state.firstFrameMs = shown === undefined ? null : shown;
      return state;
    }
  });
  if (new URLSearchParams(location.search).has('test')) {
    var actions = {};
    UTF8ToString(actionNames).split(',').forEach(function (name, index) {
      if (name) actions[name] = function (n) { Module['_hayloft_test_action'](index, n | 0); };
    });
    window['hayloftTest'] = Object.freeze(actions);
  }
});
// clang-format on

void InstallPageReadout(std::function<std::string()> state, std::vector<PageTestAction> actions) {
  readState = std::move(state);
  testActions = std::move(actions);
  std::string names;
  for (const PageTestAction& a : testActions) names += (names.empty() ? "" : ",") + a.name;
  DefineReadout(names.c_str());
}

}  // namespace hl
