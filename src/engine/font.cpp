/*
 * Turns the bytes of a TrueType file into glyph metrics and coverage bitmaps, and packs those
 * bitmaps into one growing texture image. Loading checks the tables first, because stb_truetype
 * reads offsets from the file without bounds checks, and a font that fails is refused with a
 * reason. Characters become glyph numbers through the lookup here, and stb_truetype is then called
 * with those numbers. Outlines are checked later, when a glyph is first rasterised, and the
 * verdict is remembered. The atlas looks a glyph up by font, size and character, rasterises it on
 * a miss, and records which pixel rows changed until they are taken.
 */
#include "engine/font.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"

namespace engine {

// --- reading the font file ---

namespace {

// Big-endian reads that say whether the bytes were there.
class Bytes {
 public:
  // Keeps a reference, so the string must outlive this object and stay unmoved while it is used.
  explicit Bytes(const std::string& data) : data_(data) {}
  std::size_t Size() const { return data_.size(); }
  // Subtracting instead of adding keeps a huge offset from wrapping round: with 100 bytes, offset
  // 90 and count 20 give 20 <= 10, which is false. The first test must come first, or the
  // subtraction itself would wrap.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  bool U8(std::uint64_t offset, std::uint32_t& v) const {
    if (!Has(offset, 1)) return false;
    v = static_cast<unsigned char>(data_[offset]);
    return true;
  }
  // On failure v is left as it was, so callers that ignore the result start from a value of 0.
  bool U16(std::uint64_t offset, std::uint32_t& v) const {
    if (!Has(offset, 2)) return false;
    v = (Byte(offset) << 8) | Byte(offset + 1);
    return true;
  }
  bool S16(std::uint64_t offset, int& v) const {
    std::uint32_t u = 0;
    if (!U16(offset, u)) return false;
    // Two's complement by hand: 0xFFFF becomes -1 and 0x8000 becomes -32768.
    v = u >= 0x8000u ? static_cast<int>(u) - 0x10000 : static_cast<int>(u);
    return true;
  }
  bool U32(std::uint64_t offset, std::uint32_t& v) const {
    if (!Has(offset, 4)) return false;
    v = (Byte(offset) << 24) | (Byte(offset + 1) << 16) | (Byte(offset + 2) << 8) | Byte(offset + 3);
    return true;
  }

 private:
  std::uint32_t Byte(std::uint64_t offset) const { return static_cast<unsigned char>(data_[offset]); }
  const std::string& data_;
};

// A table's place in bytes, counted from the start of the file.
struct Table {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};
// The font's tables by tag.
using Tables = std::map<std::uint32_t, Table>;

// Undoes Tag() for error messages, highest byte first.
std::string TagName(std::uint32_t tag) {
  std::string name(4, ' ');
  for (int i = 0; i < 4; ++i)
    name[static_cast<std::size_t>(i)] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFFu);
  return name;
}

// Packs four characters in file order, so the result compares directly with a U32 read: "cmap"
// gives 0x636D6170. The array of five is the four letters and the closing zero.
constexpr std::uint32_t Tag(const char (&name)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

// Composite glyphs nest no deeper than this (real fonts nest two or three).
constexpr int kMaxGlyphNesting = 16;
// A glyph bitmap is refused beyond this many pixels on a side.
constexpr int kMaxGlyphSide = 4096;

}  // namespace

// The font's bytes and what Check() learnt from them. The mutable members are caches that const
// methods fill, so even const calls on one font write to it and must not overlap between threads.
struct Font::Impl {
  // stb_truetype keeps a pointer into this string after stbtt_InitFont, so it must not change or
  // move once Check() has run.
  std::string data;
  stbtt_fontinfo info{};
  int numGlyphs = 0;
  int unitsPerEm = 0;
  std::uint32_t glyf = 0;
  std::uint32_t glyfLength = 0;
  std::uint32_t loca = 0;
  bool longLoca = false;
  // The character map subtable the font is read through.
  std::uint32_t cmap = 0;
  // One past the last byte LookUp() may read, as a file offset.
  std::uint32_t cmapEnd = 0;
  std::uint32_t cmapFormat = 0;

  // Characters already looked up, including those without a glyph, which map to 0.
  mutable std::unordered_map<char32_t, int> glyphOf;
  // Checking marks a glyph whose parts are being walked right now, which is how a glyph that
  // contains itself is found.
  enum class State : std::int8_t { Unknown, Checking, Sound, Broken };
  mutable std::vector<State> glyphStates;

