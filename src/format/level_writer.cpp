#include "format/level_writer.hpp"

#include <nlohmann/json.hpp>

namespace tilepath {

namespace {

std::string Cell(const engine::IVec2& cell) {
  return "[" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + "]";
}

std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }

std::string StepLetter(const engine::IVec2& step) { return FormatEnd(engine::IVec3{step.x, step.y, 0}); }

template <class T, class F>
void List(std::string& out, const char* key, const std::vector<T>& items, F line, bool& first) {
  if (items.empty()) return;
  out += first ? "" : ",\n";
  first = false;
  out += std::string("  \"") + key + "\": [\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += "    " + line(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
  }
  out += "  ]";
}

}  // namespace

std::string WriteLevelFile(const LevelFile& level, const std::string& comment) {
  std::string out;
  if (!comment.empty()) out += "// " + comment + "\n";
  out += "{\n";
  bool first = true;
  if (level.tip) {
    out += "  \"tip\": {\"text\": " + Quoted(level.tip->text);
    if (!level.tip->picture.empty()) out += ", \"picture\": " + Quoted(level.tip->picture);
    out += "}";
    first = false;
  }
  out += first ? "" : ",\n";
  first = false;
  out += "  \"size\": [" + std::to_string(level.size.x) + ", " + std::to_string(level.size.y) + "]";
  List(
      out, "blocks", level.blocks,
      [](const LevelBlock& block) {
        std::string line = "{\"cell\": " + Cell(block.cell);
        if (block.isStatic) line += ", \"static\": true";
        if (!block.roads.empty()) {
          line += ", \"roads\": [";
          for (std::size_t p = 0; p < block.roads.size(); ++p) {
            line += p ? ", [" : "[";
            const std::vector<engine::IVec3>& ends = block.roads[p].ends;
            for (std::size_t e = 0; e < ends.size(); ++e)
              line += (e ? ", \"" : "\"") + FormatEnd(ends[e]) + "\"";
            line += "]";
          }
          line += "]";
        }
        return line + "}";
      },
      first);
  List(
      out, "fields", level.fields,
      [](const LevelField& field) {
        std::string line =
            std::string("{\"kind\": \"") + FieldKindName(field.kind) + "\", \"cell\": " + Cell(field.cell);
        switch (field.kind) {
          case FieldKind::Belt:
            line += ", \"dir\": \"" + StepLetter(field.dir) + "\"";
            break;
          case FieldKind::Rotor:
            line += ", \"turn\": " + std::to_string(field.turn);
            break;
          case FieldKind::Teleporter:
            line += ", \"pair\": " + std::to_string(field.pair);
            break;
          case FieldKind::Stopper:
          case FieldKind::WreckingBall:
            break;
        }
        return line + "}";
      },
      first);
  List(
      out, "mapRoads", level.mapRoads,
      [](const LevelMapRoad& road) {
        return "{\"at\": " + Cell(road.at) + ", \"entry\": \"" + FormatEnd(road.entry) + "\"}";
      },
      first);
  bool defaultBarriers = level.barriers.size() == level.mapRoads.size();
  for (std::size_t i = 0; defaultBarriers && i < level.barriers.size(); ++i) {
    defaultBarriers = level.barriers[i] == level.mapRoads[i].at;
  }
  if (!defaultBarriers) {
    out += ",\n  \"barriers\": [";
    for (std::size_t i = 0; i < level.barriers.size(); ++i) out += (i ? ", " : "") + Cell(level.barriers[i]);
    out += "]";
  }
  if (level.effects != LevelFile::kDefaultEffects)
    out += ",\n  \"effects\": " + std::to_string(level.effects);
  out += "\n}\n";
  return out;
}

}  // namespace tilepath
