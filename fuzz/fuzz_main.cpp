// The libFuzzer entry point of one harness; TILEPATH_FUZZ_TARGET is the
// target's name in tilepath::fuzz::Targets().
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/log.hpp"
#include "targets.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
tilepath::fuzz::Target chosen = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::SetLogEcho(false);  // the board's fault lines would drown libFuzzer's own
  for (const tilepath::fuzz::NamedTarget& target : tilepath::fuzz::Targets()) {
    if (std::strcmp(target.name, TILEPATH_FUZZ_TARGET) == 0) chosen = target.run;
  }
  if (!chosen) {
    std::fprintf(stderr, "no fuzz target named %s\n", TILEPATH_FUZZ_TARGET);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = chosen(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz target %s: %s\n", TILEPATH_FUZZ_TARGET, problem.c_str());
    std::abort();
  }
  return 0;
}
