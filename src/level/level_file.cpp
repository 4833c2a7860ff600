/*
 * Turns the JSON text of a level into a checked LevelFile, or into one line of the form "file:
 * place: what" about the first problem it reports. LoadLevelFile reads the text from disk and
 * hands it to ParseLevelFile, which runs two stages. JsonReader parses the text and rejects broken
 * syntax, too deep nesting and repeated keys; LevelReader then walks the parsed tree and applies
 * the level's own rules. Both stages write their reason into one shared string, and the file name
 * is put in front at the end. ParseEnd and FormatEnd convert road ends between text and vectors
 * for the reader and its messages.
 */
#include "level/level_file.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "engine/files.hpp"
#include "engine/json_guard.hpp"

namespace tilepath {

namespace {

using Json = nlohmann::json;
using engine::IVec2;
using engine::IVec3;

// One row of the table that ParseEnd searches by letter and FormatEnd searches by step. Sharing
// the table keeps the two conversions inverse to each other; letters and steps must both stay
// unique.
struct Direction {
  char letter;
  IVec2 step;
};
constexpr Direction kDirections[] = {{'R', {1, 0}}, {'L', {-1, 0}}, {'U', {0, 1}}, {'D', {0, -1}}};

// ReadField tries the names of these kinds in turn, so a kind left out here is rejected as unknown
// even when FieldKindName can spell it. A new kind also needs a case in both switches of
// ReadField.
const FieldKind kKinds[] = {FieldKind::Belt, FieldKind::Rotor, FieldKind::Stopper, FieldKind::Teleporter,
                            FieldKind::WreckingBall};

// The length of the UTF-8 character starting at text[i], or 0 when the bytes
// there are not one.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  // The caller must pass i < text.size(). The high bits of the lead byte give the length: 0xC3 >>
  // 5 is 0x6, so "é" (C3 A9) has length 2. A continuation byte such as 0x80 matches no pattern and
  // gives 0.
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  // Checked before the loop below, which reads up to length - 1 bytes past i: a character cut off
  // by the end of the text counts as broken.
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Steps from character to character, so the first position where CharacterLength gives 0 decides.
// Empty text is valid.
bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharacterLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Text taken from the file, fit for a one-line message: control characters
// written as \n, \t or \u001b, a byte that is not UTF-8 as '?', and at most
// `longest` bytes of that, cut between two characters, "..." marking the
// cut. `quoted` also escapes '"' and '\\', for text shown between quotes.
std::string Excerpt(std::string_view text, std::size_t longest, bool quoted) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = CharacterLength(text, i);
    std::string shown;
    // Tested first, so that the branches below deal with whole characters. A multi-byte character
    // starts at 0xC0 or above and therefore falls through to the last branch, which copies all its
    // bytes.
    if (length == 0) {
      shown = "?";
    } else if (byte == '\n') {
      shown = "\\n";
    } else if (byte == '\t') {
      shown = "\\t";
    } else if (byte == '\r') {
      shown = "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      shown = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
    } else if (quoted && (byte == '"' || byte == '\\')) {
      shown = {'\\', static_cast<char>(byte)};
    } else {
      shown = text.substr(i, length);
    }
    if (out.size() + shown.size() > longest) return out + "...";
    out += shown;
    // A broken byte is skipped alone, so the text after it is still read from the next byte on.
    i += length == 0 ? 1 : length;
  }
  return out;
}

// The limit of 24 counts the escaped text without the quotes and the "...", so a quoted excerpt is
// at most 29 bytes long.
std::string Quote(std::string_view text) { return "\"" + Excerpt(text, 24, /*quoted=*/true) + "\""; }

std::string CellText(const IVec2& cell) {
  return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

// What a wrong value is, for the message that rejects it.
std::string Describe(const Json& value) {
  // Text and containers are summarised rather than dumped, which keeps the message short whatever
  // the file holds. Numbers are dumped, so a rejected 1.5 appears as 1.5.
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::string:
      return "the text " + Quote(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "a list of " + std::to_string(value.size()) + (value.size() == 1 ? " value" : " values");
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + value.dump();
    default:
      return "something else";
  }
}

// JSON pointer token: "~" and "/" are escaped; a long or odd key is shown
// as an excerpt.
std::string PointerToken(const std::string& key) {
  // Escaping runs after the excerpt and looks at one character at a time, so the "~" it writes for
  // a "/" is not escaped again: "a/b~" becomes "a~1b~0". The token can therefore be longer than
  // the excerpt's limit.
  std::string token;
  for (char c : Excerpt(key, 24, /*quoted=*/false)) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

// Places are built from the root's empty string downwards: Child("", "blocks") is "/blocks", and
// the overload below makes "/blocks/2" of it. The index needs no escaping.
std::string Child(const std::string& place, const std::string& key) {
  return place + "/" + PointerToken(key);
}
std::string Child(const std::string& place, std::size_t index) { return place + "/" + std::to_string(index); }

// Line and column (both from 1, columns in characters) of byte `offset`.
std::pair<int, int> LineAndColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
      ++column;
    }
  }
  return {line, column};
}

