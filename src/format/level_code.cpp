/*
 * Turns a level with its world and par into a short text code and back. EncodeLevelCode packs a
 * version byte, the world, the par and the level's parts into bits, appends a checksum of three
 * bytes and spells the bytes in base64url. DecodeLevelCode undoes these steps in reverse, then
 * passes the level through the level file's own writer and parser. LevelBitsWriter and
 * LevelBitsReader must agree on the order and width of every value, since nothing in the bits
 * marks where a part begins. A change to one needs the same change in the other, and codes already
 * handed out follow the old layout.
 */
#include "format/level_code.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "format/level_writer.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::IVec3;

// A character's place here is its six-bit value; AlphabetIndex computes the same mapping
// backwards, so the two must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t kChecksumBytes = 3;

// The checksum: CRC-24 with OpenPGP's polynomial (RFC 4880, 6.1) over the
// body's length and the body, inverted at the end. With the length in it, a
// code with characters added at its end never checks, as it would with the
// plain CRC (whose check of a message followed by its own CRC is always 0).
std::uint32_t Checksum(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xB704CEu;
  auto add = [&crc](std::uint8_t byte) {
    // Each byte enters at the top of the 24-bit register, and its highest bit is shifted out
    // first.
    crc ^= static_cast<std::uint32_t>(byte) << 16;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      // The polynomial has bit 24 set itself, so this also clears the bit just shifted out and
      // keeps crc within 24 bits.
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
  // Bits(5, 3) on an empty writer leaves the byte 00000101 with three bits used; the next value
  // starts at bit 3 and may run on into a new byte.
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      // A new byte starts as zero, so the unused bits of the last one stay zero, which
      // BitReader::AtEnd checks.
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << used_));
      used_ = (used_ + 1) % 8;
    }
  }
  // A count or other small number: four bits at a time, each group followed
  // by one bit that says whether more follow.
  void Number(std::uint32_t value) {
    // Runs at least once, so 0 still takes one group. 20 is written as 4, more, then 1, no more:
    // ten bits in all.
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
  // A failed read leaves at_ at the end, so later reads fail as well. Callers can therefore read
  // several values and test Ok() once, as long as they do so before relying on a count or keeping
  // the result.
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
    // Eight groups fill 32 bits; if the eighth still announces another, the number is refused.
    for (int shift = 0; shift < 32; shift += 4) {
      value |= Bits(4) << shift;
      if (Bits(1) == 0 || !ok_) return value;
    }
    ok_ = false;  // more than 32 bits: not a number a writer makes
    return 0;
  }
  // True when only the zero bits that fill the last byte are left.
  bool AtEnd() const {
    // A whole unread byte can't be padding, since the writer adds a byte only when it has a bit to
    // put in it.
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

// 20 values need 5 bits and 64 need 6. One value needs none, so on a board of 1 by 1 a cell takes
// no bits at all.
int BitsFor(std::uint32_t values) {  // bits that tell `values` values apart
  int bits = 0;
  while ((std::uint32_t{1} << bits) < values) ++bits;
  return bits;
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so numbers near zero stay short in Number whatever their sign;
// a plain cast would make -1 take all eight groups.
std::uint32_t ZigZag(std::int32_t value) {
  return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}
std::int32_t UnZigZag(std::uint32_t value) {
  // The low bit becomes a mask of all zeros or all ones: 3 gives 1 ^ 0xFFFFFFFF, which is -2.
  return static_cast<std::int32_t>((value >> 1) ^ (~(value & 1u) + 1u));
}

// The index of a step is what a code stores, in two bits, so reordering this table would turn the
// belts and road ends of existing codes.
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
  // The comma operator sets index first and then returns the side. The height in entry.z is not
  // looked at here; LevelBitsWriter::MapRoads checks it.
  if (at.x == -1 && at.y >= 0 && at.y < size.y && entry == IVec2{1, 0}) return index = at.y, 0;
  if (at.x == size.x && at.y >= 0 && at.y < size.y && entry == IVec2{-1, 0}) return index = at.y, 1;
  if (at.y == -1 && at.x >= 0 && at.x < size.x && entry == IVec2{0, 1}) return index = at.x, 2;
  if (at.y == size.y && at.x >= 0 && at.x < size.x && entry == IVec2{0, -1}) return index = at.x, 3;
  return -1;
}

// The inverse of MapRoadSide: side 1 and index 2 on a board 5 columns wide give the cell (5, 2)
// with the entry (-1, 0).
LevelMapRoad MapRoadAt(int side, int index, int level, IVec2 size) {
  static constexpr std::array<IVec2, 4> kEntries{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  const IVec2 entry = kEntries[static_cast<std::size_t>(side)];
  // The index goes into both coordinates, and the side then overwrites the one that lies just off
  // the board.
  IVec2 at{index, index};
  if (side == 0) at.x = -1;
  if (side == 1) at.x = size.x;
  if (side == 2) at.y = -1;
  if (side == 3) at.y = size.y;
  return {at, IVec3{entry.x, entry.y, level}};
}

// 0 stands for no picture, i + 1 for entry i of kTipPictures and -1 for an unknown name. Tip
// stores the result in three bits, so the table can hold at most seven pictures.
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

// Writes a level's parts, each in its own step; each says in `error` what a
// code cannot hold.
class LevelBitsWriter {
 public:
  // The size must already be checked, as WriteLevel does: the width of every cell number is worked
  // out from it here. The writer keeps references, so out and error must outlive it.
  LevelBitsWriter(BitWriter& out, IVec2 size, std::string& error)
      : out_(out),
        size_(size),
        cellBits_(BitsFor(static_cast<std::uint32_t>(size.x * size.y))),
        error_(error) {}

  bool Cell(IVec2 c) {
    if (c.x < 0 || c.y < 0 || c.x >= size_.x || c.y >= size_.y)
      return Fail("the cell " + CellText(c) + " lies outside the board");
    // Cells are numbered row by row: on a board of 5 by 4, the cell (3, 2) is 2 * 5 + 3 = 13,
    // written in 5 bits.
    out_.Bits(static_cast<std::uint32_t>(c.y * size_.x + c.x), cellBits_);
    return true;
  }

  // A failure partway leaves the bits written so far in out_; EncodeLevelCode then returns nothing
  // and drops them.
  bool Blocks(const std::vector<LevelBlock>& blocks) {
    out_.Number(static_cast<std::uint32_t>(blocks.size()));
    for (const LevelBlock& block : blocks) {
      if (!Cell(block.cell)) return false;
      out_.Bits(block.isStatic ? 1u : 0u, 1);
      out_.Number(static_cast<std::uint32_t>(block.roads.size()));
      for (const Road& road : block.roads) {
        if (!Piece(road, block.cell)) return false;
      }
    }
    return true;
  }

  bool Fields(const std::vector<LevelField>& fields) {
    out_.Number(static_cast<std::uint32_t>(fields.size()));
    for (const LevelField& field : fields) {
      // The kind's number goes into the code itself, so renumbering FieldKind would change what
      // existing codes mean. The kind comes first because it tells the reader what follows the
      // cell.
      out_.Bits(static_cast<std::uint32_t>(field.kind), 3);
      if (!Cell(field.cell)) return false;
      switch (field.kind) {
        case FieldKind::Belt: {
          const int step = StepIndex(field.dir);
          if (step < 0) return Fail("the belt on " + CellText(field.cell) + " points nowhere");
          out_.Bits(static_cast<std::uint32_t>(step), 2);
          break;
        }
        case FieldKind::Rotor:
          if (field.turn != 90 && field.turn != -90)
            return Fail("the rotor on " + CellText(field.cell) + " turns by 90 or -90");
          out_.Bits(field.turn == 90 ? 1u : 0u, 1);
          break;
        case FieldKind::Teleporter:
          // A pair is a signed number, so it is folded to an unsigned one before Number splits it
          // into groups.
          out_.Number(ZigZag(field.pair));
          break;
        case FieldKind::Stopper:
        case FieldKind::WreckingBall:
          break;
      }
    }
    return true;
  }

  bool MapRoads(const std::vector<LevelMapRoad>& roads) {
    out_.Number(static_cast<std::uint32_t>(roads.size()));
    for (const LevelMapRoad& road : roads) {
      int index = 0;
      const int side = MapRoadSide(road, size_, index);
      if (side < 0 || road.entry.z < 0 || road.entry.z > 1)
        return Fail("the map road at " + CellText(road.at) +
                    " does not stand beside the board, pointing into it");
      out_.Bits(static_cast<std::uint32_t>(side), 2);
      // Six bits are enough, since a side has at most 64 places, numbered 0 to 63.
      out_.Bits(static_cast<std::uint32_t>(index), 6);
      out_.Bits(static_cast<std::uint32_t>(road.entry.z), 1);
    }
    return true;
  }

  bool Barriers(const LevelFile& level) {
    // When the barriers are exactly the cells of the map roads, in the same order, one bit
    // replaces the list. Two empty lists match as well; the same cells in another order do not,
    // and are written out.
    bool onMapRoads = level.barriers.size() == level.mapRoads.size();
    for (std::size_t i = 0; onMapRoads && i < level.barriers.size(); ++i) {
      onMapRoads = level.barriers[i] == level.mapRoads[i].at;
    }
    out_.Bits(onMapRoads ? 1u : 0u, 1);
    if (onMapRoads) return true;
    if (level.barriers.size() > LevelFile::kMaxBarriers) return Fail("a level has at most 256 barriers");
    out_.Number(static_cast<std::uint32_t>(level.barriers.size()));
    // Barriers may also stand in the ring of cells around the board, so they are numbered on a
    // grid two wider and two higher.
    const int aroundBits = BitsFor(static_cast<std::uint32_t>((size_.x + 2) * (size_.y + 2)));
    for (IVec2 barrier : level.barriers) {
      if (barrier.x < -1 || barrier.y < -1 || barrier.x > size_.x || barrier.y > size_.y)
        return Fail("the barrier at " + CellText(barrier) + " stands neither on the board nor beside it");
      // Adding 1 moves the ring's corner (-1, -1) to number 0. On a board of 5 by 5, the opposite
      // corner (5, 5) is 6 * 7 + 6 = 48, the last of 49.
      out_.Bits(static_cast<std::uint32_t>((barrier.y + 1) * (size_.x + 2) + barrier.x + 1), aroundBits);
    }
    return true;
  }

  bool Effects(std::int32_t effects) {
    // The default costs a single bit; another number costs ten, as 256 does not fit in eight bits.
    out_.Bits(effects == LevelFile::kDefaultEffects ? 1u : 0u, 1);
    if (effects == LevelFile::kDefaultEffects) return true;
    if (effects < 0 || effects > LevelFile::kMaxEffects)
      return Fail("a level makes 0 to 256 connection effects");
    out_.Bits(static_cast<std::uint32_t>(effects), 9);
    return true;
  }

  bool Tip(const std::optional<LevelTip>& tip) {
    out_.Bits(tip ? 1u : 0u, 1);
    if (!tip) return true;
    const int picture = TipPictureIndex(tip->picture);
    if (picture < 0 || tip->text.size() > LevelTip::kMaxLength)
      return Fail("the level's tip is not one a level file holds");
    out_.Bits(static_cast<std::uint32_t>(picture), 3);
    // The length counts bytes, not characters, and the text follows byte by byte, so any encoding
    // comes back unchanged.
    out_.Number(static_cast<std::uint32_t>(tip->text.size()));
    for (char c : tip->text) out_.Bits(static_cast<unsigned char>(c), 8);
    return true;
  }

 private:
  bool Piece(const Road& road, IVec2 cell) {
    if (road.ends.empty() || road.ends.size() > 8)
      return Fail("a road piece on " + CellText(cell) + " has " + std::to_string(road.ends.size()) +
                  " ends; a level code holds 1 to 8");
    // One less than the count is stored, so 1 to 8 ends fit in three bits. A piece with two ends
    // takes 3 + 2 * 3 = 9 bits.
    out_.Bits(static_cast<std::uint32_t>(road.ends.size() - 1), 3);
    for (const IVec3& end : road.ends) {
      const int step = StepIndex({end.x, end.y});
      if (step < 0 || end.z < 0 || end.z > 1)
        return Fail("the road end " + FormatEnd(end) + " on " + CellText(cell) + " is not one a level has");
      out_.Bits(static_cast<std::uint32_t>(step), 2);
      out_.Bits(static_cast<std::uint32_t>(end.z), 1);
    }
    return true;
  }

  // Returns false so that a step can set the message and leave in one statement.
  bool Fail(std::string what) {
    error_ = std::move(what);
    return false;
  }

  BitWriter& out_;
  IVec2 size_;
  int cellBits_;
  std::string& error_;
};

bool WriteLevel(BitWriter& out, const LevelFile& level, std::string& error) {
  const IVec2 size = level.size;
  if (size.x < 1 || size.y < 1 || size.x > LevelFile::kMaxSide || size.y > LevelFile::kMaxSide) {
    error = "a level code holds a board of 1 to 64 columns and rows";
    return false;
  }
  // A side of 64 is stored as 63 to fit in six bits; the check above also keeps 0 from wrapping
  // round here.
  out.Bits(static_cast<std::uint32_t>(size.x - 1), 6);
  out.Bits(static_cast<std::uint32_t>(size.y - 1), 6);
  LevelBitsWriter bits(out, size, error);
  // This order is the code's layout. && stops at the first part that fails, so error keeps that
  // part's message.
  return bits.Blocks(level.blocks) && bits.Fields(level.fields) && bits.MapRoads(level.mapRoads) &&
         bits.Barriers(level) && bits.Effects(level.effects) && bits.Tip(level.tip);
}

// Reads a level's parts, each in its own step; a step that meets what no
// writer makes says what in `what` and returns false.
class LevelBitsReader {
 public:
  LevelBitsReader(BitReader& in, LevelFile& level, std::string& what) : in_(in), level_(level), what_(what) {}

  // Fills level_ as it goes, so after false it may hold half a level and must not be used.
  bool Read() {
    level_.size.x = static_cast<int>(in_.Bits(6)) + 1;
    level_.size.y = static_cast<int>(in_.Bits(6)) + 1;
    // Blocks, Fields and Cell depend on these two values, so they are set before any part is read.
    cells_ = static_cast<std::uint32_t>(level_.size.x * level_.size.y);
    cellBits_ = BitsFor(cells_);
    if (!Blocks() || !Fields() || !MapRoads() || !Barriers()) return false;
    level_.effects = in_.Bits(1) != 0 ? LevelFile::kDefaultEffects : static_cast<std::int32_t>(in_.Bits(9));
    if (!Tip()) return false;
    // Map roads, barriers, effects and the tip's text do not test for the end after each value and
    // go on with zeros; this catches a code that stops within them.
    if (!in_.Ok()) return Fail("it ends too soon");
    if (!in_.AtEnd()) return Fail("more follows the level than a code holds");
    return true;
  }

 private:
  bool Cell(IVec2& c) {
    const std::uint32_t index = in_.Bits(cellBits_);
    // The width is rounded up to whole bits, so numbers past the last cell can occur: 20 cells
    // take 5 bits, and 20 to 31 are refused.
    if (index >= cells_) return false;
    const auto columns = static_cast<std::uint32_t>(level_.size.x);
    c = {static_cast<int>(index % columns), static_cast<int>(index / columns)};
    return true;
  }

  bool Blocks() {
    const std::uint32_t blocks = in_.Number();
    // A count can be any 32-bit number, so it is held against the board before the loop; otherwise
    // a few characters could ask for billions of blocks.
    if (!in_.Ok() || blocks > cells_) return Fail("more blocks than cells");
    for (std::uint32_t b = 0; b < blocks; ++b) {
      LevelBlock block;
      if (!Cell(block.cell)) return Fail("a block off the board");
      block.isStatic = in_.Bits(1) != 0;
      const std::uint32_t pieces = in_.Number();
      if (!in_.Ok() || pieces > LevelFile::kMaxPieces) return Fail("too many road pieces on a block");
      for (std::uint32_t p = 0; p < pieces; ++p) {
        Road road;
        const std::uint32_t ends = in_.Bits(3) + 1;
        for (std::uint32_t e = 0; e < ends; ++e) {
          // Two bits give 0 to 3, so the index always lies within kSteps.
          const IVec2 step = kSteps[in_.Bits(2)];
          road.ends.push_back({step.x, step.y, static_cast<int>(in_.Bits(1))});
        }
        block.roads.push_back(std::move(road));
      }
      // Tested before the block is added, so a block made of the zeros read past the end never
      // enters the level.
      if (!in_.Ok()) return Fail("it ends inside a block");
      level_.blocks.push_back(std::move(block));
    }
    return true;
  }

  bool Fields() {
    const std::uint32_t fields = in_.Number();
    if (!in_.Ok() || fields > cells_) return Fail("more fields than cells");
    for (std::uint32_t f = 0; f < fields; ++f) {
      LevelField field;
      const std::uint32_t kind = in_.Bits(3);
      // Three bits reach up to 7. The test takes WreckingBall for the highest kind, so a kind
      // numbered after it needs this line changed too.
      if (kind > static_cast<std::uint32_t>(FieldKind::WreckingBall)) return Fail("an unknown field kind");
      field.kind = static_cast<FieldKind>(kind);
      if (!Cell(field.cell)) return Fail("a field off the board");
      if (field.kind == FieldKind::Belt) field.dir = kSteps[in_.Bits(2)];
      if (field.kind == FieldKind::Rotor) field.turn = in_.Bits(1) != 0 ? 90 : -90;
      if (field.kind == FieldKind::Teleporter) field.pair = UnZigZag(in_.Number());
      if (!in_.Ok()) return Fail("it ends inside a field");
      level_.fields.push_back(field);
    }
    return true;
  }

  bool MapRoads() {
    const IVec2 size = level_.size;
    const std::uint32_t roads = in_.Number();
    // The limit is the number of places beside the board: 18 for a board of 5 by 4.
    if (!in_.Ok() || roads > static_cast<std::uint32_t>(2 * (size.x + size.y)))
      return Fail("too many map roads");
    for (std::uint32_t r = 0; r < roads; ++r) {
      const auto side = static_cast<int>(in_.Bits(2));
      const auto index = static_cast<int>(in_.Bits(6));
      const auto height = static_cast<int>(in_.Bits(1));
      // Sides 0 and 1 run along the rows, the other two along the columns. Six bits can name place
      // 63 on a smaller board, so the index is checked.
      if (index >= (side < 2 ? size.y : size.x)) return Fail("a map road beyond the board's side");
      level_.mapRoads.push_back(MapRoadAt(side, index, height, size));
    }
    return true;
  }

  bool Barriers() {
    if (in_.Bits(1) != 0) {
      // Uses the roads just read, which is why MapRoads has to come before Barriers.
      for (const LevelMapRoad& road : level_.mapRoads) level_.barriers.push_back(road.at);
      return true;
    }
    const std::uint32_t barriers = in_.Number();
    if (!in_.Ok() || barriers > LevelFile::kMaxBarriers) return Fail("too many barriers");
    const auto across = static_cast<std::uint32_t>(level_.size.x + 2);
    const std::uint32_t around = across * static_cast<std::uint32_t>(level_.size.y + 2);
    const int aroundBits = BitsFor(around);
    for (std::uint32_t b = 0; b < barriers; ++b) {
      const std::uint32_t index = in_.Bits(aroundBits);
      if (index >= around) return Fail("a barrier beyond the board");
      // Takes back the writer's shift by 1: with across at 7, number 48 becomes the cell (5, 5).
      level_.barriers.push_back({static_cast<int>(index % across) - 1, static_cast<int>(index / across) - 1});
    }
    return true;
  }

  bool Tip() {
    if (in_.Bits(1) == 0) return true;
    LevelTip tip;
    const std::uint32_t picture = in_.Bits(3);
    // Equal to the table's size is still valid, because 0 means no picture and the entries count
    // from 1.
    if (picture > std::size(kTipPictures)) return Fail("an unknown tip picture");
    if (picture > 0) tip.picture = kTipPictures[picture - 1];
    const std::uint32_t length = in_.Number();
    if (!in_.Ok() || length > LevelTip::kMaxLength) return Fail("a tip too long");
    for (std::uint32_t i = 0; i < length; ++i) tip.text += static_cast<char>(in_.Bits(8));
    level_.tip = std::move(tip);
    return true;
  }

  bool Fail(std::string what) {
    what_ = std::move(what);
    return false;
  }

  BitReader& in_;
  LevelFile& level_;
  std::string& what_;
  std::uint32_t cells_ = 0;
  int cellBits_ = 0;
};

// Three bytes become four characters, without "=" padding at the end. Bits already written stay in
// the high part of buffer until they are shifted out; the mask with 63 hides them.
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
  // The last 2 or 4 bits are filled up with zeros on the right: the single byte 0xFF gives "_w".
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
  // char may be signed; without the cast a byte from 0x80 up would be negative and index kHex out
  // of range.
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

// The result is a view into the caller's text, which must stay alive as long as the view is used.
std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Checks the two small numbers before writing, because Bits would silently cut off what does not
// fit in their 3 and 8 bits.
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
  // Taken over the body, version byte included, before the loop below appends to the same vector.
  // The checksum starts on a whole byte, highest byte first, and BodyReadable reads it that way.
  const std::uint32_t crc = Checksum(bytes.data(), bytes.size());
  for (int shift = 16; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
  std::string text = Base64Url(bytes);
  // The length is known only after packing, as it depends on what the level holds, not just on the
  // board's size.
  if (text.size() > LevelCode::kMaxCodeLength) {
    error = "the level is too large for a level code (" + std::to_string(text.size()) +
            " characters; at most " + std::to_string(LevelCode::kMaxCodeLength) + "): share its file instead";
    return std::nullopt;
  }
  return text;
}

namespace {

// The code in `text`: white space around it left out, and a link's
// "level=" part taken.
std::string_view CodeIn(std::string_view text) {
  text = Trimmed(text);
  // "=" is not in the alphabet, so a bare code never contains this key. From "level=AbC&x=1" the
  // part "AbC" is left.
  const std::size_t key = text.rfind("level=");
  if (key != std::string_view::npos) {
    text = text.substr(key + 6);
    // Without a "&", find gives npos, and min turns that into the whole rest.
    text = text.substr(0, std::min(text.find('&'), text.size()));
  }
  return text;
}

// The bytes of a code's base64url text, or nothing and why not.
std::optional<std::vector<std::uint8_t>> CodeBytes(std::string_view text, std::string& error) {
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
      // The cast keeps the newest eight bits; older ones still in buffer fall away.
      bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
    }
  }
  // One character left over after groups of four carries six bits, less than a byte. Leftover bits
  // must be zero, as Base64Url writes them, so the same bytes cannot be spelled in two ways. The
  // least size, six bytes, is what lets BodyReadable index the version and the checksum without
  // checks of its own.
  if (text.size() % 4 == 1 || (buffer & ((1u << bits) - 1u)) != 0 || bytes.size() < 1 + kChecksumBytes + 2) {
    error = "the level code is damaged: a character is missing or one too many";
    return std::nullopt;
  }
  return bytes;
}

// Whether the version and the checksum let the body be read; why not in
// `error`.
bool BodyReadable(const std::vector<std::uint8_t>& bytes, std::string& error) {
  // Tested before the checksum, so a higher version number gets this message whether or not the
  // checksum matches.
  if (bytes[0] > LevelCode::kVersion) {
    error = "the level code comes from a newer version of Tilepath (code version " +
            std::to_string(bytes[0]) + "; this game reads version " + std::to_string(LevelCode::kVersion) +
            ")";
    return false;
  }
  const std::size_t body = bytes.size() - kChecksumBytes;
  const std::uint32_t stated = (std::uint32_t{bytes[body]} << 16) | (std::uint32_t{bytes[body + 1]} << 8) |
                               std::uint32_t{bytes[body + 2]};
  // Version 0 is reported as damage, since EncodeLevelCode writes kVersion.
  if (bytes[0] == 0 || Checksum(bytes.data(), body) != stated) {
    error = "the level code is damaged: its checksum does not match (a character may be missing or mistyped)";
    return false;
  }
  return true;
}

}  // namespace

