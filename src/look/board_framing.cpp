#include "look/board_framing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render.hpp"
#include "look/screen_layout.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;
// How far under its top a plate is shown in full (its deeper parts, piles
// standing in the water, may leave the screen).
constexpr float kPlateDepth = 0.5f;
constexpr float kBoardTop = 0.85f;  // over a bridge's rails
constexpr float kRoadTop = 1.1f;    // over a barrier on a bridge
constexpr float kWidestFieldOfView = 110.0f;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

struct Axes {
  Vec3 right, up, forward;
};

Axes AxesOf(const Quat& rotation) {
  return {rotation * Vec3{1.0f, 0.0f, 0.0f}, rotation * Vec3{0.0f, 1.0f, 0.0f},
          rotation * Vec3{0.0f, 0.0f, 1.0f}};
}

// The camera at the given field of view that frames `outline` in the area
// (in view tangents: left, right, bottom, top), as close as it can.
BoardView FrameAt(const std::vector<Vec3>& outline, const Vec2& areaMin, const Vec2& areaMax, float aspect,
                  float fieldOfView) {
  const Quat rotation = engine::Euler(kViewPitch, 0.0f, 0.0f);
  const Axes axes = AxesOf(rotation);
  const float tanV = std::tan(Radians(fieldOfView) * 0.5f);
  const float tanH = tanV * aspect;
  const float left = areaMin.x * tanH;
  const float right = areaMax.x * tanH;
  const float bottom = areaMin.y * tanV;
  const float top = areaMax.y * tanV;
  // For a camera `back` along its forward axis, a point at depth d shows
  // inside the area when its offset across, less the camera's, lies between
  // left·d and right·d: each point bounds the camera's offset on both sides.
  struct Bounds {
    bool fits;
    Vec2 offset;
  };
  const auto fit = [&](float back) {
    float loX = -1e30f, hiX = 1e30f, loY = -1e30f, hiY = 1e30f;
    for (const Vec3& p : outline) {
      const float depth = glm::dot(p, axes.forward) - back;
      if (depth <= 0.1f) return Bounds{false, {}};
      const float x = glm::dot(p, axes.right);
      const float y = glm::dot(p, axes.up);
      loX = std::max(loX, x - right * depth);
      hiX = std::min(hiX, x - left * depth);
      loY = std::max(loY, y - top * depth);
      hiY = std::min(hiY, y - bottom * depth);
    }
    return Bounds{loX <= hiX && loY <= hiY, {(loX + hiX) * 0.5f, (loY + hiY) * 0.5f}};
  };
  float nearest = 1e30f;
  for (const Vec3& p : outline) nearest = std::min(nearest, glm::dot(p, axes.forward));
  float far = nearest - 400.0f;
  float near = nearest - 0.2f;
  for (int step = 0; step < 50; ++step) {
    const float middle = (far + near) * 0.5f;
    (fit(middle).fits ? far : near) = middle;
  }
  const Vec2 offset = fit(far).offset;
  return {axes.right * offset.x + axes.up * offset.y + axes.forward * far, rotation, fieldOfView};
}

bool LineInView(const BoardView& view, float aspect, const HiddenLine& line) {
  const float length = glm::distance(line.from, line.to);
  const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.1f)));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    if (InView(view, aspect, glm::mix(line.from, line.to, t), line.radius + 0.05f)) return true;
  }
  return false;
}

}  // namespace

std::vector<Vec3> BoardOutline(const engine::Mesh& plate, const Vec3& plateAt, IVec2 size,
                               const std::vector<IVec2>& mapRoadCells) {
  std::vector<Vec3> points;
  for (const engine::Vertex& vertex : plate.Vertices()) {
    if (vertex.position.y > -kPlateDepth) points.push_back(plateAt + vertex.position);
  }
  const auto box = [&](Vec2 min, Vec2 max, float below, float above) {
    for (const float x : {min.x, max.x}) {
      for (const float z : {min.y, max.y}) {
        for (const float y : {below, above}) points.push_back({x, y, z});
      }
    }
  };
  box(Vec2{0.0f}, Vec2(size), 0.0f, kBoardTop);
  for (const IVec2& cell : mapRoadCells) box(Vec2(cell), Vec2(cell) + Vec2{1.0f}, 0.0f, kRoadTop);
  return points;
}

bool InView(const BoardView& view, float aspect, const Vec3& centre, float radius) {
  const Axes axes = AxesOf(view.rotation);
  const Vec3 v = centre - view.position;
  const float x = glm::dot(v, axes.right);
  const float y = glm::dot(v, axes.up);
  const float z = glm::dot(v, axes.forward);
  if (z < -radius) return false;
  const float tanV = std::tan(Radians(view.fieldOfView) * 0.5f);
  const float tanH = tanV * aspect;
  // Beyond one of the four sides of the view by more than the radius.
  const float across = std::sqrt(1.0f + tanH * tanH);
  const float upDown = std::sqrt(1.0f + tanV * tanV);
  return (std::abs(x) - tanH * z) / across <= radius && (std::abs(y) - tanV * z) / upDown <= radius;
}

BoardView FrameBoard(const std::vector<Vec3>& outline, const std::vector<HiddenLine>& hidden, float aspect,
                     const engine::Rect& area) {
  aspect = std::max(aspect, 0.05f);
  // The area in view coordinates (-1 to 1), less its margins.
  const Vec2 margin = area.Size() * kFramingMargin;
  const Vec2 areaMin = (area.min + margin) * 2.0f - Vec2{1.0f};
  const Vec2 areaMax = (area.max - margin) * 2.0f - Vec2{1.0f};
  float fieldOfView = std::max(kLeastFieldOfView,
                               2.0f * std::atan(std::tan(Radians(kLeastHalfWidth)) / aspect) * 180.0f / kPi);
  for (;; fieldOfView += 2.0f) {
    const BoardView view = FrameAt(outline, areaMin, areaMax, aspect, fieldOfView);
    const bool shows = std::any_of(hidden.begin(), hidden.end(),
                                   [&](const HiddenLine& line) { return LineInView(view, aspect, line); });
    if (!shows || fieldOfView >= kWidestFieldOfView) return view;
  }
}

void BoardFraming::Fit(IVec2 screen) {
  const float aspect = screen.x > 0 && screen.y > 0
                           ? static_cast<float>(screen.x) / static_cast<float>(screen.y)
                           : 9.0f / 16.0f;
  engine::Rect area = (this->area ? this->area : BoardArea)(screen);
  const engine::Vec2 canvas = CanvasSizeFor(screen);
  const float foot = IsLandscape(screen) ? footSideways : footUpright;
  if (foot > 0.0f && canvas.y > 0.0f) {
    const float share = area.min.y + foot / canvas.y;
    // Never less than half the area: a tall panel on a small screen
    // overlaps the board rather than squeezing it away.
    area.min.y = std::min(std::max(area.min.y, share), (area.min.y + area.max.y) * 0.5f);
  }
  const BoardView view = FrameBoard(outline, hidden, aspect, area);
  GetObject().SetLocalPosition(view.position);
  GetObject().SetLocalRotation(view.rotation);
  if (auto* camera = GetComponent<engine::Camera>()) camera->fieldOfView = view.fieldOfView;
}

}  // namespace tilepath
