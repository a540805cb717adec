#pragma once
// The text/uri-list of drops and copies between applications: file URIs to local paths and back.
#include <cstddef>
#include <string>
#include <vector>

namespace compat::x11 {

// The local files a uri-list names, in order: "file:///p", "file://localhost/p" and "file:/p" lines with
// %XX escapes; comment lines, other schemes, other hosts, malformed escapes, NUL bytes and paths of 1024
// bytes or more are left out.
std::vector<std::string> FilePathsFromUriList(const char* data, size_t size);
// One line of a uri-list naming an absolute path (with its CR LF).
std::string FileUriLine(const std::string& path);

}  // namespace compat::x11
