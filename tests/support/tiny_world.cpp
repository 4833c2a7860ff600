/*
 * Writes a small content folder: three level texts, a catalogue that lists them as twelve levels,
 * and a link to the fonts.
 */
#include "support/tiny_world.hpp"

#include <filesystem>
#include <fstream>

namespace test {

namespace {

// Row 0 is the bottom: a swipe down drops the pieces from (1, 1) and (2, 1) into the gaps (1, 0)
// and (2, 0), joining the map roads at x = -1 and x = 4.
constexpr const char* kDrop = R"({
  "size": [4, 2],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [3, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [1, 1], "roads": [["L", "R"]]},
    {"cell": [2, 1], "roads": [["L", "R"]]}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [4, 0], "entry": "L"}]
})";

// Right slides the piece up to the roadless static block, over the gap.
constexpr const char* kTwoSwipes = R"({
  "size": [3, 2],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [2, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [2, 1], "static": true, "roads": []},
    {"cell": [0, 1], "roads": [["L", "R"]]}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]
})";

// A gap in the road that nothing can fill.
constexpr const char* kHopeless = R"({
  "size": [3, 1],
  "blocks": [{"cell": [0, 0], "static": true, "roads": [["L", "R"]]}],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]
})";

}  // namespace

TinyWorld::TinyWorld() {
  const std::filesystem::path root = folder_.Path();
  // The folder must exist first, as an ofstream does not create one.
  std::filesystem::create_directories(root / "levels");
  std::ofstream(root / "levels" / "drop.json") << kDrop;
  std::ofstream(root / "levels" / "two.json") << kTwoSwipes;
  std::ofstream(root / "levels" / "hopeless.json") << kHopeless;
  std::string levels;
  for (int id = 1; id <= 12; ++id) {
    const char* file = id == kHopelessLevel ? "hopeless" : id == kTwoSwipeLevel ? "two" : "drop";
    // The comma stands before each entry but the first, since JSON allows none after the last.
    levels += std::string(id > 1 ? ",\n" : "") + R"(    {"file": "levels/)" + file +
              R"(.json", "pointsToUnlock": 0, "movesTo3": 2, "movesTo2": 3})";
  }
  std::ofstream(root / "catalogue.json") << R"({"worlds": [{"name": "Test", "scoreToUnlock": 0, "levels": [
)" << levels << "\n]}]}\n";
  // remove_all deletes a link without following it, so TempFolder's cleanup leaves the shipped
  // fonts alone.
  std::filesystem::create_directory_symlink(std::filesystem::path(TILEPATH_CONTENT_DIR) / "fonts",
                                            root / "fonts");
}

}  // namespace test
