/*
 * Parses the arguments of three commands, runs the generator or the grader and prints what comes
 * back. Each command reads its options into a struct of its own through a static option table and
 * stops early when the parser hands back an exit status. Generated and daily levels first go
 * through the level checker; their text then goes to stdout, or with --out to
 * WriteGeneratedContent, which writes the level files before the catalogue that names them.
 * Grading runs the other way: it reads level files, prints a row for each one it could load and
 * keeps the solvable ones for the closing comparisons. Results go to stdout and are flushed before
 * the commands return normally.
 */
#include "app/generate_command.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "app/daily_scene.hpp"
#include "app/level_choice.hpp"
#include "app/options.hpp"
#include "engine/files.hpp"
#include "format/level_writer.hpp"
#include "generate/daily.hpp"
#include "generate/grade.hpp"
#include "generate/symmetry.hpp"
#include "progress/catalogue.hpp"
#include "solve/solver.hpp"
#include "tools/level_checker.hpp"

namespace app {

namespace {

// A one-move level that plays the same in every world: the earlier worlds'
// places in a generated catalogue.
constexpr const char* kLeadIn =
    "// A lead-in: one swipe down joins the road (the generated levels are in the last world).\n"
    "{\n"
    "  \"size\": [2, 2],\n"
    "  \"blocks\": [\n"
    "    {\"cell\": [0, 0], \"static\": true, \"roads\": [[\"L\", \"R\"]]},\n"
    "    {\"cell\": [1, 1], \"roads\": [[\"L\", \"R\"]]}\n"
    "  ],\n"
    "  \"mapRoads\": [\n"
    "    {\"at\": [-1, 0], \"entry\": \"R\"},\n"
    "    {\"at\": [2, 0], \"entry\": \"L\"}\n"
    "  ]\n"
    "}\n";

// --moves A-B.
template <class T>
Option<T> MoveRange(int T::*low, int T::*high) {
  // Both bounds come from one option, so the parser takes two member pointers and sets the two
  // fields together.
  return {"--moves",
          "A-B",
          "the shortest solution takes A to B moves (default 5-9)",
          "",
          "a range of moves A-B, 1 <= A <= B <= 30",
          [low, high](T& out, const std::string& text) -> std::optional<std::string> {
            // "5-9" splits at index 1 into "5" and "9". A text without a dash is refused, and so
            // is "9-5", since a > b. Returning the text marks it as refused; std::nullopt means it
            // was taken.
            const std::size_t dash = text.find('-');
            long long a = 0;
            long long b = 0;
            if (dash == std::string::npos || !ParseWhole(text.substr(0, dash), 1, 30, a) ||
                !ParseWhole(text.substr(dash + 1), 1, 30, b) || a > b) {
              return text;
            }
            // Stored only after both halves have passed, so a refused range leaves the earlier
            // bounds as they were.
            out.*low = static_cast<int>(a);
            out.*high = static_cast<int>(b);
            return std::nullopt;
          }};
}

// --size WxH of a board.
template <class T>
Option<T> BoardSize(engine::IVec2 T::*member) {
  return {"--size",
          "WxH",
          "the board's columns and rows (default: from the moves asked for)",
          "3 to 8 each",
          "COLUMNSxROWS, each from 3 to 8",
          [member](T& out, const std::string& text) -> std::optional<std::string> {
            // Without this option the member keeps its 0x0 default, a size that the limits 3 to 8
            // cannot produce, so "not given" stays distinct from a chosen size.
            if (!ParseSize(text, 3, 8, out.*member)) return text;
            return std::nullopt;
          }};
}

// Creates the folders above `path` first, since the levels go into a subfolder that a new output
// directory does not have yet. `error` is set when either step fails.
bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  if (!engine::MakeFolders(engine::FolderOf(path), error)) return false;
  const engine::FileResult<void> written = engine::WriteFileAtomic(path, text);
  if (!written) error = written.error().message;
  return written.ok();
}

// Formats part/whole as a percentage with one decimal, in whole numbers. Adding whole / 2 rounds
// to the nearest tenth: 2 of 3 gives (2000 + 1) / 3 = 667, printed as "66.7%". A zero `whole`
// gives "0.0%" instead of a division by zero. For a figure that is already per mille, pass 1000 as
// `whole`: 45 becomes "4.5%".
std::string PerMille(std::size_t part, std::size_t whole) {
  const std::size_t tenths = whole == 0 ? 0 : (part * 1000 + whole / 2) / whole;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// The level checker's word on a generated level, as `tilepath check` will
// say it: "" when it finds no fault and the same shortest solution.
std::string CheckerFault(const tilepath::GeneratedLevel& level, int world) {
  // The level is checked under the rules of `world`, so pass the world it was generated for.
  const tilepath::LevelCheck check = tilepath::CheckLevel(level.level, world);
  if (!check.faults.empty()) return check.faults.front();
  // A warning rejects a generated level just as a fault does; only the first message is passed on.
  if (!check.warnings.empty()) return check.warnings.front();
  // The missing solve is tested first, because the solution's length can be read only when there
  // is one.
  if (!check.solve || static_cast<int>(check.solve->solution.size()) != level.optimum)
    return "the checker finds another shortest solution than the generator's";
  return "";
}

}  // namespace

// Appends to `files` the path of each level relative to `dir`, in the order of `texts`. The
// catalogue picks its entries by the same index from `files` and `optima`, so `files` must come in
// empty and `optima` must hold one figure per text. A failure returns at once and leaves the files
// written so far in place.
bool WriteGeneratedContent(const std::string& dir, int world, const std::vector<std::string>& texts,
                           const std::vector<int>& optima, std::vector<std::string>& files,
                           std::string& error) {
  // The catalogue below takes indexes modulo texts.size(), which must therefore not be zero.
  if (texts.empty()) {
    error = "no levels to write";
    return false;
  }
  const std::string folder = "levels/w" + std::to_string(world);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    char name[32];
    // File numbers start at 1 and have at least two digits: for world 2, index 0 becomes
    // "levels/w2/01.json".
    std::snprintf(name, sizeof name, "/%02zu.json", i + 1);
    // The path stays relative because the catalogue stores it that way; `dir` is joined on only
    // for writing.
    files.push_back(folder + name);
    if (!WriteText(engine::JoinPath(dir, files.back()), texts[i], error)) return false;
  }
  // World 0 has no world before it, so its catalogue never names the lead-in and the file is not
  // written.
  if (world > 0 && !WriteText(engine::JoinPath(dir, "levels/lead-in.json"), kLeadIn, error)) return false;
  // The catalogue is assembled as text and written last, so a failed level write does not leave a
  // new catalogue naming files that are not there.
  std::string catalogue = "{\n  \"worlds\": [\n";
  // A world's number is its position in the list, so worlds 0 to W - 1 must be present for the
  // generated levels to land in world W and get its rules.
  for (int w = 0; w <= world; ++w) {
    catalogue += "    {\n      \"name\": \"" + std::string(w == world ? "Generated" : "Lead-in") + " " +
                 std::to_string(w) + "\",\n      \"scoreToUnlock\": 0,\n      \"levels\": [\n";
    for (int l = 0; l < tilepath::kLevelsPerWorld; ++l) {
      // Fewer levels than places are repeated in turn: with 5 levels the indexes run 0 to 4, 0 to
      // 4 and then 0, 1 over twelve places.
      const std::size_t k = static_cast<std::size_t>(l) % texts.size();
      // The lead-in is solved in one swipe, so its best score is set at 1 move. A generated
      // level's is set at its shortest solution.
      const int three = w == world ? optima[k] : 1;
      catalogue += "        {\"file\": \"" + (w == world ? files[k] : std::string("levels/lead-in.json")) +
                   "\", \"pointsToUnlock\": 0, \"movesTo3\": " + std::to_string(three) +
                   ", \"movesTo2\": " + std::to_string(tilepath::MovesTo2For(three)) + "}" +
                   (l + 1 < tilepath::kLevelsPerWorld ? ",\n" : "\n");
    }
    // JSON allows no comma after the last element, so the last world, like the last level above,
    // ends with a bare newline.
    catalogue += std::string("      ]\n    }") + (w < world ? ",\n" : "\n");
  }
  catalogue += "  ]\n}\n";
  return WriteText(engine::JoinPath(dir, "catalogue.json"), catalogue, error);
}

