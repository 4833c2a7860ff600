// The generator's commands: `tilepath generate` (levels of a world, proven by
// the solver, with a catalogue that `tilepath check --content-dir` proves
// again), `tilepath grade` (the figures of docs/levels.md, "Grading a level")
// and `tilepath daily` (the day's level).
#pragma once

#include <string>
#include <vector>

#include "generate/generator.hpp"

namespace app {

// Each returns the exit status: 0 done, 1 the work failed (no level found,
// a file not written), 2 bad arguments.
int RunGenerateCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);
int RunGradeCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);
int RunDailyCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);

// Writes `texts` (level files of world `world`) into `dir` as
// levels/wW/NN.json with a catalogue.json that lists worlds 0 to W: world W
// holds the levels (repeated in turn to fill its twelve places), every
// earlier world a one-move lead-in level, so that each level is played with
// its own world's rules. `optima` are the levels' shortest solutions.
bool WriteGeneratedContent(const std::string& dir, int world, const std::vector<std::string>& texts,
                           const std::vector<int>& optima, std::vector<std::string>& files,
                           std::string& error);

}  // namespace app