  // Pixels per font unit, pixelSize being the height of the em: with 2048 units and 16 pixels, an
  // advance of 1024 units is 8 pixels. Check() has ruled out an em of 0.
  float Scale(float pixelSize) const { return pixelSize / static_cast<float>(unitsPerEm); }

  // Checks the font file and reads where its parts lie: after this, no read
  // of the font goes past its end.
  bool Check(std::string& error);
  static bool ReadTableDirectory(const Bytes& bytes, Tables& tables, std::string& error);
  static bool HasNeededTables(const Tables& tables, std::string& error);
  bool ReadGlyphLayout(const Bytes& bytes, const Tables& tables, std::string& error);
  // Every glyph's outline inside the 'glyf' table.
  bool GlyphsInside(std::string& error) const;
  void UseKerning(const Bytes& bytes, const Tables& tables);
  bool CheckCmap(const Bytes& bytes, const Table& table, std::string& error);
  bool GlyphRange(int glyph, std::uint32_t& begin, std::uint32_t& end) const;
  bool GlyphSound(int glyph, int depth) const;
  bool SimpleGlyphSound(const Bytes& bytes, std::uint32_t at, std::uint32_t length, int contours) const;
  int GlyphIndex(char32_t c) const;
  int LookUp(char32_t c) const;
};

// The order matters: each step relies on the ones before it, for tables known to exist, to lie
// inside the file and to be long enough. A failure leaves the object partly filled, and
// FromBytes() then drops it.
bool Font::Impl::Check(std::string& error) {
  const Bytes bytes(data);
  Tables tables;
  if (!ReadTableDirectory(bytes, tables, error) || !HasNeededTables(tables, error)) return false;
  if (!ReadGlyphLayout(bytes, tables, error) || !GlyphsInside(error)) return false;
  if (!CheckCmap(bytes, tables[Tag("cmap")], error)) return false;
  if (!stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(data.data()), 0)) {
    error = "not a usable TrueType font";
    return false;
  }
  // Has to follow stbtt_InitFont, which sets the kern and gpos fields that this may clear.
  UseKerning(bytes, tables);
  glyphStates.assign(static_cast<std::size_t>(numGlyphs), State::Unknown);
  return true;
}

// The font's header and its directory of tables, every table inside the
// file.
bool Font::Impl::ReadTableDirectory(const Bytes& bytes, Tables& tables, std::string& error) {
  std::uint32_t version = 0;
  std::uint32_t numTables = 0;
  if (!bytes.U32(0, version) || !bytes.U16(4, numTables)) {
    error = "not a TrueType font (the file is too short)";
    return false;
  }
  if (version != 0x00010000u && version != Tag("true")) {
    error = version == Tag("OTTO") ? "an OpenType font with PostScript outlines; a TrueType font is needed"
                                   : "not a TrueType font";
    return false;
  }
  // The directory starts after a 12-byte header and takes 16 bytes a table; the 64-bit product
  // cannot overflow.
  if (!bytes.Has(12, 16ull * numTables)) {
    error = "the file is cut short (its table directory is incomplete)";
    return false;
  }
  for (std::uint32_t i = 0; i < numTables; ++i) {
    const std::uint64_t record = 12ull + 16ull * i;
    std::uint32_t tag = 0;
    Table table;
    // These reads cannot fail, since the whole directory was measured above. The checksum at
    // record + 4 is skipped.
    bytes.U32(record, tag);
    bytes.U32(record + 8, table.offset);
    bytes.U32(record + 12, table.length);
    if (!bytes.Has(table.offset, table.length)) {
      error = "the file is cut short (its '" + TagName(tag) + "' table runs past the end)";
      return false;
    }
    // When a tag appears twice, emplace keeps the first, which is also the one stb_truetype finds,
    // so the table checked is the table used.
    tables.emplace(tag, table);
  }
  return true;
}

