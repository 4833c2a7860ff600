/*
 * Runs a parse that builds no tree, only to learn whether the input is well-formed and its
 * containers stay within limits. The parser reports each container to ShapeCheck, whose false
 * return ends the parse at once. JsonShapeWithin then turns the outcome into a bool and an error
 * text, which is written only on failure.
 */
#include "engine/json_guard.hpp"

namespace engine {

namespace {

// Follows the nesting and the announced sizes; stops at the first container
// past the limits.
class ShapeCheck : public JsonEventSink {
 public:
  ShapeCheck(std::size_t bytes, int maxDepth) : bytes_(bytes), maxDepth_(maxDepth) {}
  const std::string& Problem() const { return problem_; }

  bool start_object(std::size_t entries) override { return Open(entries); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t entries) override { return Open(entries); }
  bool end_array() override { return Close(); }
  // Keeps the parser's own message, which JsonShapeWithin hands on as the error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    problem_ = e.what();
    return false;
  }

 private:
  // Called before the parser reads the container's content, so a refusal comes before it goes any
  // deeper. A CBOR list that announces 1000 entries in a 10-byte input is refused here.
  bool Open(std::size_t entries) {
    // Every entry takes at least one byte (the size of a text container is
    // not announced: npos).
    if (entries != static_cast<std::size_t>(-1) && entries > bytes_) {
      problem_ = "a list or map announces " + std::to_string(entries) + " entries in " +
                 std::to_string(bytes_) + " bytes";
      return false;
    }
    // With maxDepth_ 2, a list in a list passes, and a third one inside them raises depth_ to 3
    // and is refused.
    if (++depth_ > maxDepth_) {
      problem_ = "lists and maps nest deeper than " + std::to_string(maxDepth_);
      return false;
    }
    return true;
  }
  // Gives back the level taken by Open, so that containers side by side do not add up.
  bool Close() {
    --depth_;
    return true;
  }

  std::size_t bytes_;
  int maxDepth_;
  int depth_ = 0;
  std::string problem_;
};

}  // namespace

bool JsonShapeWithin(std::string_view bytes, JsonFormat format, int maxDepth, std::string& error) {
  ShapeCheck check(bytes.size(), maxDepth);
  bool fine = false;
  try {
    fine = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &check,
                                     format == JsonFormat::Cbor ? nlohmann::json::input_format_t::cbor
                                                                : nlohmann::json::input_format_t::json,
                                     /*strict=*/true);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!fine) error = check.Problem().empty() ? "not well-formed" : check.Problem();
  return fine;
}

}  // namespace engine