// Finds where and why text is not JSON.
class SyntaxErrorFinder : public engine::JsonEventSink {
 public:
  // The parser calls this with the position and reason of the error. Returning false ends the
  // parse, so the fields keep the first error. The parameter hides the field of the same name,
  // hence `this->`.
  bool parse_error(std::size_t position, const std::string&, const Json::exception& ex) override {
    found = true;
    this->position = position;
    message = ex.what();
    return false;
  }

  // Separates "no error was reported" from an error at position 0; JsonReader::Read falls back to
  // a general message when it stays false.
  bool found = false;
  std::size_t position = 0;
  std::string message;
};

// The parser's own words, without its prefix and position. The parser quotes
// what it last read, which may be broken UTF-8 (shown as '?') and as long as
// the rest of the file (an unclosed comment): only its start is shown.
std::string SyntaxMessage(const std::string& what) {
  const std::size_t error = what.find("parse error");
  const std::size_t colon = error == std::string::npos ? std::string::npos : what.find(": ", error);
  std::string message = colon == std::string::npos ? what : what.substr(colon + 2);
  // One broken sequence turns all non-ASCII bytes of the message into '?', including those of
  // intact characters. The replacement is byte for byte, so the message keeps its length.
  if (!ValidUtf8(message)) {
    for (char& c : message) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
  }
  // The parser's words before the text it quotes are its own; after it comes
  // "'" and maybe "; expected" with the name of a kind of token.
  const std::string lastRead = "; last read: '";
  // From here the message is handled as three parts: the parser's words up to `from`, the quoted
  // file text in [from, to), and the parser's ending from `to` on. Each part has its own limit, so
  // a long quotation cannot push the ending out.
  const std::size_t start = message.find(lastRead);
  if (start == std::string::npos) return Excerpt(message, 200, /*quoted=*/false);
  const std::size_t from = start + lastRead.size();
  std::size_t to = message.size();
  for (const char* expected : {"'[', '{', or a literal", "string literal", "number literal", "true literal",
                               "false literal", "null literal", "'['", "'{'", "']'", "'}'", "':'", "','",
                               "end of input", "<parse error>", "<uninitialized>", "unknown token"}) {
    // The quoted file text may itself contain "'; expected ", so a plain search could stop too
    // early. An ending counts when the message finishes with it in full. For "last read: '{1';
    // expected string literal" the token becomes {1.
    const std::string tail = std::string("'; expected ") + expected;
    // The size test keeps `to` from falling before `from`, which would make the length to - from
    // wrap around.
    if (message.size() >= from + tail.size() && message.ends_with(tail)) {
      to = message.size() - tail.size();
      break;
    }
  }
  // Without an "expected" part the message simply ends in the closing quote, which is left to the
  // third part. The size test makes sure that this is not the opening quote.
  if (to == message.size() && message.size() > from && message.back() == '\'') to = message.size() - 1;
  // The parser writes control characters as <U+000A>: a cut never splits one.
  std::string token = Excerpt(std::string_view(message).substr(from, to - from), 24, /*quoted=*/false);
  // If the last '<' of the excerpt has no '>' after it, the excerpt's cut fell inside a control
  // character's name: "abc<U+00..." is shortened to "abc...".
  if (const std::size_t open = token.rfind('<');
      open != std::string::npos && token.find('>', open) == std::string::npos) {
    token = token.substr(0, open) + "...";
  }
  return Excerpt(message.substr(0, from), 200, false) + token + Excerpt(message.substr(to), 100, false);
}