// The tables the font is read from, each long enough for its fixed part.
bool Font::Impl::HasNeededTables(const Tables& tables, std::string& error) {
  struct Needed {
    const char* name;
    std::uint32_t minLength;
  };
  // The lengths cover the fixed fields read later, such as the two bytes at 34 in 'hhea'. A 0
  // means that the needed length depends on the glyph count or the glyph index and is tested once
  // those are known.
  const Needed needed[] = {{"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 0},
                           {"maxp", 6}, {"loca", 0},  {"glyf", 0}};
  for (const Needed& n : needed) {
    char tag[5] = {};
    std::memcpy(tag, n.name, 4);
    auto it = tables.find(Tag(tag));
    if (it == tables.end()) {
      error = std::string("not a usable TrueType font (it has no '") + n.name + "' table)";
      return false;
    }
    if (it->second.length < n.minLength) {
      error = std::string("the '") + n.name + "' table is too short";
      return false;
    }
  }
  return true;
}

// The em size, the glyph count and where the glyphs lie, the counts agreeing
// between the tables and the metrics and glyph index long enough for them.
bool Font::Impl::ReadGlyphLayout(const Bytes& bytes, const Tables& tables, std::string& error) {
  // at() cannot throw here, because HasNeededTables() has found all six.
  const Table head = tables.at(Tag("head"));
  const Table hhea = tables.at(Tag("hhea"));
  const Table hmtx = tables.at(Tag("hmtx"));
  const Table maxp = tables.at(Tag("maxp"));
  const Table locaTable = tables.at(Tag("loca"));
  const Table glyfTable = tables.at(Tag("glyf"));

  std::uint32_t units = 0;
  int locaFormat = 0;
  bytes.U16(head.offset + 18, units);
  bytes.S16(head.offset + 50, locaFormat);
  // The limits are those of the TrueType format, and the lower one also keeps Scale() from
  // dividing by zero.
  if (units < 16 || units > 16384) {
    error = "the font's em size (" + std::to_string(units) + " units) is not valid";
    return false;
  }
  if (locaFormat != 0 && locaFormat != 1) {
    error = "the font's glyph index format is unknown";
    return false;
  }
  std::uint32_t glyphs = 0;
  std::uint32_t longMetrics = 0;
  bytes.U16(maxp.offset + 4, glyphs);
  bytes.U16(hhea.offset + 34, longMetrics);
  if (glyphs == 0 || longMetrics == 0 || longMetrics > glyphs) {
    error = "the font's glyph counts do not agree";
    return false;
  }
  // The first longMetrics glyphs have an advance and a bearing (4 bytes), the others a bearing
  // alone (2 bytes). With 100 glyphs and 40 long metrics that is 160 + 120 = 280 bytes.
  if (hmtx.length < 4ull * longMetrics + 2ull * (glyphs - longMetrics)) {
    error = "the 'hmtx' table is too short for the font's glyphs";
    return false;
  }
  // The index has one entry more than there are glyphs, since a glyph ends where the next begins:
  // 100 glyphs in the short format need 202 bytes.
  const std::uint64_t entry = locaFormat == 0 ? 2 : 4;
  if (locaTable.length < entry * (glyphs + 1ull)) {
    error = "the 'loca' table is too short for the font's glyphs";
    return false;
  }
  unitsPerEm = static_cast<int>(units);
  numGlyphs = static_cast<int>(glyphs);
  loca = locaTable.offset;
  longLoca = locaFormat == 1;
  glyf = glyfTable.offset;
  glyfLength = glyfTable.length;
  return true;
}

// Runs over the whole index once at load, so that GlyphSound() can later use GlyphRange() without
// testing its result.
bool Font::Impl::GlyphsInside(std::string& error) const {
  for (int g = 0; g < numGlyphs; ++g) {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    if (!GlyphRange(g, begin, end)) {
      error = "glyph " + std::to_string(g) + " lies outside the 'glyf' table";
      return false;
    }
  }
  return true;
}

// Kerning comes from the 'kern' table, checked here (a table too short for
// its pairs is not used); the positioning table (GPOS) is not read.
void Font::Impl::UseKerning(const Bytes& bytes, const Tables& tables) {
  // stb_truetype prefers GPOS when it is set; with 0 it turns to the 'kern' table.
  info.gpos = 0;
  if (auto it = tables.find(Tag("kern")); it != tables.end()) {
    const Table kern = it->second;
    std::uint32_t count = 0;
    std::uint32_t coverage = 0;
    std::uint32_t pairs = 0;
    // The 18 bytes are the table's header and that of its first subtable; the pairs follow at 6
    // bytes each, so 100 pairs need 618 bytes. The pair count matters only for the layout that
    // stb_truetype searches (at least one subtable, coverage 1); for others it gives no kerning.
    const bool readable = kern.length >= 18 && bytes.U16(kern.offset + 2, count) &&
                          bytes.U16(kern.offset + 8, coverage) && bytes.U16(kern.offset + 10, pairs);
    if (!readable || (count >= 1 && coverage == 1 && kern.length < 18ull + 6ull * pairs)) info.kern = 0;
  }
}

// Picks the Unicode subtable the font is read through (32-bit first, then
// the 16-bit one) and checks that every subtable starts inside the table.
bool Font::Impl::CheckCmap(const Bytes& bytes, const Table& table, std::string& error) {
  std::uint32_t count = 0;
  bytes.U16(table.offset + 2, count);
  if (table.length < 4ull + 8ull * count) {
    error = "the 'cmap' table is too short";
    return false;
  }
  int best = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = table.offset + 4ull + 8ull * i;
    std::uint32_t platform = 0;
    std::uint32_t encoding = 0;
    std::uint32_t offset = 0;
    bytes.U16(record, platform);
    bytes.U16(record + 2, encoding);
    bytes.U32(record + 4, offset);
    std::uint32_t format = 0;
    // Subtable offsets count from the start of the table. The subtraction cannot wrap, because
    // HasNeededTables() asked for at least 4 bytes.
    if (offset > table.length - 4u || !bytes.U16(table.offset + offset, format)) {
      error = "a 'cmap' subtable lies outside its table";
      return false;
    }
    // Platform 0 is Unicode; platform 3 is Windows, where encoding 1 is the 16-bit Unicode map and
    // 10 the full one.
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    // Stays 0 for a format LookUp() cannot read, and so does the score, which drops that subtable
    // below. The length is a 32-bit field in format 12 and a 16-bit one in format 4.
    std::uint32_t length = 0;
    int score = 0;
    if (format == 12) {
      score = 2;
      bytes.U32(table.offset + offset + 4, length);
    } else if (format == 4) {
      score = 1;
      bytes.U16(table.offset + offset + 2, length);
    }
    // Among subtables of equal score the first one stays chosen.
    if (score <= best) continue;
    best = score;
    cmap = table.offset + offset;
    cmapFormat = format;
    // A subtable that claims more than its table holds is read up to the
    // table's end only.
    cmapEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(cmap) + length, static_cast<std::uint64_t>(table.offset) + table.length));
  }
  if (best == 0) {
    error = "the font has no Unicode character map";
    return false;
  }
  return true;
}

