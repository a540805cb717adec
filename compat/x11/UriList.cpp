/*
 * Splits a uri-list into lines and decodes each file URI to a path, or encodes a path as one such
 * line. A line that PathOf refuses is skipped without stopping the rest, so the caller gets only
 * the paths that passed.
 */
#include "compat/x11/UriList.h"

#include <cctype>
#include <cstring>

namespace compat::x11 {

namespace {

constexpr size_t kLongestPath = 1024;  // a file specification's path, its NUL included

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of one file URI; false when the line names no local file.
bool PathOf(const std::string& line, std::string* path) {
  constexpr const char* kScheme = "file:";
  if (line.compare(0, 5, kScheme) != 0) return false;
  std::string rest = line.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    // For "//localhost/p" the slash is at 11, so the host is the 9 characters from 2 and "/p"
    // remains.
    const size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return false;
    const std::string host = rest.substr(2, slash - 2);
    if (!host.empty() && host != "localhost") return false;
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return false;
  path->clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      if (i + 2 >= rest.size()) return false;
      const int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = char(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so %00 is refused too; a NUL would cut the path short wherever it is
    // used as a C string.
    if (c == '\0') return false;
    *path += c;
  }
  return path->size() < kLongestPath;
}

}  // namespace

std::vector<std::string> FilePathsFromUriList(const char* data, size_t size) {
  std::vector<std::string> paths;
  if (!data) return paths;
  size_t start = 0;
  while (start < size) {
    const void* nl = std::memchr(data + start, '\n', size - start);
    const size_t end = nl ? size_t(static_cast<const char*>(nl) - data) : size;
    std::string line(data + start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string path;
    if (!line.empty() && line[0] != '#' && PathOf(line, &path)) paths.push_back(path);
    // Without a final newline end equals size, so this steps past it and ends the loop.
    start = end + 1;
  }
  return paths;
}

std::string FileUriLine(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string line = "file://";
  for (unsigned char c : path) {
    // strchr also matches the terminator, so without the zero test a NUL byte would go out
    // unescaped.
    if (std::isalnum(c) || (c != 0 && std::strchr("/-._~", c))) {
      line += char(c);
    } else {
      line += '%';
      line += kHex[c >> 4];
      line += kHex[c & 15];
    }
  }
  return line + "\r\n";
}

}  // namespace compat::x11
