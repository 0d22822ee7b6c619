// The real window and GL renderer, end to end: `hayloft --screenshot` under Xvfb renders
// with Mesa's software rasteriser, and the picture must show what the scene holds: in
// the showcase grass at the bottom of the view and the big tree's shadow darker than the
// sunlit grass beside it; on the farm at the widest zoom, ground up to the top edge; after
// some seconds, that moment and not the loading cover.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/xvfb.h"

namespace {

struct Pixel {
  float r, g, b;
  float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  bool grassy() const { return g > r + 0.08f && g > b + 0.08f; }
};

class Picture {
 public:
  explicit Picture(const std::string& path) {
    data_ = stbi_load(path.c_str(), &width_, &height_, &channels_, 4);
  }
  ~Picture() { stbi_image_free(data_); }
  bool ok() const { return data_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Mean over a square of side 2r+1 around a point given as fractions of the picture,
  // from its top-left corner.
  Pixel Mean(float fx, float fy, int r = 4) const {
    int cx = static_cast<int>(fx * static_cast<float>(width_));
    int cy = static_cast<int>(fy * static_cast<float>(height_));
    Pixel sum{0, 0, 0};
    int n = 0;
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        Pixel p = At(x, y);
        sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
        ++n;
      }
    return {sum.r / static_cast<float>(n), sum.g / static_cast<float>(n),
            sum.b / static_cast<float>(n)};
  }
  Pixel At(int x, int y) const {
    const unsigned char* p =
        data_ + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }

 private:
  unsigned char* data_ = nullptr;
  int width_ = 0, height_ = 0, channels_ = 0;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

struct Vec2f {
  float x, y;
};

using hl::test::HaveXvfb;
using hl::test::XvfbRun;

// Runs hayloft with `args` under Xvfb, a fresh save in a folder of its own named `name`,
// and returns the screenshot's path ("" if the run failed, with the log's path said).
std::string Shoot(const std::string& name, const std::string& args) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(testing::TempDir()) / ("hayloft_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string png = (dir / (name + ".png")).string();
  // Under the sanitizer build the program checks its own leaks at exit (the window
  // backend keeps the GL driver loaded so that its memory is not mistaken for ours).
  std::string cmd = XvfbRun() + Quote(std::string(HAYLOFT_BIN_DIR) + "/hayloft") + " " + args +
                    " --screenshot " + Quote(png) + " --save " + Quote((dir / "save").string()) +
                    " > " + Quote((dir / "log.txt").string()) + " 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << "hayloft --screenshot failed; see " << (dir / "log.txt").string();
    return "";
  }
  return png;
}

TEST(Screenshot, ShowcaseShowsGroundAndShadow) {
  if (!HaveXvfb())
    GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb); the window cannot be "
                    "opened here, so the rendered picture is not checked";
  std::string png = Shoot("showcase", "--showcase --frames 30");
  ASSERT_FALSE(png.empty());

  Picture pic(png);
  ASSERT_TRUE(pic.ok()) << "no readable PNG at " << png;
  EXPECT_EQ(pic.width(), 540);
  EXPECT_EQ(pic.height(), 960);

  // Not one flat colour: the scene has many.
  std::set<uint32_t> colours;
  for (int y = 0; y < pic.height(); y += 7)
    for (int x = 0; x < pic.width(); x += 7) {
      Pixel p = pic.At(x, y);
      colours.insert((static_cast<uint32_t>(p.r * 31) << 10) |
                     (static_cast<uint32_t>(p.g * 31) << 5) | static_cast<uint32_t>(p.b * 31));
    }
  EXPECT_GT(colours.size(), 40u);

  // The ground fills the bottom of the view: sunlit grass there.
  for (float fx : {0.2f, 0.5f, 0.8f}) {
    Pixel grass = pic.Mean(fx, 0.95f);
    EXPECT_TRUE(grass.grassy()) << "at " << fx << ": " << grass.r << " " << grass.g << " "
                                << grass.b;
  }

  // The tree at the top throws its crown's shadow onto the grass below-left of it.
  Pixel shade = pic.Mean(0.51f, 0.145f, 6), sunlit = pic.Mean(0.51f, 0.235f, 6);
  EXPECT_TRUE(shade.grassy()) << "the shadow falls on grass";
  EXPECT_TRUE(sunlit.grassy());
  EXPECT_LT(shade.luma(), sunlit.luma() * 0.8f)
      << "shadow " << shade.luma() << " against sunlit " << sunlit.luma();
}