// Gives the glyph's bytes relative to the start of 'glyf', end exclusive; begin == end is a blank
// glyph. False when the range runs backwards or past the table. The glyph number must be below
// numGlyphs.
bool Font::Impl::GlyphRange(int glyph, std::uint32_t& begin, std::uint32_t& end) const {
  const Bytes bytes(data);
  const auto g = static_cast<std::uint64_t>(glyph);
  if (longLoca) {
    bytes.U32(loca + 4 * g, begin);
    bytes.U32(loca + 4 * g + 4, end);
  } else {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    bytes.U16(loca + 2 * g, a);
    bytes.U16(loca + 2 * g + 2, b);
    // The short format stores half the offset: an entry of 50 means byte 100.
    begin = a * 2;
    end = b * 2;
  }
  return begin <= end && end <= glyfLength;
}

// Gives the glyph number for a character, or 0 when the map has none. The number comes straight
// from the file and may exceed the glyph count; GlyphIndex() deals with that.
int Font::Impl::LookUp(char32_t c) const {
  const Bytes bytes(data);
  // Tighter than the check in Bytes: a read must stay inside the chosen subtable, not merely
  // inside the file.
  const auto in = [&](std::uint64_t offset, std::uint64_t count) { return offset + count <= cmapEnd; };
  if (cmapFormat == 12) {
    std::uint32_t groups = 0;
    if (!in(cmap + 12ull, 4) || !bytes.U32(cmap + 12ull, groups)) return 0;
    std::uint64_t low = 0;
    std::uint64_t high = groups;
    // Binary search over groups sorted by character, 12 bytes each. The group count is not checked
    // beforehand, so each probe is, and one past the end gives 0.
    while (low < high) {
      const std::uint64_t mid = low + (high - low) / 2;
      const std::uint64_t at = cmap + 16ull + 12ull * mid;
      std::uint32_t first = 0, last = 0, start = 0;
      if (!in(at, 12) || !bytes.U32(at, first) || !bytes.U32(at + 4, last) || !bytes.U32(at + 8, start))
        return 0;
      if (c < first) {
        high = mid;
      } else if (c > last) {
        low = mid + 1;
      } else {
        // A group maps a run of characters to a run of glyphs: with first 0x41 and start 36, 0x43
        // gives 38. The cap keeps the sum inside an int.
        return static_cast<int>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(start) + (c - first), 0x7FFFFFFFull));
      }
    }
    return 0;
  }
  // Format 4: segments of 16-bit code points.
  if (c > 0xFFFF) return 0;
  std::uint32_t segX2 = 0;
  if (!in(cmap + 6ull, 2) || !bytes.U16(cmap + 6ull, segX2)) return 0;
  // Four arrays of one 16-bit value per segment follow each other, with two spare bytes after the
  // first. For 3 segments they start at 14, 22, 28 and 34 from the subtable's start.
  const std::uint64_t segments = segX2 / 2;
  const std::uint64_t ends = cmap + 14ull;
  const std::uint64_t starts = ends + 2 * segments + 2;
  const std::uint64_t deltas = starts + 2 * segments;
  const std::uint64_t ranges = deltas + 2 * segments;
  // The last array being inside puts the three before it inside too, so the array reads below need
  // no tests of their own.
  if (!in(ranges, 2 * segments)) return 0;
  // The first segment that ends at or after c.
  std::uint64_t low = 0;
  std::uint64_t high = segments;
  while (low < high) {
    const std::uint64_t mid = low + (high - low) / 2;
    std::uint32_t end = 0;
    bytes.U16(ends + 2 * mid, end);
    if (end < c) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low >= segments) return 0;
  std::uint32_t start = 0, delta = 0, range = 0;
  bytes.U16(starts + 2 * low, start);
  bytes.U16(deltas + 2 * low, delta);
  bytes.U16(ranges + 2 * low, range);
  // The segment found ends at or after c but may begin after it, in which case c falls in a gap.
  if (c < start) return 0;
  // The delta is added modulo 65536, which lets it act as a negative number: 0x41 + 0xFFE2 gives
  // 0x23.
  if (range == 0) return static_cast<int>((c + delta) & 0xFFFFu);
  // range is a distance in bytes from its own entry in the array, not from the subtable's start;
  // the glyph numbers there take 2 bytes per character. This address can lie anywhere, so it is
  // checked again.
  const std::uint64_t at = ranges + 2 * low + range + 2ull * (c - start);
  std::uint32_t glyph = 0;
  // A stored 0 means no glyph and must not have the delta added, or it would turn into a real
  // glyph.
  if (!in(at, 2) || !bytes.U16(at, glyph) || glyph == 0) return 0;
  return static_cast<int>((glyph + delta) & 0xFFFFu);
}

