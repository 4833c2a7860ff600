// The level being made in the editor: a level file and the edits a player
// makes to it by touch (place, tap again to cycle or turn, drag to move,
// the bin), each kept only when the level still keeps every rule of a level
// file, with undo and redo. Plain data and no scene: the editor's scene
// draws it and hands it the taps.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "format/level_file.hpp"

namespace tilepath {

// What a tap puts down. The road tools put a piece on a block (a loose
// block when the cell has none); tapping the same piece again turns it, then
// lifts it to the bridge level.
enum class EditTool {
  LooseBlock,
  FixedBlock,
  Rock,
  Straight,
  Curve,
  Junction,
  Crossing,
  DeadEnd,
  Rotor,
  Stopper,
  Belt,
  Teleporter,
  WreckingBall,
  MapRoad,
  Barrier,
  Bin,
};
inline constexpr std::size_t kEditTools = static_cast<std::size_t>(EditTool::Bin) + 1;

// The palette's word for a tool: "Block", "Fixed", "Rock", "Straight", ...
const char* EditToolName(EditTool tool);

// Why an edit was refused: the reader's or the checker's sentence, and the
// cell it names, when it names one.
struct EditFault {
  std::string sentence;
  std::optional<engine::IVec2> cell;
};

// The cell a fault's place ("/blocks/2/roads/0", "/fields/1", "/mapRoads/0",
// "/barriers/3") names in `level`; nothing for "/" or a place that names
// none.
std::optional<engine::IVec2> FaultCell(const LevelFile& level, const std::string& place);
// Splits a checker's "PLACE: WHAT" into the sentence and its cell.
EditFault FaultAt(const LevelFile& level, const std::string& placeAndWhat);

class LevelDraft {
 public:
  static constexpr int kMinSide = 3;
  static constexpr int kMaxTouchSide = 8;  // larger boards come from files

  explicit LevelDraft(engine::IVec2 size = {6, 6});
  // Starts from a level the reader accepted.
  explicit LevelDraft(LevelFile level);

  const LevelFile& Level() const { return history_[at_]; }

  // Each edit returns nothing when it was made (or changed nothing), else
  // why it was refused; a refused edit leaves the level as it was.
  // `cell` is a cell of the board or, for map roads and barriers, one step
  // outside it.
  std::optional<EditFault> Tap(EditTool tool, engine::IVec2 cell);
  // Moves the block on `from` (or, without one, its field; outside the
  // board, its map road) to `to`.
  std::optional<EditFault> Move(engine::IVec2 from, engine::IVec2 to);
  // Grows or shrinks the board (kMinSide to kMaxTouchSide each way); what
  // falls off goes, and the map roads of the right and upper edges follow
  // them.
  std::optional<EditFault> Resize(engine::IVec2 size);
  // Puts another level in its place (a pasted code, an opened file); one
  // edit, undone like the others.
  std::optional<EditFault> Replace(const LevelFile& level);

  bool CanUndo() const { return at_ > 0; }
  bool CanRedo() const { return at_ + 1 < history_.size(); }
  bool Undo();
  bool Redo();

  // A teleporter waiting for its partner: the level can be saved and
  // tried only once every teleporter has one.
  bool HasLoneTeleporter() const;

 private:
  std::optional<EditFault> Commit(LevelFile next);

  std::vector<LevelFile> history_;
  std::size_t at_ = 0;
};

}  // namespace tilepath