// Parses JSON (comments allowed) and notices keys given twice in one object,
// which the parser would otherwise quietly resolve to the last.
class JsonReader {
 public:
  // Nothing, with `error` (place and what, no file name), when the text is
  // not JSON or repeats a key.
  std::optional<Json> Read(std::string_view text, std::string& error) {
    // Track is called during the parse and collects what the finished tree can no longer show. Its
    // findings stay in the fields and are not cleared here, so a reader serves for one text.
    Json root = Json::parse(
        text,
        [this](int, nlohmann::detail::parse_event_t event, Json& parsed) { return Track(event, parsed); },
        /*allow_exceptions=*/false, /*ignore_comments=*/true);
    // With exceptions turned off, a syntax error leaves just a discarded value with no reason. The
    // text is parsed a second time through the event interface to learn the position and the
    // message. Comments must be allowed in both passes, or the second could stop at a comment that
    // the first accepted.
    if (root.is_discarded()) {
      SyntaxErrorFinder finder;
      Json::sax_parse(text, &finder, nlohmann::detail::input_format_t::json, /*strict=*/true,
                      /*ignore_comments=*/true);
      const auto [line, column] = LineAndColumn(text, finder.position > 0 ? finder.position - 1 : 0);
      error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
              (finder.found ? SyntaxMessage(finder.message) : std::string("not valid JSON"));
      return std::nullopt;
    }
    // Asked after syntax and before repeated keys: when a text has several of these problems, this
    // order decides which one is reported.
    if (!tooDeep_.empty()) {
      error = tooDeep_;
      return std::nullopt;
    }
    if (!duplicate_.empty()) {
      error = duplicate_;
      return std::nullopt;
    }
    return root;
  }

 private:
  // One open list or object. `index` belongs to lists and is the position of the element being
  // read; `key` and `keys` belong to objects and hold the current key and all keys seen so far.
  struct Frame {
    bool array = false;
    std::size_t index = 0;
    std::string key;
    std::set<std::string> keys;
  };

  // Values nested deeper than a level file ever needs are noted once and not
  // kept, so that a file of nothing but "[[[[..." costs no memory.
  bool Track(nlohmann::detail::parse_event_t event, const Json& parsed) {
    using Event = nlohmann::detail::parse_event_t;
    // Taken before the event changes the depth, so it says whether the event happens inside a
    // container that was refused. Such containers have no frame on the stack, and the cases below
    // must then leave the stack alone.
    const bool tooDeep = depth_ > LevelFile::kMaxDepth;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        ++depth_;
        if (depth_ > LevelFile::kMaxDepth) {
          // The first place found is kept. PlaceOfTop leaves out the top frame, so an empty frame
          // is pushed for the refused value and popped again; without it the message would name
          // the parent.
          if (tooDeep_.empty()) {
            stack_.push_back(Frame{});  // for the place of the value too deep
            tooDeep_ = PlaceOfTop() + ": lists and objects nest more than " +
                       std::to_string(LevelFile::kMaxDepth) + " deep; a level file never does";
            stack_.pop_back();
          }
          // False tells the parser to drop this container, so its contents are not stored. The
          // parse itself goes on, and a later syntax error is still found.
          return false;
        }
        stack_.push_back(Frame{});
        stack_.back().array = event == Event::array_start;
        break;
      case Event::key: {
        if (tooDeep) break;
        Frame& top = stack_.back();
        top.key = parsed.get<std::string>();
        // insert() reports false for a key already in this object's set. Equal keys in different
        // objects do not clash, because each frame has its own set. The first repetition is the
        // one reported.
        if (!top.keys.insert(top.key).second && duplicate_.empty()) {
          duplicate_ = PlaceOfTop() + ": the key " + Quote(top.key) + " is given twice";
        }
        break;
      }
      case Event::object_end:
      case Event::array_end:
        --depth_;
        if (tooDeep) break;
        // The order matters: after the pop the parent is on top, and it is the parent's index that
        // moves on. Scalars have no frame, so the value case advances the list directly.
        stack_.pop_back();
        NextElement();
        break;
      case Event::value:
        if (tooDeep) break;
        NextElement();
        break;
    }
    return true;
  }

  void NextElement() {
    // The stack is empty once the root has closed, and also when the whole text is a single
    // scalar. In an object nothing is counted, as its place is given by the key.
    if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
  }

  std::string PlaceOfTop() const {
    std::string place;
    // Joins the steps that lead to the top container, without the top's own key or index. With the
    // root at key "blocks", the list at index 2 and a block object on top, the result is
    // "/blocks/2".
    for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
      place = stack_[i].array ? Child(place, stack_[i].index) : Child(place, stack_[i].key);
    }
    return place.empty() ? "/" : place;
  }

  std::vector<Frame> stack_;
  // Counts containers that were refused as well, so it can be larger than stack_.size().
  std::size_t depth_ = 0;
  std::string duplicate_;
  std::string tooDeep_;
};

// Reads the parts of a level out of its JSON, stopping at the first rule
// broken; `error` then holds "PLACE: WHAT".
class LevelReader {
 public:
  // Keeps a reference, so the string must outlive the reader. It is written by Fail alone and
  // stays untouched when the level is accepted.
  explicit LevelReader(std::string& error) : error_(error) {}

