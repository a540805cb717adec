#pragma once
// Why a file could not be loaded, as one sentence the tools and the file dialogs show as it stands.
#include <exception>
#include <istream>
#include <string>

namespace Q52230 {

// Empty when `path` names a file that can be opened and holds enough to be read; else the reason.
std::string OpenFailureText(const char* path);

// Why reading the file at `path` through `in` failed with `e`; clears the stream's state.
std::string ReadFailureText(const char* path, std::istream& in, const std::exception& e);

}  // namespace Q52230
