// The page's readout for its tests: window.hayloft.state() returns a fresh plain object
// made from the app's line of JSON and what only the page knows, so reading it changes
// nothing. Opened with "?test", the page also offers window.hayloftTest, one function
// for each of the app's test actions, each taking one whole number.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hl {

struct PageTestAction {
  std::string name;  // as the page's tests call it: window.hayloftTest[name](n)
  std::function<void(int)> run;
};

// `state` gives one JSON object; the page adds `saves` (copies of the save the browser
// has stored) and `firstFrameMs` (when the first frame was shown, in ms since navigation
// began; null before). Called once, before the browser's loop starts.
void InstallPageReadout(std::function<std::string()> state, std::vector<PageTestAction> actions);

}  // namespace hl
