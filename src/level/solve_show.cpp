/*
 * Plays the reward for a solved level. Play resets the counters and starts two tasks side by side,
 * one moving lights along the finished routes and one revealing the stars; neither waits for the
 * other, and they write different fields. The star task starts a short pop for each picture and
 * alone ends the playing state. The builder at the end lays out the pictures these tasks look up
 * by index.
 */
#include "level/solve_show.hpp"

#include <algorithm>
#include <utility>

#include "engine/engine.hpp"
#include "sound/sound_request.hpp"
#include "ui/picture_kit.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

void SolveShow::RemapReferences(const engine::CloneMap& clones) {
  clones.Remap(map);
  clones.Remap(effects);
  clones.Remap(starsRoot);
  for (auto& star : stars) clones.Remap(star);
  for (auto& outline : outlines) clones.Remap(outline);
}

void SolveShow::Play(std::int32_t points) {
  playing_ = true;
  flashes_ = 0;
  starsShown_ = 0;
  StartTask(Lights(map ? map->FinishedRoutes() : std::vector<std::vector<Map::RoutePoint>>{}));
  StartTask(Stars(points));
}

void SolveShow::Hide() {
  if (starsRoot) starsRoot->SetActive(false);
}

engine::Task SolveShow::Lights(std::vector<std::vector<Map::RoutePoint>> routes) {
  // Each route's distance along it at every point.
  std::vector<std::vector<float>> along(routes.size());
  float longest = 0.0f;
  for (std::size_t r = 0; r < routes.size(); ++r) {
    float covered = 0.0f;
    // Running totals: points at steps of 1 and then 2 units give 0, 1, 3.
    for (std::size_t i = 0; i < routes[r].size(); ++i) {
      if (i > 0) covered += glm::distance(routes[r][i - 1].at, routes[r][i].at);
      along[r].push_back(covered);
    }
    longest = std::max(longest, covered);
  }
  lights_.clear();
  for (std::size_t r = 0; r < routes.size(); ++r) {
    engine::Object& light = GetScene().CreateObject("solve light");
    auto& renderer = light.AddComponent<engine::MeshRenderer>();
    renderer.mesh = lightMesh;
    renderer.material.colour = lightColour;
    renderer.material.lit = false;
    lights_.emplace_back(&light);
  }
  std::vector<std::size_t> flashed(routes.size(), 0);  // the points passed so far
  const auto height = [this](float level) { return groundHeight + (bridgeHeight - groundHeight) * level; };
  // All lights run at one speed: the longest road's takes kLightSeconds.
  const float speed = longest > 0.0f ? longest / static_cast<float>(kLightSeconds) : 1.0f;
  float t = 0.0f;
  while (true) {
    // The last pass uses exactly the longest length, so rounding in speed times time cannot leave
    // an end join without its flash.
    const bool last = t >= static_cast<float>(kLightSeconds);
    const float reach = last ? longest : speed * t;
    for (std::size_t r = 0; r < routes.size(); ++r) {
      const std::vector<Map::RoutePoint>& route = routes[r];
      // An empty route has no last point, and size() - 1 below would wrap round.
      if (route.empty()) continue;
      // The joins passed flash, once each.
      while (flashed[r] < route.size() && along[r][flashed[r]] <= reach) {
        const Map::RoutePoint& point = route[flashed[r]];
        if (point.join && effects) {
          effects->FlashAt({point.at.x, height(static_cast<float>(point.level)), point.at.y});
          ++flashes_;
        }
        ++flashed[r];
      }
      // The light between the last point passed and the next.
      const std::size_t next = std::min(flashed[r], route.size() - 1);
      // The first point lies at distance 0 and is passed at once, so only a one-point route gets
      // next = 0; its span is then 0 and k is 1.
      const std::size_t from = next > 0 ? next - 1 : 0;
      const float span = along[r][next] - along[r][from];
      // Between points at 1 and 3, a reach of 2.5 gives 0.75. On a shorter route that has ended,
      // the clamp holds the light at its last point.
      const float k = span > 0.0f ? std::clamp((reach - along[r][from]) / span, 0.0f, 1.0f) : 1.0f;
      const engine::Vec2 at = glm::mix(route[from].at, route[next].at, k);
      // Blending the level makes the light climb gradually: halfway from level 0 to 1 it is at
      // 0.45 with the default heights.
      const float level =
          glm::mix(static_cast<float>(route[from].level), static_cast<float>(route[next].level), k);
      if (engine::Object* light = lights_[r].Get()) light->SetLocalPosition({at.x, height(level), at.y});
    }
    if (last) break;
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
  for (auto& light : lights_) {
    if (light) light->Destroy();
  }
  lights_.clear();
}

engine::Task SolveShow::Stars(std::int32_t points) {
  co_await engine::WaitSeconds(kStarsAt);
  if (starsRoot) starsRoot->SetActive(true);
  // With 2 points, places 0 and 1 pop as stars and place 2 as an outline.
  for (std::size_t i = 0; i < 3; ++i) {
    const bool earned = static_cast<std::int32_t>(i) < points;
    engine::Image* shown = nullptr;
    if (earned && i < stars.size()) shown = stars[i].Get();
    if (!earned && i < outlines.size()) shown = outlines[i].Get();
    // An earned star's picture lies on a holder with its shadow.
    engine::Object* popped = shown ? &shown->GetObject() : nullptr;
    // Pop the holder, because it is the object that was hidden and it carries the shadow too. An
    // outline sits directly under the stars' root, so going up from it would scale the whole row.
    if (popped && earned && popped->Parent()) popped = popped->Parent();
    if (popped) StartTask(Pop(popped));
    if (earned) RequestSound(SoundType::Star);
    ++starsShown_;
    if (i < 2) co_await engine::WaitSeconds(kStarInterval);
  }
  // Wait out the last pop, so playing ends about 0.75 + 2 * 0.2 + 0.25 = 1.4 s after the start.
  co_await engine::WaitSeconds(kPopSeconds);
  playing_ = false;
}

engine::Task SolveShow::Pop(engine::Ref<engine::Object> star) {
  float t = 0.0f;
  // The scale is set to 0 before the first wait, so the star is not drawn at full size first. The
  // loop tests the reference again after each frame, as the star may be gone by then.
  star->SetActive(true);
  while (star) {
    // At 0.2 s, u is 0.8 and the scale 1.125; at u = 1 it is exactly 1, set before the loop ends.
    const float u = std::min(1.0f, t / kPopSeconds);
    // Grows to 125 % by 60 % of the pop, then settles at its size.
    const float k = u < 0.6f ? 1.25f * u / 0.6f : 1.25f - 0.25f * (u - 0.6f) / 0.4f;
    star->SetLocalScale(engine::Vec3(k));
    if (u >= 1.0f) break;
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
}

SolveShow& BuildSolveShow(engine::Object& canvas, Map* map, EffectsManager* effects) {
  namespace kit = ui_kit;
  const GamePictures& pictures = SharedPictures();
  // The show itself stays active; its stars are hidden until they pop in.
  engine::Object& holder = kit::Stretched(canvas, "solve show");
  auto& show = holder.AddComponent<SolveShow>();
  engine::Object& root = kit::Placed(holder, "solve stars", {0.5f, 0.5f}, {900, 300}, {0, 0});
  show.map = map;
  show.effects = effects;
  show.starsRoot = &root;
  show.lightMesh = engine::Mesh::Sphere(0.14f, 8, 12);
  for (int i = 0; i < 3; ++i) {
    const engine::Vec2 at{-280.0f + 280.0f * static_cast<float>(i), i == 1 ? 30.0f : 0.0f};
    engine::Object& star = kit::Placed(root, "solve star", {0.5f, 0.5f}, {240, 240}, at);
    engine::Object& shadow = kit::Stretched(star, "shadow", {8, -12}, {-8, 12});
    kit::PictureOn(shadow, pictures.star, {0.0f, 0.0f, 0.0f, 0.35f});
    engine::Object& face = kit::Stretched(star, "face");
    // Keeps the face, whose parent is the holder; Stars relies on that step up.
    show.stars.emplace_back(&kit::PictureOn(face, pictures.star, kit::kStarEarned));
    // Hidden one by one as well, since the root is switched on before the first pop and would
    // otherwise show all three at once.
    star.SetActive(false);
    engine::Object& outline = kit::Placed(root, "solve star outline", {0.5f, 0.5f}, {240, 240}, at);
    show.outlines.emplace_back(&kit::PictureOn(outline, pictures.starOutline, kit::kStarMissing));
    outline.SetActive(false);
  }
  root.SetActive(false);
  return show;
}

}  // namespace tilepath
