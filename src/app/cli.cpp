#include "app/cli.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "app/content_dir.hpp"

namespace app {

namespace {

// A whole number in [min, max], nothing else around it.
bool ParseInteger(const std::string& text, long long min, long long max, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || parsed < min || parsed > max) return false;
  value = parsed;
  return true;
}

bool ParseSize(const std::string& text, engine::IVec2& size) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  long long width = 0;
  long long height = 0;
  if (!ParseInteger(text.substr(0, x), 1, 16384, width) ||
      !ParseInteger(text.substr(x + 1), 1, 16384, height)) {
    return false;
  }
  size = {static_cast<int>(width), static_cast<int>(height)};
  return true;
}

}  // namespace

std::string VersionLine() { return "tilepath " TILEPATH_VERSION; }

std::string DefaultContentDir() {
  static const std::string folder = ContentDirFor(RunningExecutable(), TILEPATH_CONTENT_DIR);
  return folder;
}

std::string CliUsage() {
  return "Usage: tilepath [OPTIONS]\n"
         "       tilepath play|solve|shot ...   try, solve or picture a level (each has --help)\n"
         "       tilepath check                 check every level of the catalogue\n"
         "\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "  --data-dir DIR        keep progress and settings in DIR (created if missing;\n"
         "                        default: the per-user data folder)\n"
         "  --content-dir DIR     read the game's content from DIR\n"
         "                        (default: " +
         DefaultContentDir() +
         ")\n"
         "  --capture-dir DIR     write the captures of the Space key and the level editor to\n"
         "                        DIR (created when needed; default: the data folder)\n"
         "  --frames N            quit after N frames (with --headless: default 1)\n"
         "  --screenshot FILE     write the last frame to FILE as a PNG before quitting\n"
         "  --screenshot-scale N  draw that screenshot N times larger in each direction (1 to 16)\n"
         "  --size WxH            window size in pixels (default: 540x960)\n"
         "  --fps N               at most N frames per second; 0: no limit (default: 60)\n"
         "  --stats               print the measured frame rate when quitting\n"
         "  --frame-report        print the median and 99th percentile frame time when quitting\n"
         "  --fixed-step          every frame advances the game by exactly 1/60 s, whatever the\n"
         "                        clock says (frame N always shows the same moment)\n"
         "  --level-scene N       start in scene N (0 is the menu, 1 the first level) instead of\n"
         "                        the menu, with fresh progress that is not kept\n"
         "  --moves LETTERS       press these arrow keys (U, D, L, R) one by one, each once the\n"
         "                        board is at rest\n"
         "  --demo                play the levels by themselves, from the first (or --level-scene),\n"
         "                        round and round; fresh progress that is not kept\n"
         "  --headless            run without a window (nothing is drawn)\n";
}

CliAction ParseCli(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
  options.contentDir = DefaultContentDir();
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      if (const std::size_t eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    const auto flag = [&](bool& target) {
      if (inlineValue) {
        error = name + " takes no value";
        return false;
      }
      target = true;
      return true;
    };
    // The option's value: after '=', else the next argument.
    const auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
      } else if (i + 1 < args.size()) {
        out = args[++i];
      } else {
        error = name + " needs a value";
        return false;
      }
      if (out.empty()) {
        error = name + " needs a value";
        return false;
      }
      return true;
    };

    bool ok = true;
    std::string text;
    if (name == "--help" || name == "-h") {
      bool help = false;
      if (!flag(help)) return CliAction::Error;
      return CliAction::Help;
    } else if (name == "--version") {
      bool version = false;
      if (!flag(version)) return CliAction::Error;
      return CliAction::Version;
    } else if (name == "--headless") {
      ok = flag(options.headless);
    } else if (name == "--stats") {
      ok = flag(options.stats);
    } else if (name == "--frame-report") {
      ok = flag(options.frameReport);
    } else if (name == "--fixed-step") {
      ok = flag(options.fixedStep);
    } else if (name == "--demo") {
      ok = flag(options.demo);
    } else if (name == "--level-scene") {
      long long scene = 0;
      ok = value(text);
      if (ok && !ParseInteger(text, 0, 1'000'000, scene)) {
        error =
            "--level-scene needs a scene number (0 for the menu, 1 for the first level), not '" + text + "'";
        ok = false;
      }
      if (ok) options.levelScene = static_cast<int>(scene);
    } else if (name == "--moves") {
      ok = value(options.moves);
      for (std::size_t c = 0; ok && c < options.moves.size(); ++c) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(options.moves[c])));
        if (letter != 'U' && letter != 'D' && letter != 'L' && letter != 'R') {
          error = "--moves takes the letters U, D, L and R, not '" + options.moves.substr(c, 1) + "'";
          ok = false;
        }
      }
    } else if (name == "--data-dir") {
      ok = value(options.dataDir);
    } else if (name == "--content-dir") {
      ok = value(options.contentDir);
    } else if (name == "--capture-dir") {
      ok = value(options.captureDir);
    } else if (name == "--screenshot") {
      ok = value(options.screenshot);
    } else if (name == "--frames") {
      long long frames = 0;
      ok = value(text);
      if (ok && !ParseInteger(text, 1, 1'000'000'000'000LL, frames)) {
        error = "--frames needs a whole number of at least 1, not '" + text + "'";
        ok = false;
      }
      if (ok) options.frames = frames;
    } else if (name == "--fps") {
      long long fps = 0;
      ok = value(text);
      if (ok && !ParseInteger(text, 0, 1000, fps)) {
        error = "--fps needs a whole number from 0 to 1000, not '" + text + "'";
        ok = false;
      }
      if (ok) options.targetFrameRate = static_cast<int>(fps);
    } else if (name == "--screenshot-scale") {
      long long scale = 0;
      ok = value(text);
      if (ok && !ParseInteger(text, 1, 16, scale)) {
        error = "--screenshot-scale needs a whole number from 1 to 16, not '" + text + "'";
        ok = false;
      }
      if (ok) options.screenshotScale = static_cast<int>(scale);
    } else if (name == "--size") {
      ok = value(text);
      options.sizeGiven = ok;
      if (ok && !ParseSize(text, options.size)) {
        error = "--size needs WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + text + "'";
        ok = false;
      }
    } else if (name.rfind("-", 0) == 0) {
      error = "unknown option " + name;
      ok = false;
    } else {
      error = "unexpected argument '" + name + "'";
      ok = false;
    }
    if (!ok) return CliAction::Error;
  }
  if (options.demo && !options.moves.empty()) {
    error = "--demo plays by itself: it takes no --moves";
    return CliAction::Error;
  }
  if (options.headless && !options.frames) options.frames = 1;
  return CliAction::Run;
}

}  // namespace app