// Looks each character up once and keeps the answer. A number outside the font becomes 0, the
// missing glyph, so callers can index by the result.
int Font::Impl::GlyphIndex(char32_t c) const {
  auto it = glyphOf.find(c);
  if (it != glyphOf.end()) return it->second;
  int glyph = LookUp(c);
  if (glyph < 0 || glyph >= numGlyphs) glyph = 0;
  glyphOf.emplace(c, glyph);
  return glyph;
}

// A simple outline: contour ends, instructions, then flags and coordinates
// whose sizes the flags give. All of it must lie inside the glyph's bytes.
bool Font::Impl::SimpleGlyphSound(const Bytes& bytes, std::uint32_t at, std::uint32_t length,
                                  int contours) const {
  const std::uint64_t end = static_cast<std::uint64_t>(at) + length;
  // Skips the glyph's 10-byte header: the contour count and the bounding box.
  std::uint64_t p = at + 10ull;
  if (p + 2ull * static_cast<std::uint64_t>(contours) + 2 > end) return false;
  std::uint32_t previous = 0;
  std::uint32_t last = 0;
  for (int i = 0; i < contours; ++i) {
    previous = last;
    bytes.U16(p + 2ull * static_cast<std::uint64_t>(i), last);
    // Contour ends are point numbers and must rise; an equal or lower one would make an empty or
    // backward contour.
    if (i > 0 && last <= previous) return false;
  }
  // True when the last contour is a single point, as with ends 3 and 4, where it holds point 4
  // alone.
  const bool loneLastPoint = contours == 1 ? last == 0 : last == previous + 1;
  p += 2ull * static_cast<std::uint64_t>(contours);
  std::uint32_t instructions = 0;
  bytes.U16(p, instructions);
  p += 2ull + instructions;
  // Ends are numbered from 0, so a last end of 7 means 8 points.
  const std::uint64_t points = last + 1ull;
  std::uint64_t seen = 0;
  std::uint64_t coordinates = 0;
  // After the loop this still holds the flag of the last point, which the test of a one-point
  // contour relies on.
  std::uint32_t flag = 0;
  while (seen < points) {
    if (p >= end || !bytes.U8(p++, flag)) return false;
    std::uint64_t times = 1;
    // Bit 8 says that a count follows: the same flag holds for that many further points.
    if (flag & 8u) {
      std::uint32_t repeat = 0;
      if (p >= end || !bytes.U8(p++, repeat)) return false;
      times += repeat;
    }
    // A repeat count may reach past the last point; the surplus must not count as coordinates.
    times = std::min(times, points - seen);
    // A coordinate takes one byte when its short bit is set, none when it equals the previous one,
    // and two otherwise. A flag with bits 2 and 4 that stands for 5 points adds 10 bytes.
    const std::uint64_t x = (flag & 2u) ? 1 : ((flag & 16u) ? 0 : 2);
    const std::uint64_t y = (flag & 4u) ? 1 : ((flag & 32u) ? 0 : 2);
    coordinates += times * (x + y);
    seen += times;
  }
  // A last contour of one point off the curve makes the rasteriser look one
  // point past the outline.
  if (loneLastPoint && !(flag & 1u)) return false;
  return p + coordinates <= end;
}

