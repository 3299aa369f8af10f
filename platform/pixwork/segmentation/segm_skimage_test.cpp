// The segmentation against scikit-image on the same pictures, written as PNG
// (oracles/segm_oracle.py): object counts, areas, centres, the Otsu threshold, the
// splits of touching pairs, and perimeters within 10 % (the estimators differ).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "pixwork/oracle_support.h"
#include "segm_test_pictures.h"

namespace {

using namespace segm_test;
using pixwork_test::Picture;

// The picture as a PNG (R, G, B as displayed).
void WritePng(Picture& p, const std::string& path) {
  // Channel 0 is blue both in Picture::get and in the B, G, R order that imwrite expects, so the
  // loop copies the channels without swapping them.
  cv::Mat bgr(p.height(), p.width(), CV_8UC3);
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      for (int c = 0; c < 3; ++c) bgr.at<cv::Vec3b>(y, x)[c] = uint8_t(p.get(x, y, c));
  ASSERT_TRUE(cv::imwrite(path, bgr));
}

// The oracle's JSON answer; fails the test with the oracle's own message (which names a
// missing package) when it does not run.
nlohmann::json Oracle(Picture& p, const std::string& mode, const SegmClassParam* ranges = nullptr) {
  // Declared before the streams, so it is destroyed after them, when the log and the answer are
  // closed again.
  pixwork_test::ScratchFolder folder;
  EXPECT_FALSE(folder.path().empty());
  const std::string png = (folder.path() / "in.png").string(), out = (folder.path() / "out.json").string(),
                    log = (folder.path() / "oracle.log").string();
  WritePng(p, png);
  std::ostringstream command;
  command << PIXWORK_PYTHON << ' ' << PIXWORK_SEGM_ORACLE << ' ' << mode << ' ' << png << ' ' << out;
  if (ranges) {
    // A minimum and maximum each for R, G and B; the oracle takes them by position. The Otsu mode
    // is called without ranges.
    command << ' ' << ranges->rmin << ' ' << ranges->rmax << ' ' << ranges->gmin << ' ' << ranges->gmax << ' '
            << ranges->bmin << ' ' << ranges->bmax;
  }
  command << " 2> " << log;
  const int status = std::system(command.str().c_str());
  std::ifstream messages(log);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string said((std::istreambuf_iterator<char>(messages)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << "the oracle did not run: " << said;
  std::ifstream answer(out);
  // A missing answer gives a null value and malformed JSON a discarded one. contains() is false
  // for both, so the callers' ASSERT_TRUE stops the test before any field is read.
  if (!answer) return {};
  return nlohmann::json::parse(answer, nullptr, false);
}

// 1000 x 800 grey with 300 red discs and ellipses that touch nothing.
Picture RandomShapes() {
  Picture p(1000, 800, 24);
  Fill(p, kGrey);
  // The fixed seed gives the same 300 shapes in each run, as the output of mt19937 is set by the
  // standard.
  std::mt19937 rng(11);
  struct Placed {
    double x, y, r;
  };
  std::vector<Placed> placed;
  while (placed.size() < 300) {
    const double a = 3 + rng() % 10, b = 3 + rng() % 10, angle = double(rng() % 180) * M_PI / 180;
    const double r = std::max(a, b);
    // Keeps the whole shape inside: with r = 12, cx runs from 14 to 985, so the shape ends at 997
    // at the latest.
    const double cx = r + 2 + double(rng() % unsigned(1000 - 2 * r - 4)), cy = r + 2 + double(rng() % unsigned(800 - 2 * r - 4));
    bool clear = true;
    // Compares the enclosing circles, with more than 3 pixels between them, so that no two shapes
    // can merge into one object.
    for (const Placed& q : placed) clear = clear && std::hypot(q.x - cx, q.y - cy) > q.r + r + 3;
    if (!clear) continue;
    placed.push_back({cx, cy, r});
    const double c = std::cos(angle), s = std::sin(angle);
    ForDisc(1000, 800, cx, cy, r, [&](int x, int y) {
      // Turns the pixel into the ellipse's own axes and scales by the semi-axes. The circle of
      // radius r, the longer one, encloses the ellipse, so testing its pixels is enough.
      const double u = ((x - cx) * c + (y - cy) * s) / a, v = (-(x - cx) * s + (y - cy) * c) / b;
      if (u * u + v * v <= 1) SetRgb(p, x, y, kRed);
    });
  }
  return p;
}

void ExpectAgreement(const char* name, Picture& p, const SegmClassParam& cls) {
  // The oracle has to come first: Segment draws its outlines into the same picture, and the PNG
  // must show the input.
  const nlohmann::json answer = Oracle(p, "label", &cls);
  ASSERT_TRUE(answer.contains("objects")) << name;
  Handle h(p);
  ASSERT_EQ(Segment(h.h, p, {cls}), 0);
  const std::vector<SegmObject> ours = Objects(h.h);
  ASSERT_EQ(ours.size(), answer["objects"].size()) << name;
  double ratio = 0, areaDifference = 0;
  for (const auto& o : answer["objects"]) {
    const double x = o["x"], y = o["y"];
    // Order may differ between the two sides, so objects are paired by centre, within 1 pixel on
    // each axis.
    const auto at = std::find_if(ours.begin(), ours.end(), [&](const SegmObject& m) {
      return std::abs(m.centreX - x) < 1 && std::abs(m.centreY - y) < 1;
    });
    ASSERT_NE(at, ours.end()) << name << " " << x << "," << y;
    EXPECT_EQ(at->area, double(o["area"])) << name << " " << x << "," << y;
    areaDifference += std::abs(at->area - double(o["area"]));
    const double theirs = o["perimeter"];
    // Guards the division; an object whose reference perimeter is 0 is compared by centre and area
    // alone.
    if (theirs > 0) {
      EXPECT_NEAR(at->perimeter / theirs, 1.0, 0.10) << name << " " << x << "," << y;
      ratio += at->perimeter / theirs;
    }
  }
  std::printf("%s: %zu objects, mean area difference %.3f, mean perimeter ratio %.4f, scikit-image %.3f s\n", name,
              ours.size(), areaDifference / double(ours.size()), ratio / double(ours.size()),
              double(answer["seconds"]));
}

TEST(SegmSkimage, ComponentsAreasCentresAndPerimetersAgree) {
  ClassesPicture c;
  ExpectAgreement("discs", c.picture, kRedClass);
  // A second picture, because the first one now carries the outlines of the disc run.
  ClassesPicture squares;
  ExpectAgreement("squares", squares.picture, kBlueClass);
  Picture shapes = RandomShapes();
  ExpectAgreement("random shapes", shapes, kRedClass);
}

TEST(SegmSkimage, OtsuThresholdsAgreeWithinOneLevel) {
  for (unsigned level : {60u, 190u}) {
    OtsuPicture o(level);
    const nlohmann::json answer = Oracle(o.picture, "otsu");
    ASSERT_TRUE(answer.contains("threshold"));
    Handle h(o.picture);
    // The mask is 1 everywhere, so that the threshold comes from the whole picture, as the
    // oracle's does.
    const cv::Mat all = cv::Mat::ones(o.picture.height(), o.picture.width(), CV_8U);
    const int ours = pixwork::segm::OtsuThreshold(h.engine().Grey(), all, 255);
    EXPECT_NEAR(ours, double(answer["threshold"]), 1.0) << level;
  }
}

TEST(SegmSkimage, TouchingPairsSplitAlike) {
  Pairs pairs;
  const SegmClassParam white = Ranges(0, 200, 255, 200, 255, 200, 255);
  const nlohmann::json answer = Oracle(pairs.picture, "watershed", &white);
  ASSERT_TRUE(answer.contains("count"));
  // Scene 1 splits touching objects even for a plain range class; in scene 0 the pairs would stay
  // whole and the count would be halved.
  Handle h(pairs.picture, {1, 0, 0, 0});
  ASSERT_EQ(Segment(h.h, pairs.picture, {white}), 0);
  EXPECT_EQ(Objects(h.h).size(), size_t(answer["count"]));
}

}  // namespace