namespace {

struct GenerateArgs {
  // Optional, because 0 is a valid world and could not stand for "not given".
  std::optional<int> world;
  long long seed = 1;
  int count = 1;
  int minMoves = 5;
  int maxMoves = 9;
  // Stays 0x0 when --size is absent; the board then follows from the moves asked for.
  engine::IVec2 size{0, 0};
  std::string out;
  long long budget = static_cast<long long>(tilepath::GenerateOptions::kDefaultBudget);
};

}  // namespace

// Generates the levels, has the checker confirm them all and only then prints or writes. A search
// that ends with an error may still have found some levels: those are delivered first, and the
// error then decides the exit status.
int RunGenerateCommand(const std::vector<std::string>& args, const std::string&) {
  using G = GenerateArgs;
  // The table is built on the first call. Its member pointers tell the parser which field of
  // GenerateArgs each value goes to.
  static const CommandLine<GenerateArgs> line{
      "tilepath generate",
      "usage: tilepath generate --world W [--seed S] [--count N] [--moves A-B] [--size WxH] [--out DIR]\n"
      "Generates levels of world W, each proven by the solver: solvable in A to B moves, in worlds after "
      "the\n"
      "first every shortest solution needing the world's own field kind, every loose block mattering, no\n"
      "easier to solve by random swiping than the shipped levels of its length, none a turned or mirrored\n"
      "copy of another. The same options give the same files. Without --out the level files are printed\n"
      "one after the other; with --out they are written to DIR/levels/wW/ with DIR/catalogue.json, so that\n"
      "`tilepath check --content-dir DIR` proves them again.\n"
      "Exit status: 0 every level found, 1 not all found within the budget, 2 bad arguments.\n",
      {
          Number("--world", "W", "the world whose field kinds the levels use", &G::world, 0,
                 tilepath::kGeneratedWorlds - 1),
          Number("--seed", "S", "the seed of the generator's random numbers (default 1)", &G::seed, 0,
                 999'999'999'999'999'999LL),
          Number("--count", "N", "how many levels (a catalogue world holds twelve)", &G::count, 1,
                 tilepath::kLevelsPerWorld),
          MoveRange(&G::minMoves, &G::maxMoves),
          BoardSize(&G::size),
          Text("--out", "DIR", "write the levels and a catalogue into DIR (created when missing)", &G::out,
               "a folder"),
          Number("--budget", "BOARDS", "boards searched for each level at most (default 40000000)",
                 &G::budget, 1000, 10'000'000'000LL),
      },
      nullptr,
  };
  GenerateArgs parsed;
  if (const std::optional<int> exit = ReadCommandLine(line, args, parsed)) return *exit;
  if (!parsed.world) return line.Fail("--world W is needed (see --help)");
  const int world = *parsed.world;

  tilepath::GenerateOptions options;
  options.world = world;
  // The option's lower bound is 0, so the conversion to unsigned cannot turn a negative seed into
  // a huge one.
  options.seed = static_cast<std::uint64_t>(parsed.seed);
  options.count = parsed.count;
  options.minMoves = parsed.minMoves;
  options.maxMoves = parsed.maxMoves;
  options.size = parsed.size;
  options.budget = static_cast<std::size_t>(parsed.budget);
  const tilepath::GenerateResult result = tilepath::GenerateLevels(options);

  const std::string origin = "seed " + std::to_string(parsed.seed);
  std::vector<std::string> texts;
  std::vector<int> optima;
  // The whole batch is checked before output starts, so one rejected level means that nothing is
  // printed or written.
  for (const tilepath::GeneratedLevel& level : result.levels) {
    // Never expected: the generator's own proof and the checker agree.
    if (const std::string fault = CheckerFault(level, world); !fault.empty())
      return line.Fail("a generated level fails the checker: " + fault, 1);
    texts.push_back(tilepath::GeneratedLevelText(level, world, origin));
    optima.push_back(level.optimum);
  }
  // An empty batch with --out skips the writer, whose "no levels to write" would otherwise be
  // reported in place of the generator's own error.
  if (parsed.out.empty()) {
    for (const std::string& text : texts) std::fputs(text.c_str(), stdout);
  } else if (!texts.empty()) {
    std::vector<std::string> files;
    std::string error;
    if (!WriteGeneratedContent(parsed.out, world, texts, optima, files, error)) return line.Fail(error, 1);
    // `files` and result.levels share one order, so index i names the same level in both.
    for (std::size_t i = 0; i < files.size(); ++i) {
      const tilepath::GeneratedLevel& level = result.levels[i];
      std::printf("%s: %d moves, random play %s, %zu boards searched\n", files[i].c_str(), level.optimum,
                  PerMille(static_cast<std::size_t>(level.randomSolvedPerMille), 1000).c_str(), level.boards);
    }
  }
  std::fflush(stdout);
  // Comes after the output on purpose: a partial batch is delivered and the command still ends
  // with status 1.
  if (!result.error.empty()) return line.Fail(result.error, 1);
  return 0;
}

namespace {

struct GradeArgs {
  // Optional, so that an explicit --world can be refused beside --catalogue while plain FILEs fall
  // back to world 0.
  std::optional<int> world;
  bool catalogue = false;
  std::string contentDir;
  std::vector<std::string> files;
};

// What the two closing summaries need from a level: its name for the message, its world and key
// for finding repeats, and its grade for the medians.
struct GradedLevel {
  std::string name;
  int world = 0;
  tilepath::LevelGrade grade;
  std::string key;
};

}  // namespace

// Turns either form of input into one list of jobs, grades and prints them one by one, then
// compares the solvable ones. A level that cannot be read or solved sets the status to 1 but does
// not stop the rest.
int RunGradeCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  using G = GradeArgs;
  static const CommandLine<GradeArgs> line{
      "tilepath grade",
      "usage: tilepath grade (FILE... [--world W] | --catalogue [--content-dir DIR])\n"
      "Grades levels (docs/levels.md, \"Grading a level\"): per level the shortest solution, the boards it\n"
      "can reach, the share of those from which it can no longer be solved, the first moves that start a\n"
      "shortest solution, the share of 1000 random plays that solve it within movesTo2, whether every\n"
      "loose block matters and whether every shortest solution needs the world's own field kind. Then\n"
      "the levels that repeat another, turned or mirrored, and per shortest solution the median\n"
      "random-play figure. FILEs are played with the rules of world W (default 0);\n"
      "--catalogue grades every level of the catalogue with its world's rules and its movesTo2.\n"
      "Exit status: 0 graded, 1 a level could not be read or solved, 2 bad arguments.\n",
      {
          Number("--world", "W", "with FILEs: the world whose rules apply", &G::world, 0,
                 tilepath::kGeneratedWorlds - 1),
          Flag("--catalogue", "grade every level of the catalogue", &G::catalogue),
          ContentDirOption(&G::contentDir),
      },
      [](GradeArgs& out, const std::string& file) {
        // Takes file after file without a limit; the empty string reports no error.
        out.files.push_back(file);
        return std::string();
      },
  };
  GradeArgs parsed;
  // Set before parsing, so that --content-dir can replace it.
  parsed.contentDir = defaultContentDir;
  if (const std::optional<int> exit = ReadCommandLine(line, args, parsed)) return *exit;
  // The two sides are equal when both inputs are given (true == true) or neither is (false ==
  // false), so one test refuses both cases.
  if (parsed.catalogue == !parsed.files.empty())
    return line.Fail("give level FILEs or --catalogue, one of the two (see --help)");
  if (parsed.catalogue && parsed.world)
    return line.Fail("--world is for FILEs: the catalogue names the worlds");

  // One level to grade. `name` is what the table shows and `path` is what gets opened; they differ
  // for catalogue levels, whose names are relative to the content folder. FILEs carry a movesTo2
  // of 0, as they have no catalogue record.
  struct Job {
    std::string name;
    std::string path;
    int world = 0;
    int movesTo2 = 0;
  };
  std::vector<Job> jobs;
  std::string error;
  if (parsed.catalogue) {
    const auto list = tilepath::LoadCatalogue(engine::JoinPath(parsed.contentDir, "catalogue.json"), error);
    if (!list) return line.Fail(error);
    for (const tilepath::WorldData& world : list->worlds) {
      for (const tilepath::LevelData& level : world.levels)
        jobs.push_back(
            {level.file, engine::JoinPath(parsed.contentDir, level.file), world.ID, level.movesTo2});
    }
  } else {
    for (const std::string& file : parsed.files) jobs.push_back({file, file, parsed.world.value_or(0), 0});
  }

  int status = 0;
  std::vector<GradedLevel> graded;
  // These widths must match the rows below. There "reachable" is a 9-wide number plus one
  // character, a "+" when the count is not complete, which together fill this column of 10.
  std::printf("%-28s %5s %7s %10s %7s %6s %7s %6s %5s\n", "level", "world", "optimum", "reachable", "dead",
              "first", "random", "loose", "own");
  for (const Job& job : jobs) {
    const std::optional<tilepath::LevelFile> file = tilepath::LoadLevelFile(job.path, error);
    if (!file) {
      std::fprintf(stderr, "tilepath grade: %s\n", error.c_str());
      status = 1;
      continue;
    }
    // The grade depends on the job's world, while the key is taken from the file alone.
    GradedLevel level{job.name, job.world, tilepath::GradeLevel(*file, job.world, job.movesTo2),
                      tilepath::PuzzleKey(*file)};
    const tilepath::LevelGrade& g = level.grade;
    // Without a solution the later columns have no figures, so the row ends after the reachable
    // count. The optimum column reads "solved" when the start is already solved, otherwise "none".
    // `continue` also keeps the level out of the repeats and medians.
    if (!g.solvable) {
      std::printf("%-28s %5d %7s %10zu%s\n", job.name.c_str(), job.world, g.startSolved ? "solved" : "none",
                  g.reachable, g.complete ? "" : "+");
      status = 1;
      continue;
    }
    // The dead share is taken of the reachable boards. An ownKindNeeded without a value prints "-"
    // and is tested before it is dereferenced.
    std::printf("%-28s %5d %7d %9zu%s %7s %6d %7s %6s %5s\n", job.name.c_str(), job.world, g.optimum,
                g.reachable, g.complete ? " " : "+", PerMille(g.dead, g.reachable).c_str(),
                g.optimalFirstMoves, PerMille(static_cast<std::size_t>(g.randomSolvedPerMille), 1000).c_str(),
                g.looseBlocksMatter ? "yes" : "no",
                !g.ownKindNeeded   ? "-"
                : *g.ownKindNeeded ? "yes"
                                   : "no");
    // `g` refers into `level`, so the row has to be printed before the level is moved away.
    graded.push_back(std::move(level));
  }
  // Repeats within a world, turned or mirrored.
  std::map<std::pair<int, std::string>, std::string> firsts;
  for (const GradedLevel& level : graded) {
    // emplace keeps the entry that is already there, so `it` points to the earliest level with
    // this key. The world is part of the key because the same layout under another world's rules
    // is not a repeat.
    const auto [it, added] = firsts.emplace(std::make_pair(level.world, level.key), level.name);
    if (!added && parsed.catalogue) continue;  // the catalogue may name a file twice
    if (!added) std::printf("%s repeats %s (turned or mirrored)\n", level.name.c_str(), it->second.c_str());
  }
  // The median random-play figure per shortest solution.
  std::map<int, std::vector<int>> byOptimum;
  for (const GradedLevel& level : graded)
    byOptimum[level.grade.optimum].push_back(level.grade.randomSolvedPerMille);
  std::printf("median random play by shortest solution:");
  // The map is ordered, so lengths come out ascending. Without a solvable level the line has no
  // figures.
  for (auto& [optimum, figures] : byOptimum) {
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    // For odd n both indexes are the middle one: n = 5 gives 2 and 2. For even n they are the two
    // middle ones: n = 4 gives 1 and 2, and their mean is rounded down, so 10 and 21 give 15.
    const int median = (figures[(n - 1) / 2] + figures[n / 2]) / 2;
    std::printf(" %d:%d", optimum, median);
  }
  std::printf(" (per mille)\n");
  std::fflush(stdout);
  return status;
}

namespace {

struct DailyArgs {
  // Empty means today; otherwise a text that ParseDate has already accepted.
  std::string date;
  std::string out;
};

}  // namespace

// Works like the generate command for a single level, except that the date's plan, not an option,
// sets the world.
int RunDailyCommand(const std::vector<std::string>& args, const std::string&) {
  using D = DailyArgs;
  static const CommandLine<DailyArgs> line{
      "tilepath daily",
      "usage: tilepath daily [--date YYYY-MM-DD] [--out DIR]\n"
      "Prints the daily level of a date (default: today on this computer's calendar): the same level for\n"
      "everyone on that date, worked out from the date alone. With --out it is written to DIR as\n"
      "`tilepath generate` writes levels, with a catalogue, and its line is printed instead.\n"
      "Exit status: 0 done, 1 no level or a file not written, 2 bad arguments.\n",
      {
          {"--date", "YYYY-MM-DD", "the date (default: today)", "",
           "a date YYYY-MM-DD from 2000-01-01 to 9999-12-31",
           [](DailyArgs& out, const std::string& text) -> std::optional<std::string> {
             // Parsed here just to refuse a bad date while the arguments are read; the text is
             // kept and parsed again below.
             if (!tilepath::ParseDate(text)) return text;
             out.date = text;
             return std::nullopt;
           }},
          Text("--out", "DIR", "write the level and a catalogue into DIR (created when missing)", &D::out,
               "a folder"),
      },
      nullptr,
  };
  DailyArgs parsed;
  if (const std::optional<int> exit = ReadCommandLine(line, args, parsed)) return *exit;
  // The dereference relies on the option having stored only text that ParseDate accepts.
  const tilepath::CalendarDate date = parsed.date.empty() ? Today() : *tilepath::ParseDate(parsed.date);
  std::string error;
  // A steady clock, so that a change of the system time during the search cannot distort the
  // duration. The time goes into the summary line, not into the level text.
  const auto begun = std::chrono::steady_clock::now();
  const std::optional<tilepath::DailyLevel> daily = tilepath::GenerateDaily(date, error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  if (!daily) return line.Fail(error, 1);
  if (const std::string fault = CheckerFault(daily->level, daily->plan.world); !fault.empty())
    return line.Fail("the day's level fails the checker: " + fault, 1);
  const std::string text = tilepath::DailyLevelText(*daily);
  if (parsed.out.empty()) {
    std::fputs(text.c_str(), stdout);
  } else {
    std::vector<std::string> files;
    // The single text fills all places of its world in the catalogue, since every index modulo 1
    // is 0. After success files[0] is that one level.
    if (!WriteGeneratedContent(parsed.out, daily->plan.world, {text}, {daily->level.optimum}, files, error))
      return line.Fail(error, 1);
    std::printf("%s: %s, world %d, %d moves, %zu boards searched in %.3f s\n", files[0].c_str(),
                tilepath::FormatDate(date).c_str(), daily->plan.world, daily->level.optimum,
                daily->level.boards, seconds);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace app
