// Draws the icon by supersampling each pixel: straight edges sit on pixel
// boundaries so the pillar and the ground stay sharp at 48 px, while the arc,
// the ball and the tile's rounded corners are smoothed. A light grey rim and
// a clear margin keep the black tile's shape visible on a dark panel.
#include "art/icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

struct Colour {
  float r, g, b, a;
};

constexpr Colour BLACK{0, 0, 0, 1};
constexpr Colour WHITE{255, 255, 255, 1};
constexpr Colour YELLOW{255, 255, 85, 1};  // the trail's colour in the game
constexpr Colour GREY{170, 170, 170, 1};   // the palette's light grey
constexpr Colour CLEAR{0, 0, 0, 0};

constexpr int SUBSAMPLES = 4;  // per axis, per pixel
constexpr int ARC_SEGMENTS = 64;

// The picture, in fractions of the icon's side.
constexpr double MARGIN = 1.0 / 32;  // clear, all round the tile
constexpr double RIM = 1.0 / 64;     // at least a pixel
constexpr double CORNER_RADIUS = 0.16;
constexpr double GROUND_Y = 0.80;
constexpr double PILLAR_LEFT = 0.56, PILLAR_RIGHT = 0.68;
constexpr double GAP_TOP = 0.27, GAP_BOTTOM = 0.53;
constexpr double JUMP_START_X = 0.10;     // where the ball left the ground
constexpr double APEX_Y = 0.40;           // the jump peaks in the gap's middle
constexpr double BALL_X = 0.85;           // the ball, past the pillar, falling
constexpr double TRAIL_WIDTH = 1.0 / 20;  // of the side
constexpr double BALL_RADIUS = 1.0 / 14;  // of the side
constexpr double GROUND_THICKNESS = 1.0 / 32;

struct Point {
  double x, y;
};

// The jump as a parabola with its apex over the pillar's middle.
double arc_y(double x) {
  const double apex_x = (PILLAR_LEFT + PILLAR_RIGHT) / 2;
  const double t = (x - apex_x) / (apex_x - JUMP_START_X);
  return APEX_Y + (GROUND_Y - APEX_Y) * t * t;
}

double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

class Picture {
 public:
  explicit Picture(int size) : size_(size) {
    // Pixel-aligned edges, in pixels, so that straight shapes stay crisp.
    const auto snap = [size](double f) { return std::round(f * size); };
    margin_ = std::max(1.0, snap(MARGIN));
    rim_ = std::max(1.0, RIM * size);
    ground_top_ = snap(GROUND_Y);
    ground_bottom_ = ground_top_ + std::max(1.0, snap(GROUND_THICKNESS));
    pillar_left_ = snap(PILLAR_LEFT);
    pillar_right_ = std::max(pillar_left_ + 2, snap(PILLAR_RIGHT));
    gap_top_ = snap(GAP_TOP);
    gap_bottom_ = snap(GAP_BOTTOM);
    for (int i = 0; i <= ARC_SEGMENTS; ++i) {
      const double x = JUMP_START_X + (BALL_X - JUMP_START_X) * i / ARC_SEGMENTS;
      arc_[i] = {x * size, arc_y(x) * size};
    }
    ball_ = arc_[ARC_SEGMENTS];
    trail_half_ = std::max(1.0, TRAIL_WIDTH * size) / 2;
    ball_radius_ = std::max(2.0, BALL_RADIUS * size);
  }

  // The colour at a point given in pixels, the top layer winning.
  Colour at(Point p) const {
    const double depth = depth_in_tile(p);
    if (depth < 0) return CLEAR;
    if (depth < rim_) return GREY;
    const double bx = p.x - ball_.x, by = p.y - ball_.y;
    if (bx * bx + by * by <= ball_radius_ * ball_radius_) return YELLOW;
    if (near_trail(p)) return YELLOW;
    if (p.y >= ground_top_ && p.y < ground_bottom_) return WHITE;
    const bool in_pillar = p.x >= pillar_left_ && p.x < pillar_right_ && p.y < ground_top_;
    const bool in_gap = p.y >= gap_top_ && p.y < gap_bottom_;
    if (in_pillar && !in_gap) return WHITE;
    return BLACK;
  }

 private:
  // How far inside the rounded tile's edge a point lies; negative outside.
  double depth_in_tile(Point p) const {
    const double r = CORNER_RADIUS * size_;
    const double low = margin_ + r, high = size_ - margin_ - r;
    const double cx = std::clamp(p.x, low, high);
    const double cy = std::clamp(p.y, low, high);
    if (cx == p.x && cy == p.y) {  // the straight part: the nearest side
      return std::min({p.x - margin_, size_ - margin_ - p.x, p.y - margin_, size_ - margin_ - p.y});
    }
    return r - std::hypot(p.x - cx, p.y - cy);
  }

  bool near_trail(Point p) const {
    if (p.y > arc_[0].y + trail_half_ || p.x < arc_[0].x - trail_half_ ||
        p.x > ball_.x + trail_half_) {
      return false;
    }
    for (int i = 0; i < ARC_SEGMENTS; ++i) {
      const Point a = arc_[i], b = arc_[i + 1];
      // Cheap box test first: most samples are nowhere near a given segment.
      if (p.x < std::min(a.x, b.x) - trail_half_ || p.x > std::max(a.x, b.x) + trail_half_ ||
          p.y < std::min(a.y, b.y) - trail_half_ || p.y > std::max(a.y, b.y) + trail_half_) {
        continue;
      }
      if (distance_to_segment(p, a, b) <= trail_half_) return true;
    }
    return false;
  }

  int size_;
  double margin_, rim_;
  double ground_top_, ground_bottom_, pillar_left_, pillar_right_, gap_top_, gap_bottom_;
  std::array<Point, ARC_SEGMENTS + 1> arc_{};
  Point ball_{};
  double trail_half_, ball_radius_;
};

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

void draw_icon(int size, std::uint8_t* rgba) {
  const Picture picture(size);
  constexpr float SAMPLES = SUBSAMPLES * SUBSAMPLES;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Average premultiplied colour so transparent samples add no tint.
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < SUBSAMPLES; ++sy) {
        for (int sx = 0; sx < SUBSAMPLES; ++sx) {
          const Point p{x + (sx + 0.5) / SUBSAMPLES, y + (sy + 0.5) / SUBSAMPLES};
          const Colour c = picture.at(p);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      std::uint8_t* out = rgba + (static_cast<std::size_t>(y) * size + x) * 4;
      out[0] = a > 0 ? to_byte(r / a) : 0;
      out[1] = a > 0 ? to_byte(g / a) : 0;
      out[2] = a > 0 ? to_byte(b / a) : 0;
      out[3] = to_byte(a / SAMPLES * 255);
    }
  }
}

void draw_maskable_icon(int size, std::uint8_t* rgba) {
  // The tile's rounded corners at 5/8 of the side stay inside that circle.
  const int inner = std::max(16, size * 5 / 8);
  const int offset = (size - inner) / 2;
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(inner) * inner * 4);
  draw_icon(inner, tile.data());
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::uint8_t* out = rgba + (static_cast<std::size_t>(y) * size + x) * 4;
      const int tx = x - offset, ty = y - offset;
      const bool on_tile = tx >= 0 && ty >= 0 && tx < inner && ty < inner;
      const std::uint8_t* in =
          on_tile ? &tile[(static_cast<std::size_t>(ty) * inner + tx) * 4] : nullptr;
      for (int c = 0; c < 3; ++c) out[c] = in ? static_cast<std::uint8_t>(in[c] * in[3] / 255) : 0;
      out[3] = 255;  // over black
    }
  }
}
