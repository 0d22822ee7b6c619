/*
 * Records how a bot's run goes level by level and writes it as an HTML page of tables and SVG
 * plots. Sample drives it: it notices a new city, has Watch pick that level's record and hook its
 * buildings, then advances the clock that the event handlers stamp their entries with. Wallet
 * events fill the money series and the tally of gifts, and building and stack events fill
 * purchases and goods. Report only reads these records, handing each to the plot functions, which
 * share Frame for scaling and axes.
 */
#include "game/pacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/stack.h"
#include "game/game.h"
#include "town/city.h"
#include "town/store.h"
#include "town/truck_store.h"

namespace hl {
namespace {

// Money is sampled at its changes, but no closer than this: a soak's coins would
// otherwise grow the series without end.
constexpr double kMoneyStep = 0.5;

// A type beyond the name table still gets a label, such as "Item" followed by its number, instead
// of reading past the table's end.
std::string ItemName(ItemType t) {
  auto i = static_cast<size_t>(t);
  return i < kItemTypeNames.size() ? std::string(kItemTypeNames[i]) : "Item" + std::to_string(i);
}

// Works on one source character at a time, so the ampersands it writes are not escaped again.
// Double quotes are covered because BarPlot also puts the result inside quoted attributes.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Num(double v, int decimals = 1) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Negative means it did not happen, as firstEarnedPurchase returns. Otherwise 90 gives "90.0 s"
// and 150 gives "2.5 min (150 s)".
std::string Seconds(double s) {
  if (s < 0) return "never";
  if (s < 120) return Num(s) + " s";
  return Num(s / 60.0) + " min (" + Num(s, 0) + " s)";
}

// The top of an axis: a round number at least `v` whose fifths read well.
double NiceTop(double v) {
  // Zero, negative and NaN all end here. The result is always above zero, which X and Y need
  // because they divide by it.
  if (!(v > 0)) return 1;
  // The power of ten at or below v. For 730 it is 100, and the first multiple that reaches v is 8,
  // so the axis ends at 800; 120 ends at 150. The tiny tolerance in the loop keeps a v that is
  // already round from being pushed to the next step by rounding error.
  double p = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
    if (m * p >= v * (1 - 1e-9)) return m * p;
  return 10 * p;
}

// One plot's frame: title, axes with five ticks each way, axis labels.
struct Frame {
  // Width and height, then the left, right, top and bottom margins. They leave a plotting area of
  // 556 by 200.
  static constexpr double W = 640, H = 280, L = 64, R = 20, T = 34, B = 46;
  double xMax = 1, yMax = 1;
  double X(double x) const { return L + (W - L - R) * x / xMax; }
  // SVG's y grows downward, so the value is subtracted from the bottom edge: 0 lands at 234 and
  // yMax at 34.
  double Y(double y) const { return H - B - (H - T - B) * y / yMax; }

  // Leaves the svg element open; each plot function appends the closing tag itself after its
  // content.
  std::string Open(const std::string& plot, int level, const std::string& title) const {
    return "<svg class=\"plot\" data-plot=\"" + plot + "\" data-level=\"" + std::to_string(level) +
           "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(W, 0) + "\" height=\"" +
           Num(H, 0) + "\" viewBox=\"0 0 " + Num(W, 0) + " " + Num(H, 0) +
           "\" role=\"img\"><title>" + Escape(title) + "</title>" +
           "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>" + "<text x=\"" + Num(W / 2, 0) +
           "\" y=\"20\" text-anchor=\"middle\" class=\"title\">" + Escape(title) + "</text>";
  }