  // The order of steps matters: the size comes first because cell checks and both grids depend on
  // it, teleporters and belts are checked once all fields are known, and map roads precede the
  // barriers that may be derived from them. On false the level is partly filled and must be thrown
  // away.
  bool Read(const Json& root, LevelFile& level) {
    if (!root.is_object())
      return Fail("", "a level file holds one object, {\"size\": [w, h], ...}, not " + Describe(root));
    if (!Keys(root, "", "a level", {"size", "blocks", "fields", "mapRoads", "barriers", "effects", "tip"}))
      return false;
    // `root` is const, and looking up an absent key with [] on a const object is undefined in this
    // JSON library. For this reason contains() or find() goes before each lookup by key in this
    // class.
    if (!root.contains("size")) return Fail("", "missing \"size\": the grid's columns and rows, [w, h]");
    if (!Pair(root["size"], "/size", "the grid's columns and rows [w, h]", level.size)) return false;
    if (level.size.x < 1 || level.size.y < 1 || level.size.x > LevelFile::kMaxSide ||
        level.size.y > LevelFile::kMaxSide) {
      return Fail("/size", "a grid has 1 to " + std::to_string(LevelFile::kMaxSide) +
                               " columns and rows, not " + std::to_string(level.size.x) + " x " +
                               std::to_string(level.size.y));
    }
    size_ = level.size;
    const std::size_t cells = static_cast<std::size_t>(size_.x) * static_cast<std::size_t>(size_.y);
    // One slot per cell, -1 for free. Blocks and fields have separate grids, so a block may stand
    // on a cell that also has a field.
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
    if (!PairTeleporters(level) || !CheckBeltLoops(level)) return false;
    if (!List(root, "mapRoads",
              [&](const Json& item, const std::string& place) { return ReadMapRoad(item, place, level); })) {
      return false;
    }
    if (root.contains("barriers")) {
      // The count is tested before any element is read. A value that is not a list passes by here
      // and is reported by List.
      if (const Json& list = root["barriers"]; list.is_array() && list.size() > LevelFile::kMaxBarriers) {
        return Fail("/barriers", std::to_string(list.size()) + " barriers; a level has at most " +
                                     std::to_string(LevelFile::kMaxBarriers));
      }
      if (!List(root, "barriers", [&](const Json& item, const std::string& place) {
            IVec2 cell;
            if (!Pair(item, place, "a barrier's cell [x, y]", cell)) return false;
            // Both ends of the range are allowed, corners included: around a 3 x 2 grid (-1, -1)
            // and (3, 2) are accepted, (4, 0) is not. Map roads are held to a narrower rule,
            // without the corners.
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
      // An absent key and an empty list differ: without "barriers" each map road gets a barrier at
      // its position, while "barriers": [] gives a level without any.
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
    if (auto it = root.find("tip"); it != root.end() && !ReadTip(*it, level)) return false;
    return true;
  }

 private:
  // Always returns false, so a check can report and leave in one statement. The root's place is
  // the empty string and is shown as "/".
  bool Fail(const std::string& place, const std::string& what) {
    error_ = (place.empty() ? "/" : place) + ": " + what;
    return false;
  }

  bool Inside(const IVec2& cell) const {
    return cell.x >= 0 && cell.y >= 0 && cell.x < size_.x && cell.y < size_.y;
  }

  // What stands on a cell inside the grid: an index into the level's blocks
  // or fields, or -1.
  int& On(std::vector<int>& grid, const IVec2& cell) {
    return grid[static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(size_.x) +
                static_cast<std::size_t>(cell.x)];
  }

  std::string OutsideMessage(const IVec2& cell) const {
    return CellText(cell) + " lies outside the " + std::to_string(size_.x) + " x " + std::to_string(size_.y) +
           " grid (cells run from (0, 0) to " + CellText(size_ - IVec2{1}) + ")";
  }

  // Stops at the first unknown key and lists the allowed ones, so a misspelt optional key is an
  // error and not silently ignored. The callers make sure first that the value is an object.
  bool Keys(const Json& object, const std::string& place, const char* what,
            std::initializer_list<const char*> allowed) {
    for (const auto& item : object.items()) {
      bool known = false;
      for (const char* key : allowed) known = known || item.key() == key;
      if (known) continue;
      std::string list;
      for (const char* key : allowed) list += (list.empty() ? "" : ", ") + std::string(key);
      return Fail(place, "unknown key " + Quote(item.key()) + " (" + what + " has " + list + ")");
    }
    return true;
  }

  // An optional list under `key`: each element goes to `read`.
  template <class ReadItem>
  bool List(const Json& object, const char* key, ReadItem read) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    const std::string place = Child("", key);
    if (!it->is_array()) return Fail(place, "must be a list [...], not " + Describe(*it));
    for (std::size_t i = 0; i < it->size(); ++i) {
      if (!read((*it)[i], Child(place, i))) return false;
    }
    return true;
  }

  bool Whole(const Json& value, const std::string& place, const char* what, std::int32_t& out) {
    bool fits = false;
    // The library's is_number_integer() is also true for unsigned values, so these are handled
    // first; 3000000000 is compared as unsigned and refused. A number written with a fraction,
    // even 3.0, matches neither branch. `out` is written after the range check has passed.
    if (value.is_number_unsigned()) {
      fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
    } else if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      fits = number >= INT32_MIN && number <= INT32_MAX;
    }
    if (!fits) return Fail(place, std::string(what) + " must be a whole number, not " + Describe(value));
    out = static_cast<std::int32_t>(value.get<std::int64_t>());
    return true;
  }

  bool Pair(const Json& value, const std::string& place, const char* what, IVec2& out) {
    if (!value.is_array() || value.size() != 2) {
      return Fail(place, std::string("must be ") + what + ", not " + Describe(value));
    }
    // If x is wrong, y is not looked at. `out` may then be half written, so it has a meaning only
    // after true.
    return Whole(value[0], Child(place, 0), "x", out.x) && Whole(value[1], Child(place, 1), "y", out.y);
  }

  // A road end ("U1") into `out`; `levels` false for a plain direction ("U").
  bool End(const Json& value, const std::string& place, bool levels, IVec3& out) {
    const char* form = levels ? "a road end: R, L, U or D, then optionally the level 0 or 1, as in \"U1\""
                              : "a direction: R, L, U or D";
    if (!value.is_string()) return Fail(place, std::string("must be ") + form + ", not " + Describe(value));
    const std::string& text = value.get_ref<const std::string&>();
    if (auto end = ParseEnd(text)) {
      // ParseEnd also accepts "U0", which has the same value as "U". The length is what reveals
      // that a level was written, so a belt refuses both "U0" and "U1".
      if (!levels && text.size() > 1) {
        return Fail(place, Quote(text) + " carries a level; a belt's direction is R, L, U or D alone");
      }
      out = *end;
      return true;
    }
    // A known direction followed by another digit, such as "U7", gets a message about the level.
    // "Ux" or "X1" goes on to the general message.
    if (!text.empty() && ParseEnd(text.substr(0, 1)) && text.size() == 2 && text[1] >= '0' &&
        text[1] <= '9') {
      return Fail(place,
                  "the level of a road end is 0 or 1, not " + text.substr(1) + " (in " + Quote(text) + ")");
    }
    return Fail(place, Quote(text) + " is not " + form);
  }

  // Blocks and fields both take their cell through here, and the range check is what allows them
  // to index the grids with On afterwards.
  bool Cell(const Json& object, const std::string& place, const char* owner, IVec2& out) {
    if (!object.contains("cell"))
      return Fail(place, std::string("missing \"cell\": the ") + owner + "'s cell [x, y]");
    const std::string at = Child(place, "cell");
    if (!Pair(object["cell"], at, "a cell [x, y]", out)) return false;
    if (!Inside(out)) return Fail(at, OutsideMessage(out));
    return true;
  }

  bool ReadTip(const Json& item, LevelFile& level) {
    if (!item.is_object())
      return Fail("/tip",
                  "a tip must be an object {\"text\": \"...\", \"picture\": ...}, not " + Describe(item));
    if (!Keys(item, "/tip", "a tip", {"text", "picture"})) return false;
    LevelTip tip;
    auto text = item.find("text");
    // An absent, non-text or empty "text" gets the same message. The tests run from left to right,
    // so the string is looked at only after its type is known.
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
      for (const char* name : kTipPictures) {
        // tip.picture stays empty unless a name matches, and that emptiness is the test for an
        // unknown picture below. The loop runs through all names because it also collects the list
        // for the message.
        if (picture->is_string() && picture->get_ref<const std::string&>() == name) tip.picture = name;
        names += (names.empty() ? "" : ", ") + std::string(name);
      }
      if (tip.picture.empty())
        return Fail("/tip/picture", Describe(*picture) + " is not a tip picture (" + names + ")");
    }
    level.tip = std::move(tip);
    return true;
  }

  bool ReadBlock(const Json& item, const std::string& place, LevelFile& level) {
    if (!item.is_object())
      return Fail(place, "a block must be an object {\"cell\": [x, y], ...}, not " + Describe(item));
    if (!Keys(item, place, "a block", {"cell", "static", "roads"})) return false;
    LevelBlock block;
    if (!Cell(item, place, "block", block.cell)) return false;
    // The slot holds the index of the earlier block, which lets the message point to both places.
    if (const int other = On(blockAt_, block.cell); other >= 0) {
      return Fail(Child(place, "cell"), "another block, /blocks/" + std::to_string(other) +
                                            ", already stands on " + CellText(block.cell));
    }
    if (auto it = item.find("static"); it != item.end()) {
      if (!it->is_boolean())
        return Fail(Child(place, "static"), "must be true or false, not " + Describe(*it));
      block.isStatic = it->get<bool>();
    }
    if (auto it = item.find("roads"); it != item.end()) {
      const std::string roads = Child(place, "roads");
      if (!it->is_array()) {
        return Fail(roads, "must be a list of road pieces, each a list of ends: [[\"L\", \"R\"]], not " +
                               Describe(*it));
      }
      if (it->size() > LevelFile::kMaxPieces) {
        return Fail(roads, std::to_string(it->size()) + " road pieces; a block carries at most " +
                               std::to_string(LevelFile::kMaxPieces));
      }
      for (std::size_t p = 0; p < it->size(); ++p) {
        const Json& piece = (*it)[p];
        const std::string at = Child(roads, p);
        if (!piece.is_array() || piece.empty()) {
          return Fail(at, "a road piece must be a list of its ends, as [\"L\", \"U1\"] or [\"D\"], not " +
                              Describe(piece));
        }
        // Sums over all blocks of the level, not just this one. The limit is applied before the
        // ends of the piece are parsed.
        roadEnds_ += piece.size();
        if (roadEnds_ > LevelFile::kMaxRoadEnds) {
          return Fail(at, "the blocks carry more than " + std::to_string(LevelFile::kMaxRoadEnds) +
                              " road ends; a level has at most that many");
        }
        LevelRoad road;
        for (std::size_t e = 0; e < piece.size(); ++e) {
          IVec3 end;
          if (!End(piece[e], Child(at, e), true, end)) return false;
          // "R" and "R0" are the same end.
          const auto same = std::find(road.ends.begin(), road.ends.end(), end);
          if (same != road.ends.end()) {
            return Fail(Child(at, e), FormatEnd(end) + " is given twice in one road piece (also at " +
                                          Child(at, static_cast<std::size_t>(same - road.ends.begin())) +
                                          ")");
          }
          road.ends.push_back(end);
        }
        block.roads.push_back(std::move(road));
      }
    }
    // The index is taken before push_back, when the size is still the position the new block will
    // get. A block that fails an earlier check leaves no mark on the grid.
    On(blockAt_, block.cell) = static_cast<int>(level.blocks.size());
    level.blocks.push_back(std::move(block));
    return true;
  }

  bool ReadField(const Json& item, const std::string& place, LevelFile& level) {
    if (!item.is_object()) {
      return Fail(place,
                  "a field must be an object {\"kind\": ..., \"cell\": [x, y]}, not " + Describe(item));
    }
    // The kind is read before the keys are checked, because it decides which keys are allowed:
    // "turn" is right for a rotor and an unknown key for a belt.
    auto kindIt = item.find("kind");
    if (kindIt == item.end()) {
      return Fail(place, "missing \"kind\": belt, rotor, stopper, teleporter or wreckingBall");
    }
    LevelField field;
    bool known = false;
    if (kindIt->is_string()) {
      for (FieldKind kind : kKinds) {
        if (kindIt->get_ref<const std::string&>() == FieldKindName(kind)) {
          field.kind = kind;
          known = true;
        }
      }
    }
    if (!known) {
      return Fail(
          Child(place, "kind"),
          "unknown field kind " +
              (kindIt->is_string() ? Quote(kindIt->get_ref<const std::string&>()) : Describe(*kindIt)) +
              " (the kinds are belt, rotor, stopper, teleporter and wreckingBall)");
    }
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
      return Fail(Child(place, "cell"), "another field, /fields/" + std::to_string(other) +
                                            ", already lies on " + CellText(field.cell) +
                                            " (a cell holds at most one field)");
    }
    // The second switch reads what belongs to one kind alone. It comes after the cell checks,
    // since the belt's check below needs a cell that lies on the grid.
    switch (field.kind) {
      case FieldKind::Belt: {
        if (!item.contains("dir"))
          return Fail(place, "missing \"dir\": the direction the belt carries blocks, R, L, U or D");
        IVec3 dir;
        if (!End(item["dir"], Child(place, "dir"), false, dir)) return false;
        // A belt's direction has no level, so the third component is 0 and can be dropped.
        field.dir = {dir.x, dir.y};
        // CheckBeltLoops relies on this check: it follows belts from cell to cell and looks up its
        // grid without testing the range. In a grid of 3 columns a belt on (2, 0) with "R" would
        // lead to (3, 0) and is refused.
        if (!Inside(field.cell + field.dir)) {
          return Fail(Child(place, "dir"), "a belt on " + CellText(field.cell) + " pointing " +
                                               FormatEnd(dir) + " would carry blocks off the board");
        }
        break;
      }
      case FieldKind::Rotor: {
        if (!item.contains("turn")) {
          return Fail(place, "missing \"turn\": 90 (clockwise seen from above) or -90 (anticlockwise)");
        }
        const Json& turn = item["turn"];
        const std::string at = Child(place, "turn");
        // Compared as a double, so 90 and 90.0 are both accepted. Both values are exact in a
        // double, and the stored turn is an integer again.
        if (!turn.is_number() || (turn.get<double>() != 90.0 && turn.get<double>() != -90.0)) {
          return Fail(at, "a rotor turns by 90 (clockwise seen from above) or -90 (anticlockwise), not " +
                              (turn.is_number() ? turn.dump() : Describe(turn)));
        }
        field.turn = turn.get<double>() > 0 ? 90 : -90;
        break;
      }
      case FieldKind::Teleporter:
        if (!item.contains("pair")) {
          return Fail(place, "missing \"pair\": the number shared by this teleporter and its partner");
        }
        if (!Whole(item["pair"], Child(place, "pair"), "a pair number", field.pair)) return false;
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
    // Looks from each teleporter at all the others, so both members of a pair get a partner. With
    // pair 5 on /fields/0 and /fields/3, the first gets partner 3 and the second 0. These are
    // indices into level.fields, so that list must keep its order afterwards.
    for (std::size_t i = 0; i < level.fields.size(); ++i) {
      LevelField& field = level.fields[i];
      if (field.kind != FieldKind::Teleporter) continue;
      int first = -1;
      int second = -1;
      for (std::size_t j = 0; j < level.fields.size(); ++j) {
        const LevelField& other = level.fields[j];
        if (j == i || other.kind != FieldKind::Teleporter || other.pair != field.pair) continue;
        (first < 0 ? first : second) = static_cast<int>(j);
        // A second match already proves that three teleporters share the number, and the message
        // names all three.
        if (second >= 0) break;
      }
      const std::string place = Child("/fields", i);
      if (first < 0) {
        return Fail(place, "a teleporter without its partner: no other teleporter has pair " +
                               std::to_string(field.pair));
      }
      if (second >= 0) {
        return Fail(place, "pair " + std::to_string(field.pair) +
                               " has more than two teleporters (also /fields/" + std::to_string(first) +
                               " and /fields/" + std::to_string(second) + ")");
      }
      field.partner = first;
    }
    return true;
  }

  // A block on a ring of belts would ride it for ever.
  bool CheckBeltLoops(const LevelFile& level) {
    // A grid filled from the finished field list; each slot holds an index into level.fields, or
    // -1.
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
      // Assumed until the chain meets a cell that is empty or holds another kind of field. A
      // teleporter or rotor therefore ends the chain, and the route beyond it is not followed.
      bool loops = true;
      // The bound needs the equals sign: a single belt leading to an empty cell is passed at step
      // 0, and its end is seen at step 1. Belts on (0, 0) with "R" and (1, 0) with "L" still meet
      // a belt at step 2, which proves the loop.
      for (std::size_t step = 0; step <= level.fields.size(); ++step) {
        const int here = at(cell);
        if (here < 0 || level.fields[static_cast<std::size_t>(here)].kind != FieldKind::Belt) {
          loops = false;
          break;
        }
        cell += level.fields[static_cast<std::size_t>(here)].dir;
      }
      // This also catches a belt outside the ring whose chain runs into it, so the belt named in
      // the message need not be part of the ring.
      if (loops) {
        return Fail(Child("/fields", i),
                    "the belts from " + CellText(level.fields[i].cell) +
                        " lead into a loop of belts; a block on it would never come to rest");
      }
    }
    return true;
  }

