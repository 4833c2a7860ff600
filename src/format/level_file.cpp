/*
 * Turns the JSON text of a level into a LevelFile, or into one error sentence that names the file
 * and the place in it. LoadLevelFile checks that the file exists and is not too large, reads it
 * and hands the text to ParseLevelFile, which parses the JSON and runs one LevelReader over it.
 * The reader takes the grid size first, because the checks of cells, belts, map roads and barriers
 * measure against it, and tests teleporter pairs and belt loops once the whole field list is in. A
 * level that fails part way is dropped, so callers get a complete level or nothing. ParseEnd and
 * FormatEnd translate road ends through one shared direction table.
 */
#include "format/level_file.hpp"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/files.hpp"
#include "engine/json_read.hpp"

namespace tilepath {

namespace {

using Json = nlohmann::json;
using engine::ChildPlace;
using engine::IVec2;
using engine::IVec3;

// One row of the table that ParseEnd reads from letter to step and FormatEnd from step to letter,
// so the two stay each other's inverse. U adds 1 to y, so rows count upwards from (0, 0).
struct Direction {
  char letter;
  IVec2 step;
};
constexpr Direction kDirections[] = {{'R', {1, 0}}, {'L', {-1, 0}}, {'U', {0, 1}}, {'D', {0, -1}}};

// Shared by the JSON reading in ParseLevelFile and the size refusal in LoadLevelFile, so both work
// from the same byte limit and the same name for the document.
constexpr engine::JsonTextRules kLevelRules{
    .document = "a level file",
    .maxBytes = LevelFile::kMaxFileBytes,
    .maxDepth = LevelFile::kMaxDepth,
    .comments = true,
    .whenEmpty = "a level needs at least {\"size\": [w, h]}",
};

// The kinds ReadField tries against the "kind" text. A new kind has to be added here as well as in
// FieldKindName, or files that use it are refused as unknown.
const FieldKind kKinds[] = {FieldKind::Belt, FieldKind::Rotor, FieldKind::Stopper, FieldKind::Teleporter,
                            FieldKind::WreckingBall};

std::string CellText(const IVec2& cell) {
  return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

// Reads the parts of a level out of its JSON, stopping at the first rule
// broken; `error` then holds "PLACE: WHAT".
class LevelReader {
 public:
  // Keeps a reference, so the string must outlive the reader. The occupancy grids and the road end
  // count belong to one level, so each level gets a fresh reader.
  explicit LevelReader(std::string& error) : error_(error) {}

  // Fills `level` in a fixed order: size, blocks, fields, the checks across all fields, map roads,
  // barriers, effects, tip. On false, `level` may be half filled and must not be used.
  bool Read(const Json& root, LevelFile& level) {
    if (!root.is_object())
      return Fail(
          "", "a level file holds one object, {\"size\": [w, h], ...}, not " + engine::DescribeJson(root));
    if (!Keys(root, "", "a level", {"size", "blocks", "fields", "mapRoads", "barriers", "effects", "tip"}))
      return false;
    // This test has to come before root["size"]: on a const object, nlohmann's operator[] requires
    // the key to exist.
    if (!root.contains("size")) return Fail("", "missing \"size\": the grid's columns and rows, [w, h]");
    if (!Pair(root["size"], "/size", "the grid's columns and rows [w, h]", level.size)) return false;
    if (level.size.x < 1 || level.size.y < 1 || level.size.x > LevelFile::kMaxSide ||
        level.size.y > LevelFile::kMaxSide) {
      return Fail("/size", "a grid has 1 to " + std::to_string(LevelFile::kMaxSide) +
                               " columns and rows, not " + std::to_string(level.size.x) + " x " +
                               std::to_string(level.size.y));
    }
    // From here on Inside and On work; before this the size is 0 x 0 and no cell counts as inside.
    // Blocks and fields get separate grids, so a block may stand on a field's cell while two
    // blocks or two fields may not share one.
    size_ = level.size;
    const std::size_t cells = static_cast<std::size_t>(size_.x) * static_cast<std::size_t>(size_.y);
    blockAt_.assign(cells, -1);
    fieldAt_.assign(cells, -1);
    if (!List(root, "blocks",
              [&](const Json& item, const std::string& place) { return ReadBlock(item, place, level); })) {
      return false;
    }
    if (!List(root, "fields",
              [&](const Json& item, const std::string& place) { return ReadField(item, place, level); })) {
      return false;
    }
    // Runs after the whole list is read, because a teleporter's partner or the next belt of a
    // chain may come later in the file than the field that refers to it.
    if (!PairTeleporters(level) || !CheckBeltLoops(level)) return false;
    if (!List(root, "mapRoads",
              [&](const Json& item, const std::string& place) { return ReadMapRoad(item, place, level); })) {
      return false;
    }
    if (root.contains("barriers")) {
      // The count is tested before any element is read, so an oversized list is refused at once. A
      // value that is no list falls through to List, which words that error.
      if (const Json& list = root["barriers"]; list.is_array() && list.size() > LevelFile::kMaxBarriers) {
        return Fail("/barriers", std::to_string(list.size()) + " barriers; a level has at most " +
                                     std::to_string(LevelFile::kMaxBarriers));
      }
      if (!List(root, "barriers", [&](const Json& item, const std::string& place) {
            IVec2 cell;
            if (!Pair(item, place, "a barrier's cell [x, y]", cell)) return false;
            // The bounds take in the ring around the grid, corners too: on a 4 x 3 grid x runs
            // from -1 to 4 and y from -1 to 3. A map road, by contrast, may not stand on a corner
            // of that ring.
            if (cell.x < -1 || cell.y < -1 || cell.x > size_.x || cell.y > size_.y) {
              return Fail(place, "a barrier stands on the board or one step around it; " + CellText(cell) +
                                     " is further out");
            }
            level.barriers.push_back(cell);
            return true;
          })) {
        return false;
      }
    } else {
      // Without the key, each map road's position becomes a barrier, which is why map roads are
      // read first. An empty list is different: \"barriers\": [] gives a level with no barriers at
      // all.
      for (const LevelMapRoad& road : level.mapRoads) level.barriers.push_back(road.at);
    }
    if (root.contains("effects")) {
      if (!Whole(root["effects"], "/effects", "the number of connection effects", level.effects))
        return false;
      if (level.effects < 0 || level.effects > LevelFile::kMaxEffects) {
        return Fail("/effects", "the number of connection effects is 0 to " +
                                    std::to_string(LevelFile::kMaxEffects) + ", not " +
                                    std::to_string(level.effects));
      }
    }
    // The tip is optional; when the key is absent, level.tip is left as it was.
    if (auto it = root.find("tip"); it != root.end() && !ReadTip(*it, level)) return false;
    return true;
  }

 private:
  // Returns false so that a check can report and leave in one statement, `return Fail(...)`. An
  // empty place stands for the document as a whole.
  bool Fail(const std::string& place, const std::string& what) {
    error_ = engine::AtPlace(place, what);
    return false;
  }

  // The test that must hold before On may index a grid with this cell.
  bool Inside(const IVec2& cell) const {
    return cell.x >= 0 && cell.y >= 0 && cell.x < size_.x && cell.y < size_.y;
  }

  // What stands on a cell inside the grid: an index into the level's blocks
  // or fields, or -1.
  int& On(std::vector<int>& grid, const IVec2& cell) {
    // Cells are stored row by row: on a grid 4 wide, (2, 1) is at 1 * 4 + 2 = 6. There is no
    // bounds check here, so a cell such as (4, 0) would silently land on (0, 1).
    return grid[static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(size_.x) +
                static_cast<std::size_t>(cell.x)];
  }

  // The last cell is the size less one in both directions: a 4 x 3 grid runs to (3, 2).
  std::string OutsideMessage(const IVec2& cell) const {
    return CellText(cell) + " lies outside the " + std::to_string(size_.x) + " x " + std::to_string(size_.y) +
           " grid (cells run from (0, 0) to " + CellText(size_ - IVec2{1}) + ")";
  }

  // Refuses keys outside `allowed`, so a misspelt optional key such as \"statik\" is reported
  // instead of being passed over and leaving the default in force.
  bool Keys(const Json& object, const std::string& place, const char* what,
            std::initializer_list<std::string_view> allowed) {
    if (auto problem = engine::UnknownKeyProblem(object, allowed, what)) return Fail(place, *problem);
    return true;
  }

  // An optional list under `key`: each element goes to `read`.
  template <class ReadItem>
  bool List(const Json& object, const char* key, ReadItem read) {
    // A missing key is the same as an empty list and succeeds. `read` reports its own error
    // through Fail and returns false, which ends the loop; the index in the place makes a fault in
    // the third block show under /blocks/2.
    auto it = object.find(key);
    if (it == object.end()) return true;
    const std::string place = ChildPlace("", key);
    if (!it->is_array()) return Fail(place, "must be a list [...], not " + engine::DescribeJson(*it));
    for (std::size_t i = 0; i < it->size(); ++i) {
      if (!read((*it)[i], ChildPlace(place, i))) return false;
    }
    return true;
  }

  // Takes only what fits a 32-bit whole number; `out` keeps its value on failure. Range limits
  // beyond that are left to the caller.
  bool Whole(const Json& value, const std::string& place, const char* what, std::int32_t& out) {
    const std::optional<std::int32_t> number = engine::Int32Of(value);
    if (!number) return Fail(place, std::string(what) + " " + engine::Int32Problem(value));
    out = *number;
    return true;
  }

  // x is written before y is read, so a bad y leaves `out` half set; callers give up on false and
  // do not use it. The cell's position is not checked here, since map roads and barriers may lie
  // outside the grid.
  bool Pair(const Json& value, const std::string& place, const char* what, IVec2& out) {
    if (!value.is_array() || value.size() != 2) {
      return Fail(place, std::string("must be ") + what + ", not " + engine::DescribeJson(value));
    }
    return Whole(value[0], ChildPlace(place, 0), "x", out.x) &&
           Whole(value[1], ChildPlace(place, 1), "y", out.y);
  }

  // A road end ("U1") into `out`; `levels` false for a plain direction ("U").
  bool End(const Json& value, const std::string& place, bool levels, IVec3& out) {
    const char* form = levels ? "a road end: R, L, U or D, then optionally the level 0 or 1, as in \"U1\""
                              : "a direction: R, L, U or D";
    if (!value.is_string())
      return Fail(place, std::string("must be ") + form + ", not " + engine::DescribeJson(value));
    const std::string& text = value.get_ref<const std::string&>();
    if (auto end = ParseEnd(text)) {
      // Even \"U0\" is refused for a belt, although it parses to the same value as \"U\": a belt
      // has no level to give. The z of an accepted direction is therefore 0.
      if (!levels && text.size() > 1) {
        return Fail(place, engine::QuotedExcerpt(text) +
                               " carries a level; a belt's direction is R, L, U or D alone");
      }
      out = *end;
      return true;
    }
    // Only picks the better message. \"U5\" has a good letter and a digit, so the level is named
    // as the mistake; \"UX\" or \"Q1\" gets the general description of the form below.
    if (!text.empty() && ParseEnd(text.substr(0, 1)) && text.size() == 2 && text[1] >= '0' &&
        text[1] <= '9') {
      return Fail(place, "the level of a road end is 0 or 1, not " + text.substr(1) + " (in " +
                             engine::QuotedExcerpt(text) + ")");
    }
    return Fail(place, engine::QuotedExcerpt(text) + " is not " + form);
  }

  // On success the cell is inside the grid, which ReadBlock and ReadField rely on when they index
  // with it through On straight afterwards.
  bool Cell(const Json& object, const std::string& place, const char* owner, IVec2& out) {
    if (!object.contains("cell"))
      return Fail(place, std::string("missing \"cell\": the ") + owner + "'s cell [x, y]");
    const std::string at = ChildPlace(place, "cell");
    if (!Pair(object["cell"], at, "a cell [x, y]", out)) return false;
    if (!Inside(out)) return Fail(at, OutsideMessage(out));
    return true;
  }

  bool ReadTip(const Json& item, LevelFile& level) {
    if (!item.is_object())
      return Fail("/tip", "a tip must be an object {\"text\": \"...\", \"picture\": ...}, not " +
                              engine::DescribeJson(item));
    if (!Keys(item, "/tip", "a tip", {"text", "picture"})) return false;
    LevelTip tip;
    auto text = item.find("text");
    if (text == item.end() || !text->is_string() || text->get_ref<const std::string&>().empty())
      return Fail("/tip", "missing \"text\": the tip's sentence");
    tip.text = text->get<std::string>();
    if (tip.text.size() > LevelTip::kMaxLength) {
      return Fail("/tip/text", "a tip is one short sentence of at most " +
                                   std::to_string(LevelTip::kMaxLength) + " characters, not " +
                                   std::to_string(tip.text.size()));
    }
    if (auto picture = item.find("picture"); picture != item.end()) {
      std::string names;
      // The loop goes on after a match because it also gathers the names for the error message. A
      // value that is not a string matches none and ends in the same refusal as an unknown name.
      for (const char* name : kTipPictures) {
        if (picture->is_string() && picture->get_ref<const std::string&>() == name) tip.picture = name;
        names += (names.empty() ? "" : ", ") + std::string(name);
      }
      if (tip.picture.empty())
        return Fail("/tip/picture", engine::DescribeJson(*picture) + " is not a tip picture (" + names + ")");
    }
    // Stored only once text and picture have both passed, so a refused tip leaves level.tip
    // untouched.
    level.tip = std::move(tip);
    return true;
  }

  bool ReadBlock(const Json& item, const std::string& place, LevelFile& level) {
    if (!item.is_object())
      return Fail(place,
                  "a block must be an object {\"cell\": [x, y], ...}, not " + engine::DescribeJson(item));
    if (!Keys(item, place, "a block", {"cell", "static", "roads"})) return false;
    LevelBlock block;
    if (!Cell(item, place, "block", block.cell)) return false;
    // Must be asked before this block is entered in the grid further down, otherwise the block
    // would collide with itself.
    if (const int other = On(blockAt_, block.cell); other >= 0) {
      return Fail(ChildPlace(place, "cell"), "another block, /blocks/" + std::to_string(other) +
                                                 ", already stands on " + CellText(block.cell));
    }
    if (auto it = item.find("static"); it != item.end()) {
      if (!it->is_boolean())
        return Fail(ChildPlace(place, "static"), "must be true or false, not " + engine::DescribeJson(*it));
      block.isStatic = it->get<bool>();
    }
    // Roads are optional: a block without the key, or with an empty list, carries none. An empty
    // piece inside the list is an error, though.
    if (auto it = item.find("roads"); it != item.end()) {
      const std::string roads = ChildPlace(place, "roads");
      if (!it->is_array()) {
        return Fail(roads, "must be a list of road pieces, each a list of ends: [[\"L\", \"R\"]], not " +
                               engine::DescribeJson(*it));
      }
      if (it->size() > LevelFile::kMaxPieces) {
        return Fail(roads, std::to_string(it->size()) + " road pieces; a block carries at most " +
                               std::to_string(LevelFile::kMaxPieces));
      }
      for (std::size_t p = 0; p < it->size(); ++p) {
        const Json& piece = (*it)[p];
        const std::string at = ChildPlace(roads, p);
        if (!piece.is_array() || piece.empty()) {
          return Fail(at, "a road piece must be a list of its ends, as [\"L\", \"U1\"] or [\"D\"], not " +
                              engine::DescribeJson(piece));
        }
        // Adds up over all blocks of the level, not per block, and counts a piece before reading
        // its ends, so a huge piece is refused without being walked through.
        roadEnds_ += piece.size();
        if (roadEnds_ > LevelFile::kMaxRoadEnds) {
          return Fail(at, "the blocks carry more than " + std::to_string(LevelFile::kMaxRoadEnds) +
                              " road ends; a level has at most that many");
        }
        Road road;
        for (std::size_t e = 0; e < piece.size(); ++e) {
          IVec3 end;
          if (!End(piece[e], ChildPlace(at, e), true, end)) return false;
          // "R" and "R0" are the same end.
          const auto same = std::find(road.ends.begin(), road.ends.end(), end);
          if (same != road.ends.end()) {
            return Fail(ChildPlace(at, e),
                        FormatEnd(end) + " is given twice in one road piece (also at " +
                            ChildPlace(at, static_cast<std::size_t>(same - road.ends.begin())) + ")");
          }
          road.ends.push_back(end);
        }
        block.roads.push_back(std::move(road));
      }
    }
    // Taken before push_back, when the size is still the index the new block is about to get.
    // Swapping the two lines would make later messages point one block too far.
    On(blockAt_, block.cell) = static_cast<int>(level.blocks.size());
    level.blocks.push_back(std::move(block));
    return true;
  }

  bool ReadField(const Json& item, const std::string& place, LevelFile& level) {
    if (!item.is_object()) {
      return Fail(place, "a field must be an object {\"kind\": ..., \"cell\": [x, y]}, not " +
                             engine::DescribeJson(item));
    }
    auto kindIt = item.find("kind");
    if (kindIt == item.end()) {
      return Fail(place, "missing \"kind\": belt, rotor, stopper, teleporter or wreckingBall");
    }
    LevelField field;
    bool known = false;
    // The type is tested first because get_ref throws on a value that is not a string. A number or
    // null here stays unknown and is reported like a wrong name.
    if (kindIt->is_string()) {
      for (FieldKind kind : kKinds) {
        if (kindIt->get_ref<const std::string&>() == FieldKindName(kind)) {
          field.kind = kind;
          known = true;
        }
      }
    }
    if (!known) {
      return Fail(ChildPlace(place, "kind"),
                  "unknown field kind " +
                      (kindIt->is_string() ? engine::QuotedExcerpt(kindIt->get_ref<const std::string&>())
                                           : engine::DescribeJson(*kindIt)) +
                      " (the kinds are belt, rotor, stopper, teleporter and wreckingBall)");
    }
    // The allowed keys depend on the kind, so they can only be checked now that it is known:
    // \"turn\" is fine on a rotor and refused on a belt.
    switch (field.kind) {
      case FieldKind::Belt:
        if (!Keys(item, place, "a belt", {"kind", "cell", "dir"})) return false;
        break;
      case FieldKind::Rotor:
        if (!Keys(item, place, "a rotor", {"kind", "cell", "turn"})) return false;
        break;
      case FieldKind::Teleporter:
        if (!Keys(item, place, "a teleporter", {"kind", "cell", "pair"})) return false;
        break;
      case FieldKind::Stopper:
        if (!Keys(item, place, "a stopper", {"kind", "cell"})) return false;
        break;
      case FieldKind::WreckingBall:
        if (!Keys(item, place, "a wrecking ball", {"kind", "cell"})) return false;
        break;
    }
    if (!Cell(item, place, "field", field.cell)) return false;
    if (const int other = On(fieldAt_, field.cell); other >= 0) {
      return Fail(ChildPlace(place, "cell"), "another field, /fields/" + std::to_string(other) +
                                                 ", already lies on " + CellText(field.cell) +
                                                 " (a cell holds at most one field)");
    }
    switch (field.kind) {
      case FieldKind::Belt: {
        if (!item.contains("dir"))
          return Fail(place, "missing \"dir\": the direction the belt carries blocks, R, L, U or D");
        IVec3 dir;
        if (!End(item["dir"], ChildPlace(place, "dir"), false, dir)) return false;
        // Drops z, which is 0 for a direction without a level.
        field.dir = {dir.x, dir.y};
        // CheckBeltLoops steps from belt to belt without a bounds check and depends on this rule.
        // On a 3 x 3 grid a belt on (2, 1) pointing R would lead to (3, 1) and is refused.
        if (!Inside(field.cell + field.dir)) {
          return Fail(ChildPlace(place, "dir"), "a belt on " + CellText(field.cell) + " pointing " +
                                                    FormatEnd(dir) + " would carry blocks off the board");
        }
        break;
      }
      case FieldKind::Rotor: {
        if (!item.contains("turn")) {
          return Fail(place, "missing \"turn\": 90 (clockwise seen from above) or -90 (anticlockwise)");
        }
        const Json& turn = item["turn"];
        const std::string at = ChildPlace(place, "turn");
        // Compared as a double, so 90 and 90.0 both pass while 90.5 does not. is_number has to
        // come first, since get<double> throws on a value such as a string.
        if (!turn.is_number() || (turn.get<double>() != 90.0 && turn.get<double>() != -90.0)) {
          return Fail(at, "a rotor turns by 90 (clockwise seen from above) or -90 (anticlockwise), not " +
                              (turn.is_number() ? turn.dump() : engine::DescribeJson(turn)));
        }
        field.turn = turn.get<double>() > 0 ? 90 : -90;
        break;
      }
      case FieldKind::Teleporter:
        if (!item.contains("pair")) {
          return Fail(place, "missing \"pair\": the number shared by this teleporter and its partner");
        }
        // Any 32-bit number will do, negative ones included; it serves only to match two
        // teleporters and is not an index. PairTeleporters works out the index.
        if (!Whole(item["pair"], ChildPlace(place, "pair"), "a pair number", field.pair)) return false;
        break;
      case FieldKind::Stopper:
      case FieldKind::WreckingBall:
        break;
    }
    On(fieldAt_, field.cell) = static_cast<int>(level.fields.size());
    level.fields.push_back(field);
    return true;
  }

  // Every pair number belongs to exactly two teleporters, which become each
  // other's partner.
  bool PairTeleporters(LevelFile& level) {
    // For each teleporter, looks for others with the same pair number and stops at the second one
    // found. With pair 7 on fields 1 and 4, field 1 gets partner 4 and field 4 gets partner 1. A
    // third on field 6 makes the search from field 1 find 4 and 6, which is the error.
    for (std::size_t i = 0; i < level.fields.size(); ++i) {
      LevelField& field = level.fields[i];
      if (field.kind != FieldKind::Teleporter) continue;
      int first = -1;
      int second = -1;
      for (std::size_t j = 0; j < level.fields.size(); ++j) {
        const LevelField& other = level.fields[j];
        if (j == i || other.kind != FieldKind::Teleporter || other.pair != field.pair) continue;
        (first < 0 ? first : second) = static_cast<int>(j);
        if (second >= 0) break;
      }
      const std::string place = ChildPlace("/fields", i);
      if (first < 0) {
        return Fail(place, "a teleporter without its partner: no other teleporter has pair " +
                               std::to_string(field.pair));
      }
      if (second >= 0) {
        return Fail(place, "pair " + std::to_string(field.pair) +
                               " has more than two teleporters (also /fields/" + std::to_string(first) +
                               " and /fields/" + std::to_string(second) + ")");
      }
      // An index into level.fields, so the list must not be reordered or have fields removed after
      // this point.
      field.partner = first;
    }
    return true;
  }

  // A block on a ring of belts would ride it for ever.
  bool CheckBeltLoops(const LevelFile& level) {
    // Maps each cell to its field, row by row as in On, so following a belt costs one lookup per
    // step.
    std::vector<int> fieldAt(static_cast<std::size_t>(size_.x * size_.y), -1);
    auto at = [&](const IVec2& cell) -> int& {
      return fieldAt[static_cast<std::size_t>(cell.y * size_.x + cell.x)];
    };
    for (std::size_t i = 0; i < level.fields.size(); ++i) at(level.fields[i].cell) = static_cast<int>(i);
    for (std::size_t i = 0; i < level.fields.size(); ++i) {
      if (level.fields[i].kind != FieldKind::Belt) continue;
      // Every belt points onto the board, so a chain longer than the number
      // of fields must come round again.
      IVec2 cell = level.fields[i].cell;
      bool loops = true;
      // Looks at one cell more than there are fields. Belts R on (0, 0) and L on (1, 0) give two
      // fields and three looks, (0, 0), (1, 0), (0, 0), all belts: a loop. If the second belt
      // points R to a bare (2, 0), the third look finds no belt and the chain ends.
      for (std::size_t step = 0; step <= level.fields.size(); ++step) {
        const int here = at(cell);
        if (here < 0 || level.fields[static_cast<std::size_t>(here)].kind != FieldKind::Belt) {
          loops = false;
          break;
        }
        cell += level.fields[static_cast<std::size_t>(here)].dir;
      }
      // Also true for a belt that only leads into a ring without being part of it; the message
      // names the first such belt in file order.
      if (loops) {
        return Fail(ChildPlace("/fields", i),
                    "the belts from " + CellText(level.fields[i].cell) +
                        " lead into a loop of belts; a block on it would never come to rest");
      }
    }
    return true;
  }

  bool ReadMapRoad(const Json& item, const std::string& place, LevelFile& level) {
    if (!item.is_object()) {
      return Fail(place, "a map road must be an object {\"at\": [x, y], \"entry\": \"R\"}, not " +
                             engine::DescribeJson(item));
    }
    if (!Keys(item, place, "a map road", {"at", "entry"})) return false;
    LevelMapRoad road;
    if (!item.contains("at"))
      return Fail(place, "missing \"at\": the map road's position [x, y], just outside the grid");
    const std::string at = ChildPlace(place, "at");
    if (!Pair(item["at"], at, "a position [x, y]", road.at)) return false;
    if (Inside(road.at)) {
      return Fail(at, CellText(road.at) + " is on the board; a map road stands one step outside the grid");
    }
    // Exactly one coordinate may be a step outside. On a 4 x 3 grid (4, 1) is beside a row and
    // passes, while the corner (4, 3) is beside neither a row nor a column and is refused.
    const bool besideColumn =
        road.at.x >= 0 && road.at.x < size_.x && (road.at.y == -1 || road.at.y == size_.y);
    const bool besideRow = road.at.y >= 0 && road.at.y < size_.y && (road.at.x == -1 || road.at.x == size_.x);
    if (!besideColumn && !besideRow) {
      return Fail(at, CellText(road.at) + " is not beside the " + std::to_string(size_.x) + " x " +
                          std::to_string(size_.y) +
                          " grid; a map road stands one step outside it, next to a border cell");
    }
    // Since positions must differ, the list cannot outgrow the border: a 4 x 3 grid has room for 2
    // * (4 + 3) = 14 map roads.
    for (std::size_t i = 0; i < level.mapRoads.size(); ++i) {
      if (level.mapRoads[i].at == road.at) {
        return Fail(at, "another map road, /mapRoads/" + std::to_string(i) + ", already stands at " +
                            CellText(road.at));
      }
    }
    if (!item.contains("entry")) {
      return Fail(place, "missing \"entry\": the direction from the map road into the board, as \"R\"");
    }
    const std::string entry = ChildPlace(place, "entry");
    if (!End(item["entry"], entry, true, road.entry)) return false;
    // The level in z plays no part in where the entry leads. From (-1, 1) only R reaches the
    // board, at (0, 1); U would lead to (-1, 2), still outside. Each position thus allows just one
    // letter, with either level.
    const IVec2 served = road.at + IVec2{road.entry.x, road.entry.y};
    if (!Inside(served)) {
      return Fail(entry,
                  FormatEnd(road.entry) + " from " + CellText(road.at) + " leads to " + CellText(served) +
                      ", not onto the board; the entry points into the border cell next to the map road");
    }
    level.mapRoads.push_back(road);
    return true;
  }

  std::string& error_;
  IVec2 size_{0};
  // For each cell, the index of the block on it, or -1; fieldAt_ does the same for fields. Read
  // sizes both once the grid is known.
  std::vector<int> blockAt_;
  std::vector<int> fieldAt_;
  std::size_t roadEnds_ = 0;
};

}  // namespace

// `fileName` is used only to open the error message, so the text need not come from a file.
// `error` is written only on failure.
std::optional<LevelFile> ParseLevelFile(std::string_view text, const std::string& fileName,
                                        std::string& error) {
  std::string what;
  std::optional<Json> root = engine::ReadJsonText(text, kLevelRules, what);
  LevelFile level;
  // `what` is filled by whichever step fails. The order of the || matters: the reader runs only if
  // there is a root to dereference.
  if (!root || !LevelReader(what).Read(*root, level)) {
    error = fileName + ": " + what;
    return std::nullopt;
  }
  return level;
}

std::optional<LevelFile> LoadLevelFile(const std::string& path, std::string& error) {
  if (!engine::FileExists(path)) {
    error = path + ": no such level file";
    return std::nullopt;
  }
  // A file far too large for a level is refused before it is read.
  std::error_code ec;
  // With an error code file_size does not throw but returns the largest value on failure, so !ec
  // must be tested first or an unknown size would look too large. In that case the read below goes
  // ahead and reports its own problem.
  if (const auto bytes = std::filesystem::file_size(path, ec); !ec && bytes > LevelFile::kMaxFileBytes) {
    error = path + ": " + engine::TooLargeProblem(bytes, kLevelRules);
    return std::nullopt;
  }
  auto text = engine::ReadFile(path);
  if (!text) {
    error = path + ": cannot be read (" + text.error().message + ")";
    return std::nullopt;
  }
  return ParseLevelFile(*text, path, error);
}

// Gives the step in x and y and the level in z: \"U1\" becomes (0, 1, 1) and \"L\" becomes (-1, 0,
// 0). Lower case letters, spaces and longer texts give nothing.
std::optional<IVec3> ParseEnd(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int level = 0;
  if (text.size() == 2) {
    if (text[1] != '0' && text[1] != '1') return std::nullopt;
    level = text[1] - '0';
  }
  for (const Direction& direction : kDirections) {
    if (text[0] == direction.letter) return IVec3{direction.step.x, direction.step.y, level};
  }
  return std::nullopt;
}

// Writes the short form, so \"U0\" read by ParseEnd comes back as \"U\". A value that is no road
// end, such as (1, 1, 0), is written out as its three numbers, which keeps messages readable for
// it too.
std::string FormatEnd(const IVec3& end) {
  if (end.z == 0 || end.z == 1) {
    for (const Direction& direction : kDirections) {
      if (direction.step == IVec2{end.x, end.y}) {
        std::string text(1, direction.letter);
        if (end.z == 1) text += '1';
        return text;
      }
    }
  }
  return "(" + std::to_string(end.x) + ", " + std::to_string(end.y) + ", " + std::to_string(end.z) + ")";
}

// ReadField compares the \"kind\" of a level file with these texts, so changing one changes which
// files are accepted.
const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Belt:
      return "belt";
    case FieldKind::Rotor:
      return "rotor";
    case FieldKind::Stopper:
      return "stopper";
    case FieldKind::Teleporter:
      return "teleporter";
    case FieldKind::WreckingBall:
      return "wreckingBall";
  }
  return "unknown";
}

}  // namespace tilepath