  // Axes with numbered ticks; `xTicks` false for an axis of categories.
  std::string Axes(const std::string& xLabel, const std::string& yLabel, bool xTicks) const {
    std::string s = "<g class=\"axes\">";
    s += "<line x1=\"" + Num(L) + "\" y1=\"" + Num(H - B) + "\" x2=\"" + Num(W - R) + "\" y2=\"" +
         Num(H - B) + "\"/>";
    s += "<line x1=\"" + Num(L) + "\" y1=\"" + Num(T) + "\" x2=\"" + Num(L) + "\" y2=\"" +
         Num(H - B) + "\"/>";
    for (int i = 0; i <= 5; ++i) {
      double y = yMax * i / 5;
      s += "<line class=\"grid\" x1=\"" + Num(L) + "\" y1=\"" + Num(Y(y)) + "\" x2=\"" +
           Num(W - R) + "\" y2=\"" + Num(Y(y)) + "\"/>";
      // Below a top of 5 the labels need a decimal: a top of 2 puts ticks 0.4 apart, which whole
      // numbers would show as 0, 0, 1, 1, 2, 2.
      s += "<text x=\"" + Num(L - 6) + "\" y=\"" + Num(Y(y) + 4) + "\" text-anchor=\"end\">" +
           Num(y, yMax < 5 ? 1 : 0) + "</text>";
      if (xTicks) {
        double x = xMax * i / 5;
        s += "<text x=\"" + Num(X(x)) + "\" y=\"" + Num(H - B + 16) + "\" text-anchor=\"middle\">" +
             Num(x, xMax < 5 ? 1 : 0) + "</text>";
      }
    }
    s += "<text x=\"" + Num((L + W - R) / 2) + "\" y=\"" + Num(H - 8) +
         "\" text-anchor=\"middle\" class=\"label\">" + Escape(xLabel) + "</text>";
    s += "<text transform=\"translate(16," + Num((T + H - B) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" class=\"label\">" + Escape(yLabel) + "</text>";
    return s + "</g>";
  }

  std::string Legend(const std::vector<std::pair<std::string, std::string>>& entries) const {
    std::string s = "<g class=\"legend\">";
    // Each entry takes 130 units and the row ends at the right margin, so two entries start at
    // 360. The width is fixed, so a long name would run into its neighbour.
    double x = W - R - 130.0 * static_cast<double>(entries.size());
    for (const auto& [name, colour] : entries) {
      s += "<rect x=\"" + Num(x) + "\" y=\"" + Num(T - 10) +
           "\" width=\"12\" height=\"12\" fill=\"" + colour + "\"/><text x=\"" + Num(x + 16) +
           "\" y=\"" + Num(T) + "\">" + Escape(name) + "</text>";
      x += 130;
    }
    return s + "</g>";
  }
};

const char* kMoneyColour = "#2a7ab0";
const char* kMadeColour = "#5a9e3a";
const char* kSoldColour = "#e08a1e";
const char* kActivityColours[kActivityCount] = {"#2a7ab0", "#e0b01e", "#5a9e3a", "#c0392b"};

std::string MoneyPlot(const LevelPacing& p) {
  Frame f;
  f.xMax = NiceTop(p.seconds);
  int top = 0;
  for (const auto& [t, m] : p.money) top = std::max(top, m);
  f.yMax = NiceTop(top);
  std::string s =
      f.Open("money", p.level, "Level " + std::to_string(p.level) + ": money over time");
  s += f.Axes("time in the level (s)", "money (coins)", true);
  s += f.Legend({{"money", kMoneyColour}});
  // At most ~800 corners: a long run's series is thinned, each kept point a real sample.
  size_t step = std::max<size_t>(1, p.money.size() / 800);
  std::string pts;
  // Amount of the previous kept sample. Each later sample adds two corners, the old amount at the
  // new time and then the new amount: 10 coins at 0 s and 25 at 3 s draw (0,10), (3,10), (3,25).
  int last = 0;
  for (size_t i = 0; i < p.money.size(); i += step) {
    const auto& [t, m] = p.money[i];
    // Money holds until it changes: a step line.
    if (!pts.empty()) pts += Num(f.X(t)) + "," + Num(f.Y(last)) + " ";
    pts += Num(f.X(t)) + "," + Num(f.Y(m)) + " ";
    last = m;
  }
  // Carries the last kept amount on to the end of the level's time, so the line does not stop at
  // the last change.
  if (!pts.empty()) pts += Num(f.X(p.seconds)) + "," + Num(f.Y(last));
  s += "<polyline class=\"series\" fill=\"none\" stroke=\"" + std::string(kMoneyColour) +
       "\" stroke-width=\"2\" points=\"" + pts + "\"/>";
  return s + "</svg>";
}

// Draws each purchase as a stem from the time axis up to a dot at its cost. The colour comes from
// the earned flag that Built set; the exact cost and time also go into data attributes and a
// tooltip.
std::string PurchasePlot(const LevelPacing& p) {
  Frame f;
  f.xMax = NiceTop(p.seconds);
  int top = 0;
  for (const auto& b : p.purchases) top = std::max(top, b.cost);
  f.yMax = NiceTop(top);
  std::string s = f.Open("purchases", p.level,
                         "Level " + std::to_string(p.level) + ": purchases and their cost");
  s += f.Axes("time in the level (s)", "cost (coins)", true);
  s += f.Legend({{"paid with gifts", "#999"}, {"paid with earned coins", kSoldColour}});
  for (const auto& b : p.purchases) {
    double x = f.X(b.time), y = f.Y(b.cost);
    const char* colour = b.earned ? kSoldColour : "#999";
    s += "<g class=\"purchase\" data-cost=\"" + std::to_string(b.cost) + "\" data-time=\"" +
         Num(b.time) + "\"><title>" + Escape(b.name) + ": " + std::to_string(b.cost) +
         " coins at " + Num(b.time) + " s</title>";
    s += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(f.Y(0)) + "\" x2=\"" + Num(x) + "\" y2=\"" +
         Num(y) + "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>";
    s += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"4\" fill=\"" + colour + "\"/>";
    s += "<text x=\"" + Num(x + 3) + "\" y=\"" + Num(y - 6) + "\" class=\"value\">" +
         std::to_string(b.cost) + "</text></g>";
  }
  return s + "</svg>";
}

// Bars by category, one series or two side by side.
std::string BarPlot(const std::string& plot, int level, const std::string& title,
                    const std::string& xLabel, const std::string& yLabel,
                    const std::vector<std::string>& categories,
                    const std::vector<std::pair<std::string, std::vector<double>>>& series,
                    const std::vector<std::string>& colours, int decimals,
                    const std::string& unit) {
  Frame f;
  double top = 0;
  for (const auto& [name, values] : series)
    for (double v : values) top = std::max(top, v);
  f.yMax = NiceTop(top);
  // One unit of x per category, so a slot is the distance from X(0) to X(1). The minimum of 1
  // keeps the scale valid when there are no categories.
  f.xMax = std::max<double>(1, static_cast<double>(categories.size()));
  std::string s = f.Open(plot, level, title);
  s += f.Axes(xLabel, yLabel, false);
  std::vector<std::pair<std::string, std::string>> legend;
  // Colours are looked up by series index, so the caller must pass at least as many colours as
  // series.
  for (size_t k = 0; k < series.size(); ++k) legend.push_back({series[k].first, colours[k]});
  s += f.Legend(legend);
  double slot = f.X(1) - f.X(0);
  // The bars of a slot share 70% of it, with 15% left free on each side. Four categories give
  // slots of 139, so a single series draws bars 97.3 wide and two series draw bars of 48.65 each.
  double bar = slot * 0.7 / static_cast<double>(std::max<size_t>(1, series.size()));
  for (size_t c = 0; c < categories.size(); ++c) {
    double x0 = f.X(static_cast<double>(c)) + slot * 0.15;
    for (size_t k = 0; k < series.size(); ++k) {
      // A series shorter than the category list counts as 0 for the rest.
      double v = c < series[k].second.size() ? series[k].second[c] : 0;
      double x = x0 + bar * static_cast<double>(k);
      s += "<g class=\"bar\" data-series=\"" + Escape(series[k].first) + "\" data-category=\"" +
           Escape(categories[c]) + "\" data-value=\"" + Num(v, decimals) + "\"><title>" +
           Escape(categories[c]) + ", " + Escape(series[k].first) + ": " + Num(v, decimals) + unit +
           "</title>";
      // A rect is placed by its top edge, so it starts at the value's height and reaches down to
      // the zero line.
      s += "<rect x=\"" + Num(x) + "\" y=\"" + Num(f.Y(v)) + "\" width=\"" + Num(bar) +
           "\" height=\"" + Num(f.Y(0) - f.Y(v)) + "\" fill=\"" + colours[k] + "\"/>";
      s += "<text x=\"" + Num(x + bar / 2) + "\" y=\"" + Num(f.Y(v) - 4) +
           "\" text-anchor=\"middle\" class=\"value\">" + Num(v, decimals) + unit + "</text></g>";
    }
    s += "<text x=\"" + Num(f.X(static_cast<double>(c) + 0.5)) + "\" y=\"" +
         Num(Frame::H - Frame::B + 16) + "\" text-anchor=\"middle\">" + Escape(categories[c]) +
         "</text>";
  }
  if (categories.empty())
    s += "<text x=\"" + Num(Frame::W / 2) + "\" y=\"" + Num(Frame::H / 2) +
         "\" text-anchor=\"middle\" class=\"label\">none in this level</text>";
  return s + "</svg>";
}

// Turns purchase times into waits: purchases at 10, 25 and 60 s give bars of 10, 15 and 35.
std::string GapPlot(const LevelPacing& p) {
  std::vector<std::string> names;
  std::vector<double> gaps;
  double before = 0;
  for (size_t i = 0; i < p.purchases.size(); ++i) {
    names.push_back(std::to_string(i + 1));
    gaps.push_back(p.purchases[i].time - before);
    before = p.purchases[i].time;
  }
  return BarPlot("gaps", p.level,
                 "Level " + std::to_string(p.level) + ": time before each purchase",
                 "purchase (in order; the first counts from the level's start)", "seconds", names,
                 {{"wait", gaps}}, {kMoneyColour}, 1, "");
}

std::string ActivityPlot(const LevelPacing& p) {
  double total = 0;
  for (double a : p.activity) total += a;
  std::vector<std::string> names;
  std::vector<double> shares;
  for (int i = 0; i < kActivityCount; ++i) {
    names.push_back(ActivityName(static_cast<BotActivity>(i)));
    // Shares are of the summed activity time, so 30 s out of 120 s is 25%. A level without any
    // sampled time shows zeros instead of dividing by zero.
    shares.push_back(total > 0 ? 100 * p.activity[static_cast<size_t>(i)] / total : 0);
  }
  return BarPlot("activity", p.level,
                 "Level " + std::to_string(p.level) + ": share of the time per activity",
                 "activity", "share of the level's time (%)", names, {{"share", shares}},
                 {kActivityColours[0]}, 1, "%");
}

std::string GoodsPlot(const LevelPacing& p) {
  std::map<ItemType, int> kinds = p.made;
  // Adding 0 creates a missing key without changing a count that is there, so kinds ends up with
  // every type either made or sold. A type that was only sold still gets its pair of bars, with
  // made at 0.
  for (const auto& [k, n] : p.sold) kinds[k] += 0;
  std::vector<std::string> names;
  std::vector<double> made, sold;
  for (const auto& [k, n] : kinds) {
    names.push_back(ItemName(k));
    auto m = p.made.find(k);
    auto s = p.sold.find(k);
    made.push_back(m == p.made.end() ? 0 : m->second);
    sold.push_back(s == p.sold.end() ? 0 : s->second);
  }
  return BarPlot("goods", p.level, "Level " + std::to_string(p.level) + ": goods made and sold",
                 "kind", "items", names, {{"made", made}, {"sold", sold}},
                 {kMadeColour, kSoldColour}, 0, "");
}

}  // namespace

const char* ActivityName(BotActivity a) {
  switch (a) {
    case BotActivity::Walking:
      return "walking";
    case BotActivity::Waiting:
      return "waiting";
    case BotActivity::Trading:
      return "trading";
    case BotActivity::Idle:
      return "idle";
  }
  return "?";
}

// Purchases are appended as they happen, so the first earned one is also the earliest. The -1 for
// none is what Seconds prints as "never".
double LevelPacing::firstEarnedPurchase() const {
  for (const Purchase& p : purchases)
    if (p.earned) return p.time;
  return -1;
}

void Pacing::Awake() {
  gifts_ = Wallet::money();  // what the save already held was not earned in this run
  if (Wallet* w = Wallet::active()) {
    w->onChange.Add(this, &Pacing::MoneyChanged);
    w->onBook.Add(this, &Pacing::Booked);
    listening_ = true;
  }
}

void Pacing::OnDestroy() {
  // Without a wallet in Awake nothing was subscribed, so there is nothing to remove.
  if (!listening_) return;
  if (Wallet* w = Wallet::active()) {
    w->onChange.Remove(this, &Pacing::MoneyChanged);
    w->onBook.Remove(this, &Pacing::Booked);
  }
}

// Gives event handlers a record to write to even before a level is known, and keeps the index
// within the list. Fetch it again after Watch, which may add a record and switch to another one.
LevelPacing& Pacing::current() {
  if (levels_.empty()) levels_.push_back({});
  return levels_[std::min(current_, levels_.size() - 1)];
}

void Pacing::Watch(City* city) {
  // Set first because Sample compares against it: a city is hooked once, not again on each sample,
  // which would count its goods several times.
  watched_ = city;
  // The stored level counts from 0, the report from 1.
  int level = Data::level() + 1;
  // A level played again (a reload, a soak going round) goes on where its time stopped.
  auto it = std::find_if(levels_.begin(), levels_.end(),
                         [level](const LevelPacing& p) { return p.level == level; });
  if (it == levels_.end()) {
    levels_.push_back({});
    levels_.back().level = level;
    // Appending can invalidate the iterator, so it is taken anew.
    it = levels_.end() - 1;
  }
  current_ = static_cast<size_t>(it - levels_.begin());
  time_ = it->seconds;
  idleRun_ = 0;
  LevelPacing& p = *it;
  // Entering the level is a sample too, so its money plot has a starting point even if the money
  // never changes.
  p.money.push_back({time_, Wallet::money()});

  // Shelves and bays pull from the player's pile; what leaves them, a customer or the
  // truck took.
  auto sale = [this](Stack* shelf) {
    // The record is looked up when the item leaves, not when the hook is set, so the sale goes to
    // the level being played at that moment.
    shelf->onPop.Add([this, shelf] { ++current().sold[shelf->type]; }, this);
  };
  std::vector<Building*> buildings;
  city->GetComponentsInChildren(buildings, true);
  for (Building* b : buildings) {
    b->onBuilt.Add(this, &Pacing::Built);
    // Shops and truck stations count only as places of sale. The output check comes last in the
    // chain, so their own output stacks are not counted as goods made, nor is any building's
    // output of money.
    if (auto* store = dynamic_cast<Store*>(b)) {
      if (Stack* shelf = store->input.get()) sale(shelf);
    } else if (auto* station = dynamic_cast<TruckStore*>(b)) {
      for (const Ref<Stack>& r : station->inputs)
        if (Stack* bay = r.get()) sale(bay);
    } else if (Stack* out = b->output.get(); out && out->type != ItemType::Money) {
      ItemType kind = out->type;
      out->onPush.Add([this, kind] { ++current().made[kind]; }, this);
    }
  }
}

void Pacing::Sample(BotActivity activity, float dt) {
  Game* game = Game::active();
  City* city = game ? game->city.get() : nullptr;
  // Runs before the time is added, so the step in which a new city appears counts for the new
  // level. While no city stands between two levels, time goes on counting for the previous one.
  if (city && city != watched_.get()) Watch(city);
  if (levels_.empty()) return;
  LevelPacing& p = current();
  time_ += dt;
  p.seconds = time_;
  p.activity[static_cast<size_t>(activity)] += dt;
  // Any other activity ends the stretch. Idle steps of 2 s and 3 s, a walk, then 1 s idle leave
  // longestIdle at 5.
  idleRun_ = activity == BotActivity::Idle ? idleRun_ + dt : 0;
  p.longestIdle = std::max(p.longestIdle, idleRun_);
}

void Pacing::MoneyChanged(int money, int, MoneyChange) {
  if (levels_.empty()) return;
  auto& series = current().money;
  // Overwrites the last sample only when the last two both lie within half a second. With samples
  // at 10.0 and 10.2, a change at 10.4 replaces the one at 10.2, while one at 10.6 is appended
  // because 10.0 is now too far back. The newest amount is kept either way. The size check guards
  // the look at the second to last entry.
  if (!series.empty() && time_ - series.back().first < kMoneyStep && series.size() > 1 &&
      time_ - series[series.size() - 2].first < kMoneyStep)
    series.back() = {time_, money};
  else
    series.push_back({time_, money});
}

void Pacing::Booked(int delta, MoneyTag tag) {
  // Test menu money counts as given, not earned; a negative cheat lowers the sum again.
  if (tag.source == MoneySource::LevelGift || tag.source == MoneySource::Cheat) gifts_ += delta;
  // After a progress reset, whatever the wallet then holds counts as given, and spending starts
  // from zero.
  if (tag.source == MoneySource::Reset) gifts_ = Wallet::money(), spent_ = 0;
}

void Pacing::Built(Building* b, float) {
  LevelPacing::Purchase buy;
  buy.time = time_;
  buy.name = b->name();
  // The pad's counting stack holds exactly the price it asked.
  const PayPad* pad = b->payPad.get();
  const Stack* paid = pad ? pad->money.get() : nullptr;
  // Without a pad or its stack the first listed cost stands in, and a building without costs
  // counts as 0.
  buy.cost = paid ? paid->maxCount() : (b->costs.empty() ? 0 : b->costs.front());
  spent_ += buy.cost;
  // Gifts are taken to be spent first. With 50 given, purchases of 30, 20 and 10 bring the
  // spending to 30, 50 and 60, so only the third is earned; one that gifts cover only in part is
  // earned as well. Watch leaves both sums alone, so they carry over from level to level.
  buy.earned = spent_ > gifts_;
  current().purchases.push_back(buy);
}

std::string Pacing::Report() const {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<title>Hayloft pacing</title><style>"
      "body{font-family:sans-serif;margin:24px;color:#222;background:#f6f4ee}"
      "section{margin-bottom:40px}table{border-collapse:collapse;margin:8px 0 16px}"
      "td,th{border:1px solid #ccc;padding:4px 10px;text-align:left}"
      "svg{margin:6px 12px 6px 0;border:1px solid #ddd}"
      "svg text{font-size:11px;fill:#333}svg .title{font-size:14px;font-weight:bold}"
      "svg .label{font-size:12px}svg .axes line{stroke:#333}svg line.grid{stroke:#e4e4e4}"
      "svg .value{font-size:10px}</style></head><body>\n<h1>Pacing</h1>\n";
  if (levels_.empty()) html += "<p>No level was played.</p>\n";
  for (const LevelPacing& p : levels_) {
    html += "<section class=\"level\" data-level=\"" + std::to_string(p.level) + "\"><h2>Level " +
            std::to_string(p.level) + "</h2>\n<table>";
    // Only the value is escaped. The label and the key go into the markup as they are, so they
    // must stay plain text; the key names the figure in a data attribute.
    auto row = [&](const char* what, const std::string& value, const char* key) {
      html += "<tr><th>" + std::string(what) + "</th><td data-figure=\"" + key + "\">" +
              Escape(value) + "</td></tr>";
    };
    row("time in the level", Seconds(p.seconds), "time");
    row("purchases", std::to_string(p.purchases.size()), "purchases");
    row("first purchase", Seconds(p.firstPurchase()), "first");
    row("first purchase paid with earned coins", Seconds(p.firstEarnedPurchase()), "earned");
    row("longest idle stretch", Seconds(p.longestIdle), "idle");
    html += "</table>\n";
    html += MoneyPlot(p) + "\n" + PurchasePlot(p) + "\n" + GapPlot(p) + "\n" + ActivityPlot(p) +
            "\n" + GoodsPlot(p) + "\n</section>\n";
  }
  return html + "</body></html>\n";
}

bool Pacing::WriteReport(const std::string& path, std::string& error) const {
  // Binary mode keeps the line ends as written on every platform.
  std::ofstream f(path, std::ios::binary);
  f << Report();
  // One check covers it all: if the file did not open or a write failed, the stream stays in its
  // failed state and this is true. The error text is set only then.
  if (!f.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace hl