// Each stage runs only if the one before it passed, and each sets error before returning nothing.
// A level is returned only after both the checksum and the level file's parser have accepted it.
std::optional<LevelCode> DecodeLevelCode(std::string_view text, std::string& error) {
  text = CodeIn(text);
  if (text.empty()) {
    error = "the level code is empty";
    return std::nullopt;
  }
  // Comes before any decoding, so an overlong paste costs no memory for its bytes.
  if (text.size() > LevelCode::kMaxCodeLength) {
    error = "a level code has at most " + std::to_string(LevelCode::kMaxCodeLength) +
            " characters; this one has " + std::to_string(text.size());
    return std::nullopt;
  }
  const std::optional<std::vector<std::uint8_t>> bytes = CodeBytes(text, error);
  // The order matters: *bytes may be read only once it is known to hold a value.
  if (!bytes || !BodyReadable(*bytes, error)) return std::nullopt;

  // Skips the version byte in front and leaves out the checksum behind, so AtEnd measures the body
  // alone.
  BitReader in(bytes->data() + 1, bytes->size() - kChecksumBytes - 1);
  LevelCode code;
  code.world = static_cast<std::int32_t>(in.Bits(3));
  code.movesTo3 = static_cast<std::int32_t>(in.Bits(8));
  LevelFile level;
  std::string what;
  // Three bits can also give 6 and 7, which name no world. An empty what means no fault so far,
  // and the checks below run only while it stays empty.
  if (code.world >= LevelCode::kWorlds)
    what = "it names world " + std::to_string(code.world) + "; the worlds are 0 to 5";
  if (what.empty() && code.movesTo3 < 1) what = "its par is 0 moves";
  if (what.empty() && !LevelBitsReader(in, level, what).Read() && what.empty()) what = "it holds no level";
  if (!what.empty()) {
    error = "the level code is damaged: " + what;
    return std::nullopt;
  }
  // The level file reader's rules hold for a level from a code as for a file.
  const std::string name = "level code";
  std::string fault;
  std::optional<LevelFile> read = ParseLevelFile(LevelFileText(level), name, fault);
  if (!read) {
    // The parser's message may start with the name passed in; that is cut off, as the sentence
    // below already says where the level came from.
    if (fault.rfind(name + ": ", 0) == 0) fault.erase(0, name.size() + 2);
    error = "the level in the code breaks a rule of levels: " + fault;
    return std::nullopt;
  }
  // The level handed out is the one the parser made, not the one read from the bits.
  code.level = std::move(*read);
  return code;
}

}  // namespace tilepath
