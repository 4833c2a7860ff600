#include "format/level_code.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "format/level_writer.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::IVec3;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t kChecksumBytes = 3;

// The checksum: CRC-24 with OpenPGP's polynomial (RFC 4880, 6.1) over the
// body's length and the body, inverted at the end. With the length in it, a
// code with characters added at its end never checks, as it would with the
// plain CRC (whose check of a message followed by its own CRC is always 0).
std::uint32_t Checksum(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xB704CEu;
  auto add = [&crc](std::uint8_t byte) {
    crc ^= static_cast<std::uint32_t>(byte) << 16;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      if (crc & 0x1000000u) crc ^= 0x1864CFBu;
    }
  };
  add(static_cast<std::uint8_t>(size >> 8));
  add(static_cast<std::uint8_t>(size));
  for (std::size_t i = 0; i < size; ++i) add(bytes[i]);
  return ~crc & 0xFFFFFFu;
}

// Bits, least significant first, packed into bytes.
class BitWriter {
 public:
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << used_));
      used_ = (used_ + 1) % 8;
    }
  }
  // A count or other small number: four bits at a time, each group followed
  // by one bit that says whether more follow.
  void Number(std::uint32_t value) {
    do {
      Bits(value & 15u, 4);
      value >>= 4;
      Bits(value != 0 ? 1u : 0u, 1);
    } while (value != 0);
  }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int used_ = 0;  // bits used in the last byte
};

class BitReader {
 public:
  BitReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), bits_(size * 8) {}
  // False once a read went past the end; every later read gives 0.
  bool Ok() const { return ok_; }
  std::uint32_t Bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= bits_) {
        ok_ = false;
        return 0;
      }
      if ((bytes_[at_ / 8] >> (at_ % 8)) & 1u) value |= 1u << i;
      ++at_;
    }
    return value;
  }
  std::uint32_t Number() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 4) {
      value |= Bits(4) << shift;
      if (Bits(1) == 0 || !ok_) return value;
    }
    ok_ = false;  // more than 32 bits: not a number a writer makes
    return 0;
  }
  // True when only the zero bits that fill the last byte are left.
  bool AtEnd() const {
    if (bits_ - at_ >= 8) return false;
    for (std::size_t bit = at_; bit < bits_; ++bit) {
      if ((bytes_[bit / 8] >> (bit % 8)) & 1u) return false;
    }
    return true;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t bits_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

int BitsFor(std::uint32_t values) {  // bits that tell `values` values apart
  int bits = 0;
  while ((std::uint32_t{1} << bits) < values) ++bits;
  return bits;
}

std::uint32_t ZigZag(std::int32_t value) {
  return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}
std::int32_t UnZigZag(std::uint32_t value) {
  return static_cast<std::int32_t>((value >> 1) ^ (~(value & 1u) + 1u));
}

constexpr std::array<IVec2, 4> kSteps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
int StepIndex(IVec2 step) {
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (kSteps[i] == step) return static_cast<int>(i);
  }
  return -1;
}

// A map road's place: its side (0 left, 1 right, 2 below, 3 above) and its
// index along that side; -1 when it stands nowhere a reader accepts.
int MapRoadSide(const LevelMapRoad& road, IVec2 size, int& index) {
  const IVec2 at = road.at;
  const IVec2 entry{road.entry.x, road.entry.y};
  if (at.x == -1 && at.y >= 0 && at.y < size.y && entry == IVec2{1, 0}) return index = at.y, 0;
  if (at.x == size.x && at.y >= 0 && at.y < size.y && entry == IVec2{-1, 0}) return index = at.y, 1;
  if (at.y == -1 && at.x >= 0 && at.x < size.x && entry == IVec2{0, 1}) return index = at.x, 2;
  if (at.y == size.y && at.x >= 0 && at.x < size.x && entry == IVec2{0, -1}) return index = at.x, 3;
  return -1;
}