// Tells whether stb_truetype can be given this glyph, following composite glyphs into their parts.
// The verdict is stored, so a part shared by many glyphs is walked once.
bool Font::Impl::GlyphSound(int glyph, int depth) const {
  if (glyph < 0 || glyph >= numGlyphs || depth > kMaxGlyphNesting) return false;
  // The reference holds through the recursion below, because glyphStates gets its size in Check()
  // and keeps it.
  State& state = glyphStates[static_cast<std::size_t>(glyph)];
  if (state == State::Sound) return true;
  if (state == State::Broken || state == State::Checking) return false;  // Checking: it contains itself
  // Set before any part is visited: if A contains B and B contains A, the second visit to A finds
  // Checking and both end up Broken.
  state = State::Checking;
  const Bytes bytes(data);
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  GlyphRange(glyph, begin, end);
  const std::uint32_t at = glyf + begin;
  const std::uint32_t length = end - begin;
  bool sound = true;
  int contours = 0;
  if (length == 0) {
    sound = true;  // blank
  } else if (length < 10 || !bytes.S16(at, contours)) {
    sound = false;
  } else if (contours > 0) {
    sound = SimpleGlyphSound(bytes, at, length, contours);
  } else if (contours < 0) {
    // Built from other glyphs, each placed by an offset and maybe scaled.
    const std::uint64_t stop = static_cast<std::uint64_t>(at) + length;
    std::uint64_t p = at + 10ull;
    // Bit 0x20 means that another part follows; starting with it set lets the loop read the first
    // part.
    std::uint32_t flags = 0x20u;
    while (sound && (flags & 0x20u)) {
      std::uint32_t part = 0;
      if (p + 4 > stop || !bytes.U16(p, flags) || !bytes.U16(p + 2, part)) {
        sound = false;
        break;
      }
      p += 4;
      if (!(flags & 2u)) {
        sound = false;  // placed by matching points: not supported
        break;
      }
      // The two offsets are 16-bit when bit 1 is set and 8-bit otherwise. Then come 2 bytes for
      // one scale, 4 for separate x and y scales, or 8 for a full matrix. Flags 0x2B thus make a
      // record of 4 + 4 + 2 = 10 bytes.
      p += (flags & 1u) ? 4 : 2;
      if (flags & 8u) {
        p += 2;
      } else if (flags & 0x40u) {
        p += 4;
      } else if (flags & 0x80u) {
        p += 8;
      }
      sound = p <= stop && GlyphSound(static_cast<int>(part), depth + 1);
    }
  }
  state = sound ? State::Sound : State::Broken;
  return sound;
}

// --- Font ---

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Font::~Font() = default;

// The bytes move into their final place before Check(), since stb_truetype remembers their
// address. Null on failure, with the reason in error; error is untouched on success.
std::unique_ptr<Font> Font::FromBytes(std::string bytes, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->data = std::move(bytes);
  if (!impl->Check(error)) return nullptr;
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
  FileResult<std::string> bytes = ReadFile(path);
  if (!bytes) {
    // The file error already names the path, so it is passed on as it is, while a reason from
    // FromBytes() gets the path added.
    error = bytes.error().message;
    return nullptr;
  }
  std::string reason;
  std::unique_ptr<Font> font = FromBytes(std::move(*bytes), reason);
  if (!font) error = "the font " + path + " cannot be used: " + reason;
  return font;
}

// Null when no engine is current or the font could not be loaded. The font belongs to the static
// map, whose entries are not removed, so the pointer stays good between calls.
const Font* Font::Default() {
  if (!Engine::HasCurrent()) return nullptr;
  const std::string path = JoinPath(JoinPath(Engine::Current().ContentFolder(), "fonts"), "DejaVuSans.ttf");
  // Fonts tried, by path; a failed one is kept as nullptr so that it is
  // reported once.
  static std::unordered_map<std::string, std::unique_ptr<Font>> loaded;
  // The entry is created as null before loading, so a failure leaves its mark and later calls
  // neither read the file again nor log. Another content folder gives another path and a fresh
  // try.
  auto [it, first] = loaded.try_emplace(path);
  if (first) {
    std::string error;
    it->second = Load(path, error);
    if (!it->second) Log("No font, text is not drawn: " + error);
  }
  return it->second.get();
}

