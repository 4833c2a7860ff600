// The catalogue reader: a catalogue it accepts is laid out as the game relies
// on (twelve levels a world, scenes in order after the menu, thresholds in
// order), and one it refuses gets one short error line.
#include <string>

#include "error_line.hpp"
#include "progress/catalogue.hpp"
#include "targets.hpp"

namespace tilepath::fuzz {

std::string FuzzCatalogue(std::string_view bytes) {
  std::string error;
  const std::optional<WorldList> list = ParseCatalogue(std::string(bytes), "fuzz.json", error);
  if (!list) return CheckErrorLine(error, "fuzz.json");
  if (list->worlds.empty()) return "a catalogue without worlds";
  std::int32_t scene = 1;
  for (std::size_t w = 0; w < list->worlds.size(); ++w) {
    const WorldData& world = list->worlds[w];
    const std::string place = "world " + std::to_string(w);
    if (world.ID != static_cast<std::int32_t>(w)) return place + ": ID out of order";
    if (world.levels.size() != static_cast<std::size_t>(kLevelsPerWorld)) return place + ": not 12 levels";
    for (std::size_t l = 0; l < world.levels.size(); ++l) {
      const LevelData& level = world.levels[l];
      const std::string at = place + ", level " + std::to_string(l);
      if (level.ID != static_cast<std::int32_t>(l + 1)) return at + ": ID out of order";
      if (level.SceneID != scene++) return at + ": scene out of order";
      if (level.file.empty()) return at + ": no file";
      if (level.movesTo3 < 1) return at + ": movesTo3 below 1";
      if (level.movesTo3 > level.movesTo2) return at + ": movesTo3 above movesTo2";
      if (FindLevelByScene(*list, level.SceneID) != &level) return at + ": not found by its scene";
    }
  }
  return {};
}

}  // namespace tilepath::fuzz