LevelMapRoad MapRoadAt(int side, int index, int level, IVec2 size) {
  static constexpr std::array<IVec2, 4> kEntries{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  const IVec2 entry = kEntries[static_cast<std::size_t>(side)];
  IVec2 at{index, index};
  if (side == 0) at.x = -1;
  if (side == 1) at.x = size.x;
  if (side == 2) at.y = -1;
  if (side == 3) at.y = size.y;
  return {at, IVec3{entry.x, entry.y, level}};
}

int TipPictureIndex(const std::string& picture) {
  if (picture.empty()) return 0;
  for (std::size_t i = 0; i < std::size(kTipPictures); ++i) {
    if (picture == kTipPictures[i]) return static_cast<int>(i) + 1;
  }
  return -1;
}

std::string CellText(IVec2 cell) {
  return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

bool WriteLevel(BitWriter& out, const LevelFile& level, std::string& error) {
  const IVec2 size = level.size;
  if (size.x < 1 || size.y < 1 || size.x > LevelFile::kMaxSide || size.y > LevelFile::kMaxSide) {
    error = "a level code holds a board of 1 to 64 columns and rows";
    return false;
  }
  out.Bits(static_cast<std::uint32_t>(size.x - 1), 6);
  out.Bits(static_cast<std::uint32_t>(size.y - 1), 6);
  const int cellBits = BitsFor(static_cast<std::uint32_t>(size.x * size.y));
  auto cell = [&](IVec2 c) {
    if (c.x < 0 || c.y < 0 || c.x >= size.x || c.y >= size.y) {
      error = "the cell " + CellText(c) + " lies outside the board";
      return false;
    }
    out.Bits(static_cast<std::uint32_t>(c.y * size.x + c.x), cellBits);
    return true;
  };

  out.Number(static_cast<std::uint32_t>(level.blocks.size()));
  for (const LevelBlock& block : level.blocks) {
    if (!cell(block.cell)) return false;
    out.Bits(block.isStatic ? 1u : 0u, 1);
    out.Number(static_cast<std::uint32_t>(block.roads.size()));
    for (const Road& road : block.roads) {
      if (road.ends.empty() || road.ends.size() > 8) {
        error = "a road piece on " + CellText(block.cell) + " has " + std::to_string(road.ends.size()) +
                " ends; a level code holds 1 to 8";
        return false;
      }
      out.Bits(static_cast<std::uint32_t>(road.ends.size() - 1), 3);
      for (const IVec3& end : road.ends) {
        const int step = StepIndex({end.x, end.y});
        if (step < 0 || end.z < 0 || end.z > 1) {
          error =
              "the road end " + FormatEnd(end) + " on " + CellText(block.cell) + " is not one a level has";
          return false;
        }
        out.Bits(static_cast<std::uint32_t>(step), 2);
        out.Bits(static_cast<std::uint32_t>(end.z), 1);
      }
    }
  }

  out.Number(static_cast<std::uint32_t>(level.fields.size()));
  for (const LevelField& field : level.fields) {
    out.Bits(static_cast<std::uint32_t>(field.kind), 3);
    if (!cell(field.cell)) return false;
    switch (field.kind) {
      case FieldKind::Belt: {
        const int step = StepIndex(field.dir);
        if (step < 0) {
          error = "the belt on " + CellText(field.cell) + " points nowhere";
          return false;
        }
        out.Bits(static_cast<std::uint32_t>(step), 2);
        break;
      }
      case FieldKind::Rotor:
        if (field.turn != 90 && field.turn != -90) {
          error = "the rotor on " + CellText(field.cell) + " turns by 90 or -90";
          return false;
        }
        out.Bits(field.turn == 90 ? 1u : 0u, 1);
        break;
      case FieldKind::Teleporter:
        out.Number(ZigZag(field.pair));
        break;
      case FieldKind::Stopper:
      case FieldKind::WreckingBall:
        break;
    }
  }

  out.Number(static_cast<std::uint32_t>(level.mapRoads.size()));
  for (const LevelMapRoad& road : level.mapRoads) {
    int index = 0;
    const int side = MapRoadSide(road, size, index);
    if (side < 0 || road.entry.z < 0 || road.entry.z > 1) {
      error = "the map road at " + CellText(road.at) + " does not stand beside the board, pointing into it";
      return false;
    }
    out.Bits(static_cast<std::uint32_t>(side), 2);
    out.Bits(static_cast<std::uint32_t>(index), 6);
    out.Bits(static_cast<std::uint32_t>(road.entry.z), 1);
  }

  bool defaultBarriers = level.barriers.size() == level.mapRoads.size();
  for (std::size_t i = 0; defaultBarriers && i < level.barriers.size(); ++i) {
    defaultBarriers = level.barriers[i] == level.mapRoads[i].at;
  }
  out.Bits(defaultBarriers ? 1u : 0u, 1);
  if (!defaultBarriers) {
    if (level.barriers.size() > LevelFile::kMaxBarriers) {
      error = "a level has at most 256 barriers";
      return false;
    }
    out.Number(static_cast<std::uint32_t>(level.barriers.size()));
    const int aroundBits = BitsFor(static_cast<std::uint32_t>((size.x + 2) * (size.y + 2)));
    for (IVec2 barrier : level.barriers) {
      if (barrier.x < -1 || barrier.y < -1 || barrier.x > size.x || barrier.y > size.y) {
        error = "the barrier at " + CellText(barrier) + " stands neither on the board nor beside it";
        return false;
      }
      out.Bits(static_cast<std::uint32_t>((barrier.y + 1) * (size.x + 2) + barrier.x + 1), aroundBits);
    }
  }

  out.Bits(level.effects == LevelFile::kDefaultEffects ? 1u : 0u, 1);
  if (level.effects != LevelFile::kDefaultEffects) {
    if (level.effects < 0 || level.effects > LevelFile::kMaxEffects) {
      error = "a level makes 0 to 256 connection effects";
      return false;
    }
    out.Bits(static_cast<std::uint32_t>(level.effects), 9);
  }

  out.Bits(level.tip ? 1u : 0u, 1);
  if (level.tip) {
    const int picture = TipPictureIndex(level.tip->picture);
    if (picture < 0 || level.tip->text.size() > LevelTip::kMaxLength) {
      error = "the level's tip is not one a level file holds";
      return false;
    }
    out.Bits(static_cast<std::uint32_t>(picture), 3);
    out.Number(static_cast<std::uint32_t>(level.tip->text.size()));
    for (char c : level.tip->text) out.Bits(static_cast<unsigned char>(c), 8);
  }
  return true;
}

// Reads the level; false when the bits hold something no writer makes.
bool ReadLevel(BitReader& in, LevelFile& level, std::string& what) {
  level.size.x = static_cast<int>(in.Bits(6)) + 1;
  level.size.y = static_cast<int>(in.Bits(6)) + 1;
  const IVec2 size = level.size;
  const auto cells = static_cast<std::uint32_t>(size.x * size.y);
  const int cellBits = BitsFor(cells);
  auto cell = [&](IVec2& c) {
    const std::uint32_t index = in.Bits(cellBits);
    if (index >= cells) return false;
    c = {static_cast<int>(index % static_cast<std::uint32_t>(size.x)),
         static_cast<int>(index / static_cast<std::uint32_t>(size.x))};
    return true;
  };

  const std::uint32_t blocks = in.Number();
  if (!in.Ok() || blocks > cells) return what = "more blocks than cells", false;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    LevelBlock block;
    if (!cell(block.cell)) return what = "a block off the board", false;
    block.isStatic = in.Bits(1) != 0;
    const std::uint32_t pieces = in.Number();
    if (!in.Ok() || pieces > LevelFile::kMaxPieces) return what = "too many road pieces on a block", false;
    for (std::uint32_t p = 0; p < pieces; ++p) {
      Road road;
      const std::uint32_t ends = in.Bits(3) + 1;
      for (std::uint32_t e = 0; e < ends; ++e) {
        const IVec2 step = kSteps[in.Bits(2)];
        road.ends.push_back({step.x, step.y, static_cast<int>(in.Bits(1))});
      }
      block.roads.push_back(std::move(road));
    }
    if (!in.Ok()) return what = "it ends inside a block", false;
    level.blocks.push_back(std::move(block));
  }

  const std::uint32_t fields = in.Number();
  if (!in.Ok() || fields > cells) return what = "more fields than cells", false;
  for (std::uint32_t f = 0; f < fields; ++f) {
    LevelField field;
    const std::uint32_t kind = in.Bits(3);
    if (kind > static_cast<std::uint32_t>(FieldKind::WreckingBall))
      return what = "an unknown field kind", false;
    field.kind = static_cast<FieldKind>(kind);
    if (!cell(field.cell)) return what = "a field off the board", false;
    if (field.kind == FieldKind::Belt) field.dir = kSteps[in.Bits(2)];
    if (field.kind == FieldKind::Rotor) field.turn = in.Bits(1) != 0 ? 90 : -90;
    if (field.kind == FieldKind::Teleporter) field.pair = UnZigZag(in.Number());
    if (!in.Ok()) return what = "it ends inside a field", false;
    level.fields.push_back(field);
  }

  const std::uint32_t roads = in.Number();
  if (!in.Ok() || roads > static_cast<std::uint32_t>(2 * (size.x + size.y)))
    return what = "too many map roads", false;
  for (std::uint32_t r = 0; r < roads; ++r) {
    const auto side = static_cast<int>(in.Bits(2));
    const auto index = static_cast<int>(in.Bits(6));
    const auto height = static_cast<int>(in.Bits(1));
    if (index >= (side < 2 ? size.y : size.x)) return what = "a map road beyond the board's side", false;
    level.mapRoads.push_back(MapRoadAt(side, index, height, size));
  }

  if (in.Bits(1) != 0) {
    for (const LevelMapRoad& road : level.mapRoads) level.barriers.push_back(road.at);
  } else {
    const std::uint32_t barriers = in.Number();
    if (!in.Ok() || barriers > LevelFile::kMaxBarriers) return what = "too many barriers", false;
    const auto around = static_cast<std::uint32_t>((size.x + 2) * (size.y + 2));
    const int aroundBits = BitsFor(around);
    for (std::uint32_t b = 0; b < barriers; ++b) {
      const std::uint32_t index = in.Bits(aroundBits);
      if (index >= around) return what = "a barrier beyond the board", false;
      level.barriers.push_back({static_cast<int>(index % static_cast<std::uint32_t>(size.x + 2)) - 1,
                                static_cast<int>(index / static_cast<std::uint32_t>(size.x + 2)) - 1});
    }
  }

  level.effects = in.Bits(1) != 0 ? LevelFile::kDefaultEffects : static_cast<std::int32_t>(in.Bits(9));

  if (in.Bits(1) != 0) {
    LevelTip tip;
    const std::uint32_t picture = in.Bits(3);
    if (picture > std::size(kTipPictures)) return what = "an unknown tip picture", false;
    if (picture > 0) tip.picture = kTipPictures[picture - 1];
    const std::uint32_t length = in.Number();
    if (!in.Ok() || length > LevelTip::kMaxLength) return what = "a tip too long", false;
    for (std::uint32_t i = 0; i < length; ++i) tip.text += static_cast<char>(in.Bits(8));
    level.tip = std::move(tip);
  }
  if (!in.Ok()) return what = "it ends too soon", false;
  if (!in.AtEnd()) return what = "more follows the level than a code holds", false;
  return true;
}

std::string Base64Url(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::uint8_t byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      text += kAlphabet[(buffer >> bits) & 63u];
    }
  }
  if (bits > 0) text += kAlphabet[(buffer << (6 - bits)) & 63u];
  return text;
}

int AlphabetIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// The character at `index` as a message shows it.
std::string Shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> EncodeLevelCode(const LevelCode& code, std::string& error) {
  if (code.world < 0 || code.world >= LevelCode::kWorlds) {
    error = "a level code names one of the worlds 0 to 5";
    return std::nullopt;
  }
  if (code.movesTo3 < 1 || code.movesTo3 > LevelCode::kMaxPar) {
    error = "a level code holds a par of 1 to 255 moves";
    return std::nullopt;
  }
  BitWriter out;
  out.Bits(LevelCode::kVersion, 8);
  out.Bits(static_cast<std::uint32_t>(code.world), 3);
  out.Bits(static_cast<std::uint32_t>(code.movesTo3), 8);
  if (!WriteLevel(out, code.level, error)) return std::nullopt;
  std::vector<std::uint8_t>& bytes = out.Bytes();
  const std::uint32_t crc = Checksum(bytes.data(), bytes.size());
  for (int shift = 16; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
  std::string text = Base64Url(bytes);
  if (text.size() > LevelCode::kMaxCodeLength) {
    error = "the level is too large for a level code (" + std::to_string(text.size()) +
            " characters; at most " + std::to_string(LevelCode::kMaxCodeLength) + "): share its file instead";
    return std::nullopt;
  }
  return text;
}

std::optional<LevelCode> DecodeLevelCode(std::string_view text, std::string& error) {
  text = Trimmed(text);
  const std::size_t key = text.rfind("level=");
  if (key != std::string_view::npos) {
    text = text.substr(key + 6);
    text = text.substr(0, std::min(text.find('&'), text.size()));
  }
  if (text.empty()) {
    error = "the level code is empty";
    return std::nullopt;
  }
  if (text.size() > LevelCode::kMaxCodeLength) {
    error = "a level code has at most " + std::to_string(LevelCode::kMaxCodeLength) +
            " characters; this one has " + std::to_string(text.size());
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4 + 1);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int value = AlphabetIndex(text[i]);
    if (value < 0) {
      error = "this is not a level code: it holds " + Shown(text[i]) + " at character " +
              std::to_string(i + 1) + ", and a code has only letters, digits, - and _";
      return std::nullopt;
    }
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
    }
  }
  const std::string damaged = "the level code is damaged";
  if (text.size() % 4 == 1 || (buffer & ((1u << bits) - 1u)) != 0 || bytes.size() < 1 + kChecksumBytes + 2) {
    error = damaged + ": a character is missing or one too many";
    return std::nullopt;
  }
  if (bytes[0] > LevelCode::kVersion) {
    error = "the level code comes from a newer version of Tilepath (code version " +
            std::to_string(bytes[0]) + "; this game reads version " + std::to_string(LevelCode::kVersion) +
            ")";
    return std::nullopt;
  }
  const std::size_t body = bytes.size() - kChecksumBytes;
  const std::uint32_t stated = (std::uint32_t{bytes[body]} << 16) | (std::uint32_t{bytes[body + 1]} << 8) |
                               std::uint32_t{bytes[body + 2]};
  if (bytes[0] == 0 || Checksum(bytes.data(), body) != stated) {
    error = damaged + ": its checksum does not match (a character may be missing or mistyped)";
    return std::nullopt;
  }

  BitReader in(bytes.data() + 1, body - 1);
  LevelCode code;
  code.world = static_cast<std::int32_t>(in.Bits(3));
  code.movesTo3 = static_cast<std::int32_t>(in.Bits(8));
  LevelFile level;
  std::string what;
  if (code.world >= LevelCode::kWorlds)
    what = "it names world " + std::to_string(code.world) + "; the worlds are 0 to 5";
  if (what.empty() && code.movesTo3 < 1) what = "its par is 0 moves";
  if (what.empty() && !ReadLevel(in, level, what) && what.empty()) what = "it holds no level";
  if (!what.empty()) {
    error = damaged + ": " + what;
    return std::nullopt;
  }
  // The level file reader's rules hold for a level from a code as for a file.
  const std::string name = "level code";
  std::string fault;
  std::optional<LevelFile> read = ParseLevelFile(LevelFileText(level), name, fault);
  if (!read) {
    if (fault.rfind(name + ": ", 0) == 0) fault.erase(0, name.size() + 2);
    error = "the level in the code breaks a rule of levels: " + fault;
    return std::nullopt;
  }
  code.level = std::move(*read);
  return code;
}

}  // namespace tilepath