  bool ReadMapRoad(const Json& item, const std::string& place, LevelFile& level) {
    if (!item.is_object()) {
      return Fail(place,
                  "a map road must be an object {\"at\": [x, y], \"entry\": \"R\"}, not " + Describe(item));
    }
    if (!Keys(item, place, "a map road", {"at", "entry"})) return false;
    LevelMapRoad road;
    if (!item.contains("at"))
      return Fail(place, "missing \"at\": the map road's position [x, y], just outside the grid");
    const std::string at = Child(place, "at");
    if (!Pair(item["at"], at, "a position [x, y]", road.at)) return false;
    if (Inside(road.at)) {
      return Fail(at, CellText(road.at) + " is on the board; a map road stands one step outside the grid");
    }
    // Exactly one coordinate may be off the grid, and by one step. Beside a 3 x 2 grid (1, -1) and
    // (3, 0) are accepted, while the corner (-1, -1) meets neither condition.
    const bool besideColumn =
        road.at.x >= 0 && road.at.x < size_.x && (road.at.y == -1 || road.at.y == size_.y);
    const bool besideRow = road.at.y >= 0 && road.at.y < size_.y && (road.at.x == -1 || road.at.x == size_.x);
    if (!besideColumn && !besideRow) {
      return Fail(at, CellText(road.at) + " is not beside the " + std::to_string(size_.x) + " x " +
                          std::to_string(size_.y) +
                          " grid; a map road stands one step outside it, next to a border cell");
    }
    // Map roads stand outside the grid and have no slot in it, so earlier ones are searched one by
    // one.
    for (std::size_t i = 0; i < level.mapRoads.size(); ++i) {
      if (level.mapRoads[i].at == road.at) {
        return Fail(at, "another map road, /mapRoads/" + std::to_string(i) + ", already stands at " +
                            CellText(road.at));
      }
    }
    if (!item.contains("entry")) {
      return Fail(place, "missing \"entry\": the direction from the map road into the board, as \"R\"");
    }
    const std::string entry = Child(place, "entry");
    if (!End(item["entry"], entry, true, road.entry)) return false;
    // The entry's level plays no part in where it leads. From (-1, 0) the step R gives (0, 0),
    // which is on the board; L, U and D stay outside and are refused.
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
  // Set by Read once the size has passed its range check; Inside, On and OutsideMessage depend on
  // it.
  IVec2 size_{0};
  std::vector<int> blockAt_;
  std::vector<int> fieldAt_;
  std::size_t roadEnds_ = 0;
};

// The four characters are JSON's white space. Empty text counts as blank, while a text that holds
// just a comment does not and goes on to the parser.
bool Blank(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

}  // namespace

// `error` is written on failure and left as it was on success. The parse result is returned
// complete or not at all, as a partly read level stays local to this function.
std::optional<LevelFile> ParseLevelFile(std::string_view text, const std::string& fileName,
                                        std::string& error) {
  std::string what;
  // Repeats the limit of LoadLevelFile on the text itself, since text can come here directly and
  // the size on disk may have been unavailable.
  if (text.size() > LevelFile::kMaxFileBytes) {
    error = fileName + ": /: the file holds " + std::to_string(text.size()) +
            " bytes; a level file has at most " + std::to_string(LevelFile::kMaxFileBytes);
    return std::nullopt;
  }
  if (Blank(text)) {
    error = fileName + ": line 1, column 1: the file is empty; a level needs at least {\"size\": [w, h]}";
    return std::nullopt;
  }
  JsonReader json;
  std::optional<Json> root = json.Read(text, what);
  LevelFile level;
  // `what` is filled by whichever stage fails. The || keeps LevelReader from running, and the
  // empty `root` from being used, when the JSON was already refused.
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
  // The form with an error code does not throw. If the size cannot be had, the check is skipped
  // and ReadFile decides whether the file is readable.
  if (const auto bytes = std::filesystem::file_size(path, ec); !ec && bytes > LevelFile::kMaxFileBytes) {
    error = path + ": /: the file holds " + std::to_string(bytes) + " bytes; a level file has at most " +
            std::to_string(LevelFile::kMaxFileBytes);
    return std::nullopt;
  }
  auto text = engine::ReadFile(path);
  if (!text) {
    error = path + ": cannot be read (" + text.error().message + ")";
    return std::nullopt;
  }
  return ParseLevelFile(*text, path, error);
}

// Accepts one of the four capital letters, alone or followed by 0 or 1, and puts the level into z:
// "U1" gives (0, 1, 1) and "R" gives (1, 0, 0). Anything else gives nothing, without a reason; End
// words the message.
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

// Writes the short form that ParseEnd reads back: level 0 is left out, so "R0" comes back as "R".
// A vector that is no road end is shown by its numbers, as "(2, 0, 0)".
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

// These spellings are part of the file format, because ReadField compares a field's "kind" with
// them. Changing one makes existing levels with the old word fail to load.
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
  // Reached when the value is none of the enumerators, which a cast from a number can produce.
  return "unknown";
}

}  // namespace tilepath