// At the widest zoom the farm still fills the screen: no sky above its far edge. (The
// sky's gradient is blue above all; grass, paths and the interface over them are not.)
TEST(Screenshot, TheFarmAtTheWidestZoomShowsNoSky) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the picture is not checked";
  std::string png = Shoot("widest", "--zoom 2 --frames 60");
  ASSERT_FALSE(png.empty());
  Picture pic(png);
  ASSERT_TRUE(pic.ok()) << "no readable PNG at " << png;
  int sky = 0, seen = 0;
  for (int y = 0; y < pic.height() / 40; ++y)
    for (int x = 0; x < pic.width(); x += 3, ++seen) {
      Pixel p = pic.At(x, y);
      if (p.b > p.g + 0.03f && p.b > p.r + 0.15f) ++sky;
    }
  EXPECT_EQ(sky, 0) << "of " << seen << " pixels along the top edge";
  // And it is the farm: grass near the top, in the middle and at the bottom.
  for (Vec2f at : {Vec2f{0.6f, 0.2f}, Vec2f{0.2f, 0.47f}, Vec2f{0.5f, 0.95f}}) {
    Pixel grass = pic.Mean(at.x, at.y);
    EXPECT_TRUE(grass.grassy()) << "at " << at.x << ", " << at.y << ": " << grass.r << " "
                                << grass.g << " " << grass.b;
  }
}

// A picture asked for after some seconds is of that moment: the farm, long after the
// loading cover (one flat colour) has gone.
TEST(Screenshot, AfterSecondsItIsOfThatMomentNotTheLoadingCover) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the picture is not checked";
  std::string png = Shoot("seconds", "--seconds 3");
  ASSERT_FALSE(png.empty());
  Picture pic(png);
  ASSERT_TRUE(pic.ok()) << "no readable PNG at " << png;
  std::set<uint32_t> colours;
  for (int y = 0; y < pic.height(); y += 7)
    for (int x = 0; x < pic.width(); x += 7) {
      Pixel p = pic.At(x, y);
      colours.insert((static_cast<uint32_t>(p.r * 31) << 10) |
                     (static_cast<uint32_t>(p.g * 31) << 5) | static_cast<uint32_t>(p.b * 31));
    }
  EXPECT_GT(colours.size(), 40u);
}

}  // namespace

namespace {

// `hayloft --gallery` shows every model of the kit once, on a picture with many colours.
TEST(Screenshot, GalleryShowsEveryModelOfTheKit) {
  if (!hl::test::HaveXvfb())
    GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb); the gallery is not drawn";
  namespace fs = std::filesystem;
  fs::path dir = fs::path(testing::TempDir()) / "hayloft_gallery";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string png = (dir / "gallery.png").string(), log = (dir / "log.txt").string();
  std::string cmd = hl::test::XvfbRun() + Quote(std::string(HAYLOFT_BIN_DIR) + "/hayloft") +
                    " --gallery " + Quote(png) + " --size 540x960 --save " +
                    Quote((dir / "save").string()) + " > " + Quote(log) + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "hayloft --gallery failed; see " << log;

  int models = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(HAYLOFT_ASSETS) / "prefabs/kit"))
    if (e.path().extension() == ".json" && e.path().parent_path().filename() != "parts") ++models;
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("gallery of " + std::to_string(models) + " models"), std::string::npos)
      << text;

  Picture pic(png);
  ASSERT_TRUE(pic.ok()) << "no readable PNG at " << png;
  EXPECT_EQ(pic.width(), 540);
  EXPECT_EQ(pic.height(), 960);
  std::set<uint32_t> colours;
  int lawn = 0, samples = 0;
  for (int y = 0; y < pic.height(); y += 5)
    for (int x = 0; x < pic.width(); x += 5) {
      Pixel p = pic.At(x, y);
      colours.insert((static_cast<uint32_t>(p.r * 31) << 10) |
                     (static_cast<uint32_t>(p.g * 31) << 5) | static_cast<uint32_t>(p.b * 31));
      lawn += p.grassy() ? 1 : 0;
      ++samples;
    }
  EXPECT_GT(colours.size(), 150u) << "the models' many colours";
  EXPECT_LT(lawn, samples * 23 / 25) << "models cover a part of the lawn";
}

}  // namespace
