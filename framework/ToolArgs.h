#pragma once
// Strict command-line options for the small programs: --help prints the usage and ends with 0; an unknown
// option, a missing or empty value or a bad value is refused by name and ends with 2. An argument a message
// repeats is escaped and quoted as a path is.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compat/OutputFile.h"

namespace zemra::tools {

[[noreturn]] inline void RefuseArgument(const char* program, const std::string& why, const char* usage) {
  std::fprintf(stderr, "%s: %s\n%s", program, why.c_str(), usage);
  std::exit(2);
}

// An argument the program does not know, named as every path and argument in a message is.
[[noreturn]] inline void RefuseUnknownOption(const char* program, const std::string& argument, const char* usage) {
  RefuseArgument(program, "unknown option " + compat::QuotedPath(argument), usage);
}

// The value of the option argv[i], which then counts as read; refused, naming the option and what it needs
// (e.g. "a file name"), when it is missing or empty.
inline const char* OptionValue(const char* program, int argc, char** argv, int& i, const char* needs,
                               const char* usage) {
  if (i + 1 >= argc || !*argv[i + 1]) RefuseArgument(program, std::string(argv[i]) + " needs " + needs, usage);
  return argv[++i];
}

[[noreturn]] inline void PrintUsage(const char* usage) {
  std::fputs(usage, stdout);
  std::exit(0);
}

// The whole text as a number within [min, max]; refused (naming the option) otherwise.
inline long ParseNumber(const char* program, const char* option, const char* text, long min, long max,
                        const char* usage) {
  errno = 0;
  char* end = nullptr;
  const long value = text ? std::strtol(text, &end, 0) : 0;
  if (!text || !*text || *end || errno == ERANGE || value < min || value > max)
    RefuseArgument(program,
                   "bad value " + compat::QuotedPath(text ? text : "") + " for " + option + " (" + std::to_string(min) +
                       " to " + std::to_string(max) + ")",
                   usage);
  return value;
}

}  // namespace zemra::tools
