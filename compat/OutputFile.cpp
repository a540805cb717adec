#include "compat/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace compat {

FILE* OpenOutputFile(const char* path) {
  if (!path || !*path) {
    errno = ENOENT;
    return nullptr;
  }
  // Without O_NONBLOCK a pipe that nobody reads holds the open for ever.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    const int error = known ? EINVAL : errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  // Emptied only once it is known to be a file; writes then wait as usual (a pipe's reader may be slow).
  if ((S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
}

std::string OutputFailure(int error) {
  if (error == ENXIO) return "it is a pipe that no program reads";
  if (error == EINVAL) return "it is not a file that can be written";
  return std::strerror(error);
}

std::string EscapedText(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    // The length of a well-formed UTF-8 sequence starting here; 0 when it is none.
    size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length > 1) {
      if (i + length > n) length = 0;
      for (size_t k = 1; k < length; ++k)
        if ((p[i + k] & 0xC0) != 0x80) length = 0;
      // Overlong forms, surrogates and values past U+10FFFF.
      if (length == 3 && ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] >= 0xA0))) length = 0;
      if (length == 4 && ((c == 0xF0 && p[i + 1] < 0x90) || (c == 0xF4 && p[i + 1] >= 0x90))) length = 0;
    }
    if (length > 1) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else if (length == 1 && c >= 0x20 && c != 0x7F) out += char(c);
    else out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    ++i;
  }
  return out;
}

std::string QuotedPath(const std::string& path) { return "\u201C" + EscapedText(path) + "\u201D"; }

}  // namespace compat
