#include "app/cli.hpp"

#include <cerrno>
#include <cstdlib>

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

std::string DefaultContentDir() { return TILEPATH_CONTENT_DIR; }

std::string CliUsage() {
  return "Usage: tilepath [OPTIONS]\n"
         "\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "  --data-dir DIR        keep progress and settings in DIR (created if missing;\n"
         "                        default: the per-user data folder)\n"
         "  --content-dir DIR     read the game's content from DIR\n"
         "                        (default: " +
         DefaultContentDir() +
         ")\n"
         "  --frames N            quit after N frames (with --headless: default 1)\n"
         "  --screenshot FILE     write the last frame to FILE as a PNG before quitting\n"
         "  --screenshot-scale N  draw that screenshot N times larger in each direction (1 to 16)\n"
         "  --size WxH            window size in pixels (default: 540x960)\n"
         "  --fps N               at most N frames per second; 0: no limit (default: 60)\n"
         "  --stats               print the measured frame rate when quitting\n"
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
    } else if (name == "--data-dir") {
      ok = value(options.dataDir);
    } else if (name == "--content-dir") {
      ok = value(options.contentDir);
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
  if (options.headless && !options.frames) options.frames = 1;
  return CliAction::Run;
}

}  // namespace app
