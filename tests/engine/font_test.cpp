/*
 * Tests the font reader and the glyph atlas with the font the program ships. Measuring and
 * rasterising are checked on the intact file first; then copies of its bytes are damaged, either
 * in the glyph outlines, which must still load, or in the tables, which must be refused with a
 * fitting message. The default font is looked up through a running headless engine, once with a
 * content folder and once without. The atlas tests rasterise each glyph again and compare it with
 * the atlas's pixels, so they rely on Rasterise giving the same bitmap each time.
 */
#include "engine/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_engine.hpp"
#include "support/helpers.hpp"

namespace {

using engine::Font;
using engine::GlyphAtlas;

const std::string kFontPath = std::string(TILEPATH_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";

// Loads the font on the first call and keeps it for the rest of the run, so the tests share one
// object and must not depend on having it to themselves.
const Font& TheFont() {
  static const std::unique_ptr<Font> font = [] {
    std::string error;
    auto loaded = Font::Load(kFontPath, error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
  }();
  return *font;
}

TEST(Font, MeasureGrowsWithTheTextAndScalesWithTheSize) {
  const Font& font = TheFont();
  float previous = 0.0f;
  EXPECT_EQ(font.Measure(std::string_view{}, 48.0f), 0.0f);
  // Each text extends the one before, so the width must grow at every step. The last adds the
  // infinity sign as its three UTF-8 bytes, which have to count as one character.
  for (const std::string text : {"T", "Ti", "Til", "Tile", "Tilepath", "Tilepath \xE2\x88\x9E"}) {
    const float width = font.Measure(text, 48.0f);
    EXPECT_GT(width, previous) << text;
    // The tolerance grows with the text: a width of 200 allows a difference of 0.2.
    EXPECT_NEAR(font.Measure(text, 96.0f), 2.0f * width, 1e-3f * width) << text;
    previous = width;
  }
  // Kerning pulls "AV" together: narrower than its two letters apart.
  EXPECT_LT(font.Kerning('A', 'V', 48.0f), 0.0f);
  EXPECT_LT(font.Measure("AV", 48.0f), font.Advance('A', 48.0f) + font.Advance('V', 48.0f));
}

TEST(Font, MetricsAreThoseOfTheEmSize) {
  const engine::FontMetrics m = TheFont().Metrics(100.0f);
  // DejaVu Sans: ascent 0.928 em, descent -0.236 em.
  EXPECT_NEAR(m.ascent, 92.8f, 0.5f);
  EXPECT_NEAR(m.descent, -23.6f, 0.5f);
  // Descent is negative, so subtracting it adds its depth: 92.8 + 23.6 gives at least 116.4 here.
  EXPECT_GE(m.lineHeight, m.ascent - m.descent);
}

TEST(Font, InfinityHasAGlyphAndBlanksAndUnknownsBehave) {
  const Font& font = TheFont();
  EXPECT_TRUE(font.HasGlyph(0x221E));
  const engine::GlyphBitmap infinity = font.Rasterise(0x221E, 64.0f);
  ASSERT_GT(infinity.width, 0);
  ASSERT_GT(infinity.height, 0);
  EXPECT_GT(infinity.width, infinity.height) << "the infinity sign is wide and low";
  EXPECT_GT(*std::max_element(infinity.coverage.begin(), infinity.coverage.end()), 200);
  EXPECT_GT(infinity.top, 0) << "it stands on the baseline";

  const engine::GlyphBitmap space = font.Rasterise(' ', 64.0f);
  // A blank has no bitmap, yet it still moves the pen on.
  EXPECT_EQ(space.width, 0);
  EXPECT_TRUE(space.coverage.empty());
  EXPECT_GT(font.Advance(' ', 64.0f), 0.0f);

  EXPECT_FALSE(font.HasGlyph(0x10FFFD));  // a private-use code point no font of ours has
  EXPECT_FALSE(font.HasGlyph(0x110000));  // not a code point at all
  EXPECT_EQ(font.Rasterise('A', 0.0f).width, 0);
}

// Overwrites the start of every glyph's outline (each long enough) with the
// bytes `outline` makes for its glyph index.
std::string WithEveryGlyph(std::string bytes, const std::function<std::string(unsigned)>& outline) {
  // Font files store numbers with the high byte first. Without the cast to unsigned char, a byte
  // of 0x80 or more could become negative and spoil the sum.
  const auto u16 = [&](std::size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 8) |
           static_cast<unsigned char>(bytes[at + 1]);
  };
  const auto u32 = [&](std::size_t at) { return (u16(at) << 16) | u16(at + 2); };
  std::size_t glyf = 0, loca = 0, head = 0, maxp = 0;
  // The table count stands at byte 4 and the records start at byte 12, 16 bytes each: the tag
  // first, the table's offset 8 bytes in.
  for (unsigned i = 0; i < u16(4); ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::string tag = bytes.substr(record, 4);
    const std::size_t offset = u32(record + 8);
    if (tag == "glyf") glyf = offset;
    if (tag == "loca") loca = offset;
    if (tag == "head") head = offset;
    if (tag == "maxp") maxp = offset;
  }
  // The 'head' table tells how 'loca' stores its offsets: 1 means four bytes each, 0 means two
  // bytes holding half the offset.
  const bool longLoca = u16(head + 50) == 1;
  for (unsigned g = 0; g < u16(maxp + 4); ++g) {
    // In the short form a stored 10 means byte 20. The next entry marks where this glyph ends, so
    // 'loca' has one entry more than there are glyphs.
    const std::size_t begin = longLoca ? u32(loca + 4 * g) : 2u * u16(loca + 2 * g);
    const std::size_t end = longLoca ? u32(loca + 4 * g + 4) : 2u * u16(loca + 2 * g + 2);
    const std::string part = outline(g);
    // Glyphs with too little room, such as the empty one of a space, are left alone. Replacing
    // like with like in length keeps the file's size, and so every table offset stays valid.
    if (end - begin >= part.size()) bytes.replace(glyf + begin, part.size(), part);
  }
  return bytes;
}

// A contour count and a box of 1000 units square: the rasteriser reads on.
std::string Header(const char* contours) {
  // The lengths are given because the bytes contain zeros, at which a plain C string would end.
  // 0x03E8 is 1000, the box's far corner.
  return std::string(contours, 2) + std::string("\0\0\0\0\x03\xE8\x03\xE8", 8);
}

TEST(Font, BrokenGlyphsAreBlankAndTheRestStillWorks) {
  const struct {
    const char* name;
    std::function<std::string(unsigned)> outline;
  } cases[] = {
      // Built from one part (offsets as bytes) that is the glyph itself: a
      // naive reader goes round in circles for ever.
      {"made of itself",
       [](unsigned g) {
         // A contour count of -1 marks a glyph built from parts. The part's index goes in high
         // byte first, so glyph 300 is written as 0x01, 0x2C, and the two zeros place it without a
         // shift.
         return Header("\xFF\xFF") + std::string("\0\x02", 2) + static_cast<char>(g >> 8) +
                static_cast<char>(g & 0xFF) + std::string(2, '\0');
       }},
      // One contour of one point, off the curve: a naive reader looks for
      // the point after it.
      {"one point off the curve",
       [](unsigned) { return Header("\0\x01") + std::string("\0\0\0\0\0\0\x01\0\x01", 9); }},
      // Contour ends that go backwards.
      {"contours out of order",
       [](unsigned) { return Header("\0\x02") + std::string("\0\x05\0\x02\0\0", 6); }},
      // Coordinates that run past the glyph's bytes.
      {"points past its end", [](unsigned) { return Header("\0\x01") + std::string("\xFF\xF0\0\0\x01", 5); }},
  };
  for (const auto& c : cases) {
    std::string error;
    auto font = Font::FromBytes(WithEveryGlyph(test::ReadFile(kFontPath), c.outline), error);
    // Loading succeeds because only outlines are damaged; the fault comes to light when a glyph is
    // rasterised, and there it costs that glyph alone.
    ASSERT_TRUE(font) << c.name << ": " << error;
    EXPECT_EQ(font->Rasterise('A', 48.0f).width, 0) << c.name;
    EXPECT_EQ(font->Rasterise(0x221E, 48.0f).width, 0) << c.name;
    // Advances are kept apart from the outlines, so text can still be laid out.
    EXPECT_GT(font->Measure("Tilepath", 48.0f), 0.0f) << c.name;
  }
}

// The shipped font's bytes, to be broken one field at a time.
class FontBytes {
 public:
  explicit FontBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  // A reference, so that a case can cut or overwrite the bytes in place.
  std::string& Bytes() { return bytes_; }
  unsigned U16(std::size_t at) const {
    return (static_cast<unsigned>(static_cast<unsigned char>(bytes_[at])) << 8) |
           static_cast<unsigned char>(bytes_[at + 1]);
  }
  unsigned U32(std::size_t at) const { return (U16(at) << 16) | U16(at + 2); }
  // Keeps the low 16 bits of the value and writes the high byte first, as U16 reads it.
  void SetU16(std::size_t at, unsigned v) {
    bytes_[at] = static_cast<char>((v >> 8) & 0xFF);
    bytes_[at + 1] = static_cast<char>(v & 0xFF);
  }
  // Splits the value into two halves: 0xFFFFFF is written as 0x00FF and then 0xFFFF.
  void SetU32(std::size_t at, unsigned v) {
    SetU16(at, v >> 16);
    SetU16(at + 2, v & 0xFFFF);
  }
  // Where the table directory's record of `tag` starts.
  std::size_t Record(const std::string& tag) const {
    for (unsigned i = 0; i < U16(4); ++i) {
      if (bytes_.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    }
    // The test has failed by now. Returning the first record's place lets the caller carry on with
    // an index inside the directory.
    ADD_FAILURE() << "the font has no '" << tag << "' table";
    return 12;
  }
  // The record holds the table's offset at 8 and its length at 12. Cases that edit the length go
  // through Record, those that edit the contents through Offset.
  std::size_t Offset(const std::string& tag) const { return U32(Record(tag) + 8); }

 private:
  std::string bytes_;
};

TEST(Font, RefusesABrokenFileSayingWhatIsWrong) {
  const struct {
    const char* name;
    std::function<void(FontBytes&)> breakIt;
    const char* error;
  } cases[] = {
      {"cut after its version", [](FontBytes& f) { f.Bytes().resize(5); }, "the file is too short"},
      {"PostScript outlines", [](FontBytes& f) { f.Bytes().replace(0, 4, "OTTO"); }, "PostScript outlines"},
      {"another kind of file", [](FontBytes& f) { f.Bytes().replace(0, 4, "GIF8"); }, "not a TrueType font"},
      {"more tables than the file holds", [](FontBytes& f) { f.SetU16(4, 0xFFFF); },
       "its table directory is incomplete"},
      {"a table past the end", [](FontBytes& f) { f.SetU32(f.Record("hmtx") + 12, 0xFFFFFF); },
       "its 'hmtx' table runs past the end"},
      {"no outlines", [](FontBytes& f) { f.Bytes()[f.Record("glyf") + 3] = 'X'; }, "it has no 'glyf' table"},
      {"a short header", [](FontBytes& f) { f.SetU32(f.Record("head") + 12, 20); },
       "'head' table is too short"},
      {"an em of no size", [](FontBytes& f) { f.SetU16(f.Offset("head") + 18, 0); }, "em size (0 units)"},
      {"an unknown glyph index", [](FontBytes& f) { f.SetU16(f.Offset("head") + 50, 2); },
       "glyph index format is unknown"},
      {"no glyphs", [](FontBytes& f) { f.SetU16(f.Offset("maxp") + 4, 0); }, "glyph counts do not agree"},
      {"more metrics than glyphs",
       [](FontBytes& f) { f.SetU16(f.Offset("hhea") + 34, f.U16(f.Offset("maxp") + 4) + 1); },
       "glyph counts do not agree"},
      {"short metrics", [](FontBytes& f) { f.SetU32(f.Record("hmtx") + 12, 8); },
       "'hmtx' table is too short for the font's glyphs"},
      {"a short glyph index", [](FontBytes& f) { f.SetU32(f.Record("loca") + 12, 8); },
       "'loca' table is too short for the font's glyphs"},
      {"glyphs past their table", [](FontBytes& f) { f.SetU32(f.Record("glyf") + 12, 16); },
       "lies outside the 'glyf' table"},
      {"no character maps", [](FontBytes& f) { f.SetU16(f.Offset("cmap") + 2, 0); },
       "no Unicode character map"},
      {"a character map outside its table", [](FontBytes& f) { f.SetU32(f.Offset("cmap") + 8, 0xFFFFFF); },
       "a 'cmap' subtable lies outside its table"},
  };
  for (const auto& c : cases) {
    // Each case starts from fresh bytes, so one break cannot hide behind another.
    FontBytes font(test::ReadFile(kFontPath));
    c.breakIt(font);
    std::string error;
    EXPECT_EQ(Font::FromBytes(font.Bytes(), error), nullptr) << c.name;
    // Looks for part of the message only, so the words around it may change without touching the
    // table.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  // And unbroken it reads.
  std::string error;
  EXPECT_NE(Font::FromBytes(test::ReadFile(kFontPath), error), nullptr) << error;
}

class DefaultFont : public test::HeadlessEngine {
 protected:
  explicit DefaultFont(std::string folder) : HeadlessEngine(Config(std::move(folder))) {}
  // Static because it runs while the base class's arguments are being made, before there is an
  // object to call it on.
  static engine::EngineConfig Config(std::string folder) {
    engine::EngineConfig config;
    config.contentFolder = std::move(folder);
    return config;
  }
};

class DefaultFontFound : public DefaultFont {
 protected:
  DefaultFontFound() : DefaultFont(TILEPATH_CONTENT_DIR) {}
};

// A folder of its own each time: the default font is looked for once per
// folder.
class DefaultFontMissing : public DefaultFont {
 protected:
  DefaultFontMissing() : DefaultFont("/no/such/content/folder/" + std::to_string(++runs_)) {}
  // Shared by all objects of the class, so the count carries on from test to test and gives the
  // folders /1, /2 and so on.
  static inline int runs_ = 0;
};

TEST_F(DefaultFontFound, LoadsOnceFromTheContentFolder) {
  const Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  // The same pointer shows that the second call did not load the font again.
  EXPECT_EQ(Font::Default(), font);
  EXPECT_TRUE(font->HasGlyph(0x221E));
}

TEST_F(DefaultFontMissing, IsNullAndSaysSoOnce) {
  EXPECT_EQ(Font::Default(), nullptr);
  EXPECT_EQ(Font::Default(), nullptr);
  const auto& lines = engine::LoggedLines();
  // Counts lines by the word "font", so both a second report and a reworded one without that word
  // would fail the test.
  const auto count = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("font") != std::string::npos;
  });
  EXPECT_EQ(count, 1);
}

// --- the atlas ---

struct Box {
  int x0, y0, x1, y1;
  // The far edges are exclusive: a box ending at x = 10 and one starting at x = 10 touch but do
  // not overlap.
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Every glyph's bitmap must be where the atlas says, and no two may share
// texels.
void ExpectPacked(const GlyphAtlas& atlas, const Font& font,
                  const std::vector<std::pair<char32_t, int>>& baked,
                  const std::vector<GlyphAtlas::Glyph>& glyphs) {
  std::vector<Box> boxes;
  // The two lists run in parallel: glyphs[i] is what the atlas gave for the character and size in
  // baked[i].
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const GlyphAtlas::Glyph& g = glyphs[i];
    const engine::GlyphBitmap bitmap = font.Rasterise(baked[i].first, static_cast<float>(baked[i].second));
    ASSERT_EQ(g.width, bitmap.width);
    ASSERT_EQ(g.height, bitmap.height);
    // Blanks are added too, before they are skipped, so that boxes[j] keeps belonging to
    // glyphs[j].
    boxes.push_back(Box{g.x, g.y, g.x + g.width, g.y + g.height});
    if (g.width == 0) continue;
    ASSERT_LE(g.x + g.width, atlas.Width());
    ASSERT_LE(g.y + g.height, atlas.Height());
    for (int row = 0; row < g.height; ++row) {
      for (int column = 0; column < g.width; ++column) {
        // The atlas steps by its own width per row, the bitmap by the glyph's. In an atlas 64
        // wide, a glyph at (3, 2) has the start of its second row at 3 * 64 + 3 = 195.
        ASSERT_EQ(atlas.Pixels()[static_cast<std::size_t>((g.y + row) * atlas.Width() + g.x + column)],
                  bitmap.coverage[static_cast<std::size_t>(row * g.width + column)])
            << "glyph " << i << " at " << column << "," << row;
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      // A character repeated at the same size, such as the "p" of "Tilepath" and "jump", shares
      // one place and would overlap itself.
      if (baked[j] != baked[i]) {
        EXPECT_FALSE(boxes[i].Overlaps(boxes[j])) << "glyphs " << j << " and " << i;
      }
    }
  }
}

TEST(GlyphAtlas, PacksGlyphsOfManySizesAndGrowsWithoutMovingThem) {
  const Font& font = TheFont();
  // Starts 16 texels square, too small for this text, and may grow to 512.
  GlyphAtlas atlas(16, 512);
  std::vector<std::pair<char32_t, int>> baked;
  std::vector<GlyphAtlas::Glyph> glyphs;
  const std::u32string text = U"Tilepath \u221E jump!";
  for (const int size : {11, 24, 48, 96}) {
    for (const char32_t c : text) {
      const GlyphAtlas::Glyph* glyph = atlas.Find(font, c, size);
      ASSERT_NE(glyph, nullptr);
      baked.emplace_back(c, size);
      // A copy, taken when the glyph was baked. Comparing these early positions with the final
      // pixels is what shows that growing moved nothing.
      glyphs.push_back(*glyph);
    }
  }
  EXPECT_GT(atlas.Width() * atlas.Height(), 16 * 16) << "it grew";
  EXPECT_EQ(atlas.Generation(), 0u) << "growing moves nothing";
  ExpectPacked(atlas, font, baked, glyphs);

  // Found again: the same place, nothing new baked or to upload.
  atlas.TakeDirtyRows();
  // Counted after the rows marked so far have been taken, so that whatever is marked or added from
  // here on comes from the next Find.
  const std::size_t count = atlas.GlyphCount();
  const GlyphAtlas::Glyph* again = atlas.Find(font, 'T', 48);
  ASSERT_NE(again, nullptr);
  // The text has 16 characters, so index 32 is its first letter, "T", in the third size, 48.
  EXPECT_EQ(again->x, glyphs[text.size() * 2].x);
  EXPECT_EQ(again->y, glyphs[text.size() * 2].y);
  EXPECT_EQ(atlas.GlyphCount(), count);
  const GlyphAtlas::Rows rows = atlas.TakeDirtyRows();
  // The end is exclusive, so equal ends mean no rows at all.
  EXPECT_EQ(rows.first, rows.end);
  EXPECT_FALSE(rows.resized);

  // A new glyph marks its rows, and only those.
  const GlyphAtlas::Glyph* fresh = atlas.Find(font, 'Q', 30);
  ASSERT_NE(fresh, nullptr);
  const GlyphAtlas::Rows dirty = atlas.TakeDirtyRows();
  EXPECT_LE(dirty.first, fresh->y);
  EXPECT_GE(dirty.end, fresh->y + fresh->height);
  // Fewer rows than the atlas has, so one new glyph does not cost an upload of the whole picture.
  EXPECT_LT(dirty.end - dirty.first, atlas.Height());
}

TEST(GlyphAtlas, WhenFullItStartsAgainAndRefusesWhatCanNeverFit) {
  const Font& font = TheFont();
  GlyphAtlas atlas(64, 128);
  EXPECT_EQ(atlas.Find(font, 'W', 400), nullptr) << "larger than the largest atlas";

  // Read after the refusal above, so the loop counts only what its own glyphs cause.
  std::uint64_t generation = atlas.Generation();
  int size = 30;
  // Every size needs a bitmap of its own, so the atlas fills until it has to be emptied. The limit
  // of 200 ends the loop should that not happen, and the next check then fails.
  for (; size < 200 && atlas.Generation() == generation; ++size)
    ASSERT_NE(atlas.Find(font, 'M', size), nullptr);
  // Emptying moves glyphs, so a new generation tells holders of old positions to look them up
  // again.
  EXPECT_EQ(atlas.Generation(), generation + 1) << "never emptied";
  EXPECT_EQ(atlas.GlyphCount(), 1u) << "only the glyph that did not fit is left";
  EXPECT_EQ(atlas.Width(), 128);
  EXPECT_EQ(atlas.Height(), 128);
  // The loop adds one to the size after the glyph that emptied the atlas: had that been 70, size
  // would now be 71. One less asks for the glyph that is still there.
  const GlyphAtlas::Glyph* last = atlas.Find(font, 'M', size - 1);
  ASSERT_NE(last, nullptr);
  ExpectPacked(atlas, font, {{'M', size - 1}}, {*last});
}

}  // namespace
