// Runs the real tilepath binary in a window on a virtual X display (its own
// display per run, so that tests in parallel never share one), and reads the
// pictures it writes.
#pragma once

#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test {

struct WindowedRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `environment` is put before the command (NAME=value ...); the run's output
// goes through files in `scratch`.
inline WindowedRun RunInWindow(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                               const std::string& environment = "") {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The GL driver's allocations that live until exit are not leaks of ours.
  const std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
  static int runs = 0;
  const std::string firstDisplay = std::to_string(300 + (::getpid() * 7 + runs++) % 20000);
  std::string command = "ASAN_OPTIONS=" + ShellQuote(options) + " " + environment + " xvfb-run -a -n " +
                        firstDisplay + " -s '-screen 0 1080x1920x24' " + ShellQuote(TILEPATH_BINARY);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  const std::filesystem::path out = scratch / "stdout.txt";
  const std::filesystem::path err = scratch / "stderr.txt";
  command += " </dev/null >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
  const int status = std::system(command.c_str());
  WindowedRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWhole(out);
  run.err = ReadWhole(err);
  return run;
}

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  bool Empty() const { return rgb.empty(); }
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline Picture LoadPicture(const std::filesystem::path& path) {
  Picture picture;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  if (pixels) {
    picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
  }
  return picture;
}

}  // namespace test
