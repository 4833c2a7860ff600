// The level file reader: a file it accepts keeps every rule of
// docs/levels.md, and one it refuses gets one short error line.
#include <algorithm>
#include <string>

#include "error_line.hpp"
#include "format/level_file.hpp"
#include "targets.hpp"
#include "tools/level_checker.hpp"

namespace tilepath::fuzz {

namespace {

using engine::IVec2;

std::string At(const char* what, std::size_t index) {
  return std::string(what) + " " + std::to_string(index);
}

// The rules the level checker does not look at again.
std::string CheckReaderRules(const LevelFile& level) {
  // Summed over every block, because the limit on road ends is for the whole level and can only be
  // judged after the loop.
  std::size_t ends = 0;
  for (std::size_t b = 0; b < level.blocks.size(); ++b) {
    const LevelBlock& block = level.blocks[b];
    if (block.roads.size() > LevelFile::kMaxPieces) return At("too many pieces on block", b);
    for (const Road& road : block.roads) {
      if (road.ends.empty()) return At("an empty road piece on block", b);
      ends += road.ends.size();
      for (auto it = road.ends.begin(); it != road.ends.end(); ++it) {
        // The search starts at the front and stops at the first equal end, so any result other
        // than the current position means a repeat. With ends A, B, A the third one finds position
        // 0 instead of 2.
        if (std::find(road.ends.begin(), it, *it) != it) return At("an end twice in a piece of block", b);
      }
    }
  }
  if (ends > LevelFile::kMaxRoadEnds)
    return "more than " + std::to_string(LevelFile::kMaxRoadEnds) + " road ends";
  if (level.barriers.size() > LevelFile::kMaxBarriers) return "too many barriers";
  for (std::size_t i = 0; i < level.barriers.size(); ++i) {
    const IVec2 cell = level.barriers[i];
    // Barriers may stand in the ring one cell wide around the board: with a size of 5 by 4, x runs
    // from -1 to 5 and y from -1 to 4.
    if (cell.x < -1 || cell.y < -1 || cell.x > level.size.x || cell.y > level.size.y) {
      return At("barrier further out than one step around the board:", i);
    }
  }
  if (level.effects < 0 || level.effects > LevelFile::kMaxEffects) return "effects out of range";
  for (std::size_t i = 0; i < level.fields.size(); ++i) {
    const LevelField& field = level.fields[i];
    if (field.kind == FieldKind::Teleporter) {
      // A teleporter's partner is an index into the same field list; every other kind of field
      // must hold -1, meaning none.
      if (field.partner < 0 || static_cast<std::size_t>(field.partner) >= level.fields.size()) {
        return At("no partner for teleporter", i);
      }
    } else if (field.partner != -1) {
      return At("a partner for a field that is no teleporter:", i);
    }
  }
  return {};
}

}  // namespace

std::string FuzzLevelFile(std::string_view bytes) {
  std::string error;
  const std::optional<LevelFile> level = ParseLevelFile(bytes, "fuzz.json", error);
  // Refusing the bytes is a normal outcome; only a badly formed error line counts as a finding.
  if (!level) return CheckErrorLine(error, "fuzz.json");
  if (!error.empty()) return "an error beside an accepted level: " + error.substr(0, 80);
  // The checker's layout rules hold for every file the reader accepts.
  const std::vector<std::string> faults = LayoutFaults(*level);
  // One fault is enough to fail the input, so only the first is reported, cut to 120 bytes.
  if (!faults.empty()) return "accepted, but the checker finds " + faults.front().substr(0, 120);
  return CheckReaderRules(*level);
}

}  // namespace tilepath::fuzz
