#pragma once
// Files a program was asked to write, and file names in what it tells its user.
#include <cstdio>
#include <string>

namespace compat {

// Opens `path` for writing from its start, as fopen "wb" does, but never waits: a regular file (made when
// missing), a character device, or a pipe that a program reads. Null otherwise, with errno: ENXIO for a pipe
// no program reads, EINVAL for other kinds of file, ENOENT for an empty name.
FILE* OpenOutputFile(const char* path);

// The reason for errno `error` after OpenOutputFile or a write, in the words a user reads.
std::string OutputFailure(int error);

// `text` fit for a message: control bytes, backslashes and bytes that are not UTF-8 shown escaped (\n, \t,
// \\, \xNN), so that it cannot break a line or the text around it.
std::string EscapedText(const std::string& text);

// `path` escaped as EscapedText does, in quotation marks: every path and argument a message names.
std::string QuotedPath(const std::string& path);

}  // namespace compat
