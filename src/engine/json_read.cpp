#include "engine/json_read.hpp"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/json_guard.hpp"
#include "engine/utf8.hpp"

namespace engine {

namespace {

using Json = nlohmann::json;

// A key or a text value from a document is shown up to this many bytes.
constexpr std::size_t kLongestExcerpt = 24;

// Line and column (both from 1, columns in characters) of byte `offset`.
std::pair<int, int> LineAndColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < offset;) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    i += Utf8CharacterAt(text, i).length;
  }
  return {line, column};
}

// Finds where and why text is not JSON.
class SyntaxErrorFinder : public JsonEventSink {
 public:
  bool parse_error(std::size_t position, const std::string&, const Json::exception& ex) override {
    found = true;
    this->position = position;
    message = ex.what();
    return false;
  }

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
  if (!ValidUtf8(message)) {
    for (char& c : message) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
  }
  // The parser's words before the text it quotes are its own; after it comes
  // "'" and maybe "; expected" with the name of a kind of token.
  const std::string lastRead = "; last read: '";
  const std::size_t start = message.find(lastRead);
  if (start == std::string::npos) return ExcerptOfText(message, 200, /*quoted=*/false);
  const std::size_t from = start + lastRead.size();
  std::size_t to = message.size();
  for (const char* expected : {"'[', '{', or a literal", "string literal", "number literal", "true literal",
                               "false literal", "null literal", "'['", "'{'", "']'", "'}'", "':'", "','",
                               "end of input", "<parse error>", "<uninitialized>", "unknown token"}) {
    const std::string tail = std::string("'; expected ") + expected;
    if (message.size() >= from + tail.size() && message.ends_with(tail)) {
      to = message.size() - tail.size();
      break;
    }
  }
  if (to == message.size() && message.size() > from && message.back() == '\'') to = message.size() - 1;
  // The parser writes control characters as <U+000A>: a cut never splits one.
  std::string token =
      ExcerptOfText(std::string_view(message).substr(from, to - from), kLongestExcerpt, /*quoted=*/false);
  if (const std::size_t open = token.rfind('<');
      open != std::string::npos && token.find('>', open) == std::string::npos) {
    token = token.substr(0, open) + "...";
  }
  return ExcerptOfText(message.substr(0, from), 200, false) + token +
         ExcerptOfText(message.substr(to), 100, false);
}

// Parses JSON and notices keys given twice in one object and values nested
// deeper than the rules allow, with their places.
class PlacedReader {
 public:
  explicit PlacedReader(const JsonTextRules& rules) : rules_(rules) {}

  std::optional<Json> Read(std::string_view text, std::string& error) {
    Json root = Json::parse(
        text,
        [this](int, nlohmann::detail::parse_event_t event, Json& parsed) { return Track(event, parsed); },
        /*allow_exceptions=*/false, rules_.comments);
    if (root.is_discarded()) {
      SyntaxErrorFinder finder;
      Json::sax_parse(text, &finder, nlohmann::detail::input_format_t::json, /*strict=*/true,
                      rules_.comments);
      const auto [line, column] = LineAndColumn(text, finder.position > 0 ? finder.position - 1 : 0);
      error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
              (finder.found ? SyntaxMessage(finder.message) : std::string("not valid JSON"));
      return std::nullopt;
    }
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
  struct Frame {
    bool array = false;
    std::size_t index = 0;
    std::string key;
    std::set<std::string> keys;
  };

  // Values nested too deep are noted once and not kept, so that a file of
  // nothing but "[[[[..." costs no memory.
  bool Track(nlohmann::detail::parse_event_t event, const Json& parsed) {
    using Event = nlohmann::detail::parse_event_t;
    const bool tooDeep = depth_ > rules_.maxDepth;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        ++depth_;
        if (depth_ > rules_.maxDepth) {
          if (tooDeep_.empty()) {
            stack_.push_back(Frame{});  // for the place of the value too deep
            tooDeep_ =
                AtPlace(PlaceOfTop(), "lists and objects nest more than " + std::to_string(rules_.maxDepth) +
                                          " deep; " + rules_.document + " never does");
            stack_.pop_back();
          }
          return false;
        }
        stack_.push_back(Frame{});
        stack_.back().array = event == Event::array_start;
        break;
      case Event::key: {
        if (tooDeep) break;
        Frame& top = stack_.back();
        top.key = parsed.get<std::string>();
        if (!top.keys.insert(top.key).second && duplicate_.empty()) {
          duplicate_ = AtPlace(PlaceOfTop(), "the key " + QuotedExcerpt(top.key) + " is given twice");
        }
        break;
      }
      case Event::object_end:
      case Event::array_end:
        --depth_;
        if (tooDeep) break;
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
    if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
  }

  // The place of the value the innermost container is in.
  std::string PlaceOfTop() const {
    std::string place;
    for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
      place = stack_[i].array ? ChildPlace(place, stack_[i].index) : ChildPlace(place, stack_[i].key);
    }
    return place;
  }

  const JsonTextRules& rules_;
  std::vector<Frame> stack_;
  std::size_t depth_ = 0;
  std::string duplicate_;
  std::string tooDeep_;
};

bool Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

std::string ExcerptOfText(std::string_view text, std::size_t longest, bool quoted) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const Utf8Character character = Utf8CharacterAt(text, i);
    std::string shown;
    if (!character.valid) {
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
      shown = text.substr(i, character.length);
    }
    if (out.size() + shown.size() > longest) return out + "...";
    out += shown;
    i += character.length;
  }
  return out;
}

std::string QuotedExcerpt(std::string_view text) {
  return "\"" + ExcerptOfText(text, kLongestExcerpt, /*quoted=*/true) + "\"";
}

std::string ChildPlace(const std::string& place, std::string_view key) {
  std::string token;
  for (char c : ExcerptOfText(key, kLongestExcerpt, /*quoted=*/false)) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return place + "/" + token;
}

std::string ChildPlace(const std::string& place, std::size_t index) {
  return place + "/" + std::to_string(index);
}

std::string AtPlace(const std::string& place, const std::string& what) {
  return (place.empty() ? "/" : place) + ": " + what;
}

std::string TooLargeProblem(std::uintmax_t bytes, const JsonTextRules& rules) {
  return AtPlace("", "the file holds " + std::to_string(bytes) + " bytes; " + rules.document +
                         " has at most " + std::to_string(rules.maxBytes));
}

std::optional<nlohmann::json> ReadJsonText(std::string_view text, const JsonTextRules& rules,
                                           std::string& error) {
  if (text.size() > rules.maxBytes) {
    error = TooLargeProblem(text.size(), rules);
    return std::nullopt;
  }
  if (Blank(text)) {
    error = std::string("line 1, column 1: the file is empty; ") + rules.whenEmpty;
    return std::nullopt;
  }
  return PlacedReader(rules).Read(text, error);
}

}  // namespace engine
