// The command lines of the tilepath binary and of its subcommands. Each is one
// table of options, a row each (name, value, range, help text, where the value
// goes), and that table drives the parser, the --help text and the one-line
// error for a bad argument. Every option can be given as `--name value` or
// `--name=value`; --help and -h are understood by every command line.
//
// Adding an option is adding one row to its command's table, e.g.
//   Number("--max-memory", "MB", "give up when the search holds this much", &Args::maxMemory, 1, 65536),
// and a subcommand is one entry in Subcommands() (app/cli.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math.hpp"

namespace app {

enum class CliAction { Run, Help, Version, Error };

// One row of a command's table.
template <class T>
struct Option {
  std::string name;   // "--frames"
  std::string value;  // what --help calls the value ("N", "DIR"); empty for a flag
  std::string help;   // what the option does
  std::string range;  // the values it takes, shown in --help after the help ("1 to 16"); may be empty
  std::string takes;  // the same said in an error: "--frames takes <takes>, not 'x'"
  // Stores the value (a flag is given ""). Returns the part of the value it
  // does not take, or nothing when the value is fine.
  std::function<std::optional<std::string>(T&, const std::string&)> set;
};

// How a command line reads.
template <class T>
struct CommandLine {
  std::string command;  // "tilepath play": starts every error line
  std::string usage;    // the lines --help prints before the options
  std::vector<Option<T>> options;
  // Reads an argument that is not an option (a level file, a picture) and
  // returns an error, or "" when it took it; none: the command takes none.
  std::function<std::string(T&, const std::string&)> argument;
  bool version = false;  // whether --version is understood

  // Prints "COMMAND: MESSAGE" on stderr and returns `status`.
  int Fail(const std::string& message, int status = 2) const;
};

// Prints "COMMAND: MESSAGE" on stderr and returns `status`: the one way a
// command says that it cannot go on.
int Fail(const std::string& command, const std::string& message, int status = 2);

// A whole number in [low, high], written in decimal digits with an optional
// leading minus and nothing else.
bool ParseWhole(const std::string& text, long long low, long long high, long long& value);
// WIDTHxHEIGHT, each a whole number in [low, high].
bool ParseSize(const std::string& text, int low, int high, engine::IVec2& size);
// The option list of --help, one option a line (long help wraps).
std::string OptionList(const std::vector<std::array<std::string, 3>>& rows);

template <class T>
int CommandLine<T>::Fail(const std::string& message, int status) const {
  return app::Fail(command, message, status);
}

// --- rows ---

template <class T>
Option<T> Flag(std::string name, std::string help, bool T::*member) {
  return {std::move(name), "", std::move(help), "", "", [member](T& out, const std::string&) {
            out.*member = true;
            return std::optional<std::string>{};
          }};
}

// Any text that is not empty (a folder, a file name).
template <class T>
Option<T> Text(std::string name, std::string value, std::string help, std::string T::*member,
               std::string takes = "a value") {
  return {std::move(name),
          std::move(value),
          std::move(help),
          "",
          std::move(takes),
          [member](T& out, const std::string& text) {
            out.*member = text;
            return std::optional<std::string>{};
          }};
}

// A whole number from `low` to `high`, into an integer or an optional one.
// `takes` says what the number is in an error, if not just a whole number.
template <class T, class N>
Option<T> Number(std::string name, std::string value, std::string help, N T::*member, long long low,
                 long long high, std::string takes = "") {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  if (takes.empty()) takes = "a whole number from " + range;
  return {std::move(name),
          std::move(value),
          std::move(help),
          range,
          std::move(takes),
          [member, low, high](T& out, const std::string& text) -> std::optional<std::string> {
            long long parsed = 0;
            if (!ParseWhole(text, low, high, parsed)) return text;
            if constexpr (std::is_arithmetic_v<N>) {
              out.*member = static_cast<N>(parsed);
            } else {
              out.*member = static_cast<typename N::value_type>(parsed);
            }
            return std::nullopt;
          }};
}

// WIDTHxHEIGHT in pixels, each from `low` to `high`.
template <class T>
Option<T> Size(std::string name, std::string help, engine::IVec2 T::*member, int low, int high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high) + " each";
  return {std::move(name),
          "WxH",
          std::move(help),
          range,
          "WIDTHxHEIGHT in pixels (" + range + ")",
          [member, low, high](T& out, const std::string& text) -> std::optional<std::string> {
            if (!ParseSize(text, low, high, out.*member)) return text;
            return std::nullopt;
          }};
}

