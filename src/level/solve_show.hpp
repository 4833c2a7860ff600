// The reward of a solve, played in the wait before the end-of-level menu: a
// light runs along every finished road from map road to map road, each join
// flashing as it passes, then the stars of this play pop in over the board
// one by one, each with a rising sound (a missing star shows as an outline,
// silently). The level controller starts it when the roads join, has the
// barriers blown up after it (kBarriersAt) and hides it when the end menu
// opens.
#pragma once

#include <cstdint>
#include <vector>

#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"

namespace tilepath {

class SolveShow : public engine::ComponentOf<SolveShow> {
 public:
  // The times of the show, in seconds from its start.
  static constexpr double kLightSeconds = 0.7;  // the longest road's light, end to end
  static constexpr double kStarsAt = 0.75;      // the first star
  static constexpr double kStarInterval = 0.2;  // then one star after the other
  static constexpr float kPopSeconds = 0.25f;   // a star grows in, past its size and back
  // When the controller blows up the barriers: after the stars, so that the
  // last star has popped before the first barrier goes (its 0.3 s delay).
  static constexpr double kBarriersAt = 1.1;

  engine::Ref<Map> map;
  engine::Ref<EffectsManager> effects;
  // Over the board, on the level's canvas: hidden until the show.
  engine::Ref<engine::Object> starsRoot;
  std::vector<engine::Ref<engine::Image>> stars;     // the earned stars' pictures
  std::vector<engine::Ref<engine::Image>> outlines;  // the missing stars' outlines
  // The light's look; one copy runs along each route.
  std::shared_ptr<const engine::Mesh> lightMesh;
  engine::Vec4 lightColour{1.0f, 0.95f, 0.7f, 1.0f};
  // The height of a route's level 0 and level 1 over the board's plane.
  float groundHeight = 0.3f;
  float bridgeHeight = 0.6f;

  // Starts the show for a solve that earned `points` (1 to 3).
  void Play(std::int32_t points);
  // Takes the stars away (the end menu shows them now).
  void Hide();

  bool Playing() const { return playing_; }
  int Flashes() const { return flashes_; }
  // How many stars have popped in so far (earned and missing).
  int StarsShown() const { return starsShown_; }
  // The lights under way (one per route while they run).
  const std::vector<engine::Ref<engine::Object>>& Lights() const { return lights_; }

  void RemapReferences(const engine::CloneMap& map) override;

 private:
  engine::Task Lights(std::vector<std::vector<Map::RoutePoint>> routes);
  engine::Task Stars(std::int32_t points);
  engine::Task Pop(engine::Ref<engine::Object> star);

  bool playing_ = false;
  int flashes_ = 0;
  int starsShown_ = 0;
  std::vector<engine::Ref<engine::Object>> lights_;
};

// Adds the show to a level scene being built: its stars on `canvas` (over
// the board), its lights and flashes on the board of `map`.
SolveShow& BuildSolveShow(engine::Object& canvas, Map* map, EffectsManager* effects);

}  // namespace tilepath