FontMetrics Font::Metrics(float pixelSize) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
  const float scale = impl_->Scale(pixelSize);
  FontMetrics metrics;
  metrics.ascent = static_cast<float>(ascent) * scale;
  metrics.descent = static_cast<float>(descent) * scale;
  // Descent is normally negative, so subtracting it adds to the height: 1900, -500 and a gap of 0
  // make 2400 units, or 24 pixels at size 20 with a 2000-unit em.
  metrics.lineHeight = static_cast<float>(ascent - descent + gap) * scale;
  return metrics;
}

bool Font::HasGlyph(char32_t c) const { return impl_->GlyphIndex(c) != 0; }

// The result is not rounded. A character the font lacks gets the advance of glyph 0, and the
// outline is not needed, so a glyph that cannot be drawn still takes its space.
float Font::Advance(char32_t c, float pixelSize) const {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, impl_->GlyphIndex(c), &advance, &bearing);
  return static_cast<float>(advance) * impl_->Scale(pixelSize);
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) const {
  if (!impl_->info.kern) return 0.0f;
  const int kern = stbtt_GetGlyphKernAdvance(&impl_->info, impl_->GlyphIndex(left), impl_->GlyphIndex(right));
  return static_cast<float>(kern) * impl_->Scale(pixelSize);
}

// Adds the advances plus the kerning between neighbours, so "AV" is A, the pair A-V, then V. Line
// breaks get no special treatment, and an empty text is 0 wide.
float Font::Measure(const std::u32string& text, float pixelSize) const {
  float width = 0.0f;
  for (std::size_t i = 0; i < text.size(); ++i) {
    width += Advance(text[i], pixelSize);
    if (i + 1 < text.size()) width += Kerning(text[i], text[i + 1], pixelSize);
  }
  return width;
}

float Font::Measure(std::string_view text, float pixelSize) const {
  return Measure(DecodeUtf8(text), pixelSize);
}

// Gives an empty bitmap (width 0) for a blank glyph, an unsound outline, an unusable size or one
// too large to draw; the caller is not told which.
GlyphBitmap Font::Rasterise(char32_t c, float pixelSize) const {
  GlyphBitmap bitmap;
  const int glyph = impl_->GlyphIndex(c);
  // Written as a negated comparison so that NaN is refused too. GlyphSound() must pass before
  // stb_truetype touches the outline.
  if (!(pixelSize > 0.0f) || !impl_->GlyphSound(glyph, 0)) return bitmap;
  const float scale = impl_->Scale(pixelSize);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  const int width = x1 - x0;
  const int height = y1 - y0;
  if (width <= 0 || height <= 0 || width > kMaxGlyphSide || height > kMaxGlyphSide) return bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.left = x0;
  // The box has y pointing down from the baseline, so a y0 of -12 becomes a top 12 pixels above
  // it.
  bitmap.top = -y0;
  bitmap.coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // The third size argument is the row stride, equal to the width because the rows are stored
  // without gaps.
  stbtt_MakeGlyphBitmap(&impl_->info, bitmap.coverage.data(), width, height, width, scale, scale, glyph);
  return bitmap;
}

// --- GlyphAtlas ---

namespace {
constexpr int kMinAtlasSide = 16;
// The largest size that fits the 19 bits it has in the atlas key.
constexpr int kMaxAtlasPixelSize = 0x7FFFF;
}  // namespace

