/*
 * Joins strings by hand, which keeps the layout under control. Small helpers turn a cell, block,
 * field or map road into one line, and List gathers such lines under a key. LevelFileText writes
 * the size first and unconditionally, so that each later part can start with its own comma,
 * whichever parts before it were left out.
 */
#include "format/level_writer.hpp"

#include <nlohmann/json.hpp>

namespace tilepath {

namespace {

using engine::IVec2;

std::string Cell(IVec2 cell) { return "[" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + "]"; }

std::string Quoted(const std::string& text) {
  // Replacement of invalid UTF-8 keeps the writer total; the reader refuses
  // nothing it writes.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Gives one inner list a piece: [["R", "U1"]] for a single piece with two ends. FormatEnd yields
// no character that JSON would need escaped.
std::string Roads(const std::vector<Road>& roads) {
  std::string text = "[";
  for (std::size_t r = 0; r < roads.size(); ++r) {
    if (r > 0) text += ", ";
    text += "[";
    for (std::size_t e = 0; e < roads[r].ends.size(); ++e) {
      if (e > 0) text += ", ";
      text += "\"" + FormatEnd(roads[r].ends[e]) + "\"";
    }
    text += "]";
  }
  return text + "]";
}

std::string Block(const LevelBlock& block) {
  std::string text = "{\"cell\": " + Cell(block.cell);
  if (block.isStatic) text += ", \"static\": true";
  if (!block.roads.empty()) text += ", \"roads\": " + Roads(block.roads);
  return text + "}";
}

std::string Field(const LevelField& field) {
  std::string text =
      "{\"kind\": \"" + std::string(FieldKindName(field.kind)) + "\", \"cell\": " + Cell(field.cell);
  switch (field.kind) {
    case FieldKind::Belt:
      // FormatEnd takes a triple, so the step gets level 0, which leaves no digit: (0, -1) becomes
      // "D".
      text += ", \"dir\": \"" + FormatEnd({field.dir.x, field.dir.y, 0}) + "\"";
      break;
    case FieldKind::Rotor:
      text += ", \"turn\": " + std::to_string(field.turn);
      break;
    case FieldKind::Teleporter:
      // The partner index is not written; the shared pair number carries the link.
      text += ", \"pair\": " + std::to_string(field.pair);
      break;
    case FieldKind::Stopper:
    case FieldKind::WreckingBall:
      break;
  }
  return text + "}";
}

std::string MapRoad(const LevelMapRoad& road) {
  return "{\"at\": " + Cell(road.at) + ", \"entry\": \"" + FormatEnd(road.entry) + "\"}";
}

template <class T, class Write>
void List(std::string& text, const char* key, const std::vector<T>& items, Write write) {
  if (items.empty()) return;
  text += ",\n  \"" + std::string(key) + "\": [\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += "    " + write(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
  }
  text += "  ]";
}

// Compares by position because the list is the demolition order: the same cells in another order
// have to be written.
bool DefaultBarriers(const LevelFile& level) {
  if (level.barriers.size() != level.mapRoads.size()) return false;
  for (std::size_t i = 0; i < level.barriers.size(); ++i) {
    if (level.barriers[i] != level.mapRoads[i].at) return false;
  }
  return true;
}

}  // namespace

std::string LevelFileText(const LevelFile& level, const std::string& comment) {
  std::string text;
  if (!comment.empty()) {
    std::string line = comment;
    // A line break would end the // line and leave the rest of the comment as text before the
    // JSON.
    for (char& c : line) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    text += "// " + line + "\n";
  }
  text += "{\n  \"size\": " + Cell(level.size);
  List(text, "blocks", level.blocks, Block);
  List(text, "fields", level.fields, Field);
  List(text, "mapRoads", level.mapRoads, MapRoad);
  // An empty list beside existing map roads differs in length, so it is written as [] and not
  // mistaken for the default.
  if (!DefaultBarriers(level)) {
    text += ",\n  \"barriers\": [";
    for (std::size_t i = 0; i < level.barriers.size(); ++i)
      text += (i > 0 ? ", " : "") + Cell(level.barriers[i]);
    text += "]";
  }
  if (level.effects != LevelFile::kDefaultEffects)
    text += ",\n  \"effects\": " + std::to_string(level.effects);
  if (level.tip) {
    text += ",\n  \"tip\": {\"text\": " + Quoted(level.tip->text);
    if (!level.tip->picture.empty()) text += ", \"picture\": " + Quoted(level.tip->picture);
    text += "}";
  }
  return text + "\n}\n";
}

}  // namespace tilepath