// The rows of a part of the options (a struct member of type U), for tables
// that several commands share.
template <class T, class U>
std::vector<Option<T>> Within(U T::*member, const std::vector<Option<U>>& rows) {
  std::vector<Option<T>> lifted;
  for (const Option<U>& row : rows) {
    lifted.push_back(
        {row.name, row.value, row.help, row.range, row.takes,
         [member, set = row.set](T& out, const std::string& text) { return set(out.*member, text); }});
  }
  return lifted;
}

template <class T>
std::vector<Option<T>> Rows(std::initializer_list<std::vector<Option<T>>> parts) {
  std::vector<Option<T>> rows;
  for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

// --- reading ---

// An option's help with its range: "(N from 1 to 16)", or inside the help's
// own closing brackets.
template <class T>
std::string HelpText(const Option<T>& option) {
  if (option.range.empty()) return option.help;
  const std::string range = option.value + " from " + option.range;
  if (!option.help.empty() && option.help.back() == ')') {
    return option.help.substr(0, option.help.size() - 1) + "; " + range + ")";
  }
  return option.help + " (" + range + ")";
}

template <class T>
std::string Usage(const CommandLine<T>& line) {
  std::vector<std::array<std::string, 3>> rows{{"--help", "", "show this help and exit"}};
  if (line.version) rows.push_back({"--version", "", "show the version and exit"});
  for (const Option<T>& option : line.options) rows.push_back({option.name, option.value, HelpText(option)});
  return line.usage + "\nOptions:\n" + OptionList(rows);
}

// Reads `args` into `out`. On Error, `error` says what was wrong in one line.
template <class T>
CliAction ParseArgs(const CommandLine<T>& line, const std::vector<std::string>& args, T& out,
                    std::string& error) {
  std::set<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name.rfind("--", 0) == 0) {
      if (const std::size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
    }
    const bool help = name == "--help" || name == "-h";
    const bool version = line.version && name == "--version";
    const Option<T>* option = nullptr;
    for (const Option<T>& row : line.options) {
      if (row.name == name) option = &row;
    }
    if (help || version || (option && option->value.empty())) {
      if (value) {
        error = name + " takes no value";
        return CliAction::Error;
      }
      if ((help || version) && i + 1 < args.size()) {
        error = name + " takes nothing after it, not '" + args[i + 1] + "'";
        return CliAction::Error;
      }
      if (help) return CliAction::Help;
      if (version) return CliAction::Version;
    }
    if (option && !given.insert(option->name).second) {
      error = name + " is given twice";
      return CliAction::Error;
    }
    if (option && option->value.empty()) {
      option->set(out, "");
      continue;
    }
    if (option) {
      if (!value && i + 1 < args.size()) value = args[++i];
      if (!value || value->empty()) {
        error = name + " needs " + option->takes;
        return CliAction::Error;
      }
      if (const std::optional<std::string> bad = option->set(out, *value)) {
        error = name + " takes " + option->takes + ", not '" + *bad + "'";
        return CliAction::Error;
      }
      continue;
    }
    if (name.rfind("-", 0) == 0) {
      error = "unknown option '" + name + "'";
      return CliAction::Error;
    }
    error = line.argument ? line.argument(out, name) : "unexpected argument '" + name + "'";
    if (!error.empty()) return CliAction::Error;
  }
  return CliAction::Run;
}

// Reads a subcommand's arguments: prints its --help, or its error (with a
// pointer to --help). Returns the exit status when the command is done, or
// nothing when it is to run.
template <class T>
std::optional<int> ReadCommandLine(const CommandLine<T>& line, const std::vector<std::string>& args, T& out) {
  std::string error;
  switch (ParseArgs(line, args, out, error)) {
    case CliAction::Help:
    case CliAction::Version:  // a subcommand has no --version of its own
      std::fputs(Usage(line).c_str(), stdout);
      return 0;
    case CliAction::Error:
      return Fail(line.command, error + " (see --help)");
    case CliAction::Run:
      break;
  }
  return std::nullopt;
}

}  // namespace app