// Starts square. The minimum side wins over a smaller maxSide, which is then raised to match: 8
// and 4 give a 16 by 16 atlas that cannot grow.
GlyphAtlas::GlyphAtlas(int initialSide, int maxSide)
    : width_(std::max(kMinAtlasSide, std::min(initialSide, maxSide))),
      height_(width_),
      maxSide_(std::max(width_, maxSide)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

// The returned pointer leads into the glyph cache, and a later call that has to clear the atlas
// drops that entry. Null means that the glyph cannot fit even in an empty atlas of full size.
const GlyphAtlas::Glyph* GlyphAtlas::Find(const Font& font, char32_t c, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxAtlasPixelSize);
  if (c > 0x10FFFF) c = kReplacementCharacter;
  // The size is taken before the insertion, so the first font gets 0, the next 1. Fonts are told
  // apart by address.
  const std::uint64_t fontId =
      fontIds_.try_emplace(&font, static_cast<std::uint32_t>(fontIds_.size())).first->second;
  // Character in bits 0 to 20, size in bits 21 to 39, font from bit 40 up. The clamp and the
  // replacement above keep the fields from running into each other.
  const std::uint64_t key = (fontId << 40) | (static_cast<std::uint64_t>(pixelSize) << 21) |
                            (static_cast<std::uint64_t>(c) & 0x1FFFFFu);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

  const GlyphBitmap bitmap = font.Rasterise(c, static_cast<float>(pixelSize));
  Glyph glyph;
  glyph.advance = font.Advance(c, static_cast<float>(pixelSize));
  glyph.left = bitmap.left;
  glyph.top = bitmap.top;
  if (bitmap.width > 0) {
    // One empty texel right of and below every glyph keeps filtering from
    // bleeding a neighbour in.
    const int w = bitmap.width + 1;
    const int h = bitmap.height + 1;
    // Tested before placing, so that a glyph too large for the atlas does not make it grow or
    // throw the others out.
    if (w > maxSide_ || h > maxSide_) return nullptr;
    int x = 0;
    int y = 0;
    bool placed = Place(w, h, x, y);
    while (!placed && Grow(w)) placed = Place(w, h, x, y);
    if (!placed) {
      // The last resort once the atlas is at full size: all cached glyphs go, and the one asked
      // for starts the new filling.
      Clear();
      placed = Place(w, h, x, y);
    }
    if (!placed) return nullptr;
    for (int row = 0; row < bitmap.height; ++row) {
      std::copy_n(
          bitmap.coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width),
          bitmap.width,
          pixels_.data() + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width_) +
              static_cast<std::size_t>(x));
    }
    // The end row is exclusive. The empty row below the glyph is left out, as its pixels are
    // already 0.
    MarkDirty(y, y + bitmap.height);
    glyph.x = x;
    glyph.y = y;
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
  }
  // Glyphs without pixels are cached too, with their advance and a zero size, and take no room in
  // the atlas.
  return &glyphs_.emplace(key, glyph).first->second;
}

// Fills shelves from left to right and from top to bottom, each as tall as its tallest glyph. In a
// width of 64, pieces 30, 30 and 20 wide go to x 0 and 30, and the third starts a new shelf at x
// 0. A shelf closed here stays closed, even if the call then returns false.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
  if (width > width_ || height > height_) return false;
  if (shelfX_ + width > width_) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  // A taller glyph may raise the current shelf, as nothing lies below it yet.
  if (shelfY_ + std::max(shelfHeight_, height) > height_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += width;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

// Doubles one side per call up to maxSide_: 16 by 16 becomes 32 by 16, then 32 by 32. False when
// both sides are at the limit, which ends the loop in Find().
bool GlyphAtlas::Grow(int neededWidth) {
  int width = width_;
  int height = height_;
  // Wider while it is no taller than wide (or a glyph is wider than it), so
  // that it stays about square and its rows stay long.
  if (width_ < maxSide_ && (neededWidth > width_ || width_ <= height_)) {
    width = std::min(width_ * 2, maxSide_);
  } else if (height_ < maxSide_) {
    height = std::min(height_ * 2, maxSide_);
  } else if (width_ < maxSide_) {
    width = std::min(width_ * 2, maxSide_);
  } else {
    return false;
  }
  std::vector<std::uint8_t> grown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // Copied row by row because the stride changes with the width. Glyphs keep their x and y, so
  // cached entries and the shelf position remain valid.
  for (int row = 0; row < height_; ++row) {
    std::copy_n(pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_), width_,
                grown.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width));
  }
  pixels_ = std::move(grown);
  width_ = width;
  height_ = height;
  dirty_ = {0, height_, true};
  return true;
}

void GlyphAtlas::Clear() {
  glyphs_.clear();
  // Place() hands out areas without wiping them, so old pixels would otherwise show in the empty
  // texels beside new glyphs.
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  // Lets holders of glyph positions notice that these no longer apply.
  ++generation_;
  // Keeps a pending resize, which would be lost if the atlas grew and was cleared before the rows
  // were taken.
  dirty_ = {0, height_, dirty_.resized};
}

void GlyphAtlas::MarkDirty(int first, int end) {
  // Equal ends mean that nothing is pending; merging with such a range would stretch the new one
  // back to its stale start.
  if (dirty_.first == dirty_.end) {
    dirty_.first = first;
    dirty_.end = end;
  } else {
    dirty_.first = std::min(dirty_.first, first);
    dirty_.end = std::max(dirty_.end, end);
  }
}

// Hands over the changed rows and forgets them, so the caller must act on the result: the next
// call reports only what changed since.
GlyphAtlas::Rows GlyphAtlas::TakeDirtyRows() {
  const Rows rows = dirty_;
  dirty_ = {0, 0, false};
  return rows;
}

}  // namespace engine
