/*
 * Serves a file's bytes to a std::istream through positioned reads, keeping the file offset
 * itself. Small reads fill a fixed buffer and large ones bypass it, while the bytes buffered
 * earlier stay usable for a later seek. Each descriptor read goes through readAt, which updates
 * bufferStart and the get area together, because position() is derived from both.
 */
#include "persist/FileInStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Q52230 {

CFileReadBuf::~CFileReadBuf() {
  if (fd >= 0) ::close(fd);
}

bool CFileReadBuf::open(const char* path) {
  // One file per object: a second open is refused, so the descriptor already held is not lost.
  if (fd >= 0 || path == nullptr) return false;
  fd = ::open(path, O_RDONLY | O_CLOEXEC);
  bufferStart = heldStart = 0;
  held = 0;
  setg(buffer, buffer, buffer);
  return fd >= 0;
}

std::streamsize CFileReadBuf::readAt(off_type at, char* s, std::streamsize n) {
  char* into = s ? s : buffer;
  const size_t want = s ? size_t(n) : sizeof buffer;
  ssize_t r;
  do {
    r = ::pread(fd, into, want, at);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (s) {
    // The buffer keeps the bytes it held, for a seek back into them.
    bufferStart = at + r;
    setg(buffer, buffer, buffer);
  } else {
    heldStart = bufferStart = at;
    held = r;
    setg(buffer, buffer, buffer + r);
  }
  return r;
}

CFileReadBuf::int_type CFileReadBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd < 0 || readAt(position(), nullptr, 0) <= 0) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

std::streamsize CFileReadBuf::xsgetn(char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n && fd >= 0) {
    const std::streamsize held = egptr() - gptr();
    if (held > 0) {
      const std::streamsize k = std::min(held, n - done);
      std::memcpy(s + done, gptr(), size_t(k));
      gbump(int(k));
      done += k;
      continue;
    }
    const std::streamsize want = n - done;
    // Asking for 5000 bytes with 1000 buffered leaves 4000, which go through the buffer; asking
    // for 6000 leaves 5000, which are read directly.
    if (want < kBufferBytes) {
      if (readAt(position(), nullptr, 0) <= 0) break;
      continue;
    }
    const std::streamsize r = readAt(position(), s + done, want);
    if (r <= 0) break;
    done += std::min(r, want);
  }
  return done;
}

CFileReadBuf::pos_type CFileReadBuf::seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) {
  const pos_type failed(off_type(-1));
  if (fd < 0 || !(which & std::ios::in)) return failed;
  off_type base = 0;
  if (dir == std::ios::cur) {
    base = position();
  } else if (dir == std::ios::end) {
    // Asked each time: a file that another program cuts short shows its new size.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failed;
    base = off_type(st.st_size);
  }
  off_type target = 0;
  if (__builtin_add_overflow(base, off, &target) || target < 0) return failed;
  // The end bound counts as held: it gives an empty get area at the right position. With heldStart
  // 4096 and held 4096, target 5000 lands at buffer + 904.
  if (target >= heldStart && target <= heldStart + held) {
    bufferStart = heldStart;
    setg(buffer, buffer + (target - heldStart), buffer + held);
  } else {
    bufferStart = target;
    setg(buffer, buffer, buffer);
  }
  return pos_type(target);
}

CFileReadBuf::pos_type CFileReadBuf::seekpos(pos_type pos, std::ios::openmode which) {
  return seekoff(off_type(pos), std::ios::beg, which);
}

// The base is built before buf exists, so it starts with a null buffer; rdbuf then attaches buf
// and clears the bad state.
CFileInStream::CFileInStream(const char* path) : std::istream(nullptr) {
  rdbuf(&buf);
  if (!buf.open(path)) setstate(std::ios::failbit);
}

}  // namespace Q52230
