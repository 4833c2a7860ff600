// Runs the built tilepath binary with arguments and collects what it said.
#pragma once

#include <string>
#include <vector>

namespace test {

struct BinaryRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<std::string> OutLines() const;
};

BinaryRun RunTilepath(const std::vector<std::string>& args);

}  // namespace test
