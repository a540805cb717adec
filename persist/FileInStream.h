#pragma once
// A file opened for reading as a std::istream that costs few system calls: a seek moves a position kept
// here and keeps the buffer when the target lies in it, a read at least as large as the buffer goes
// straight into the caller's memory with one plain read (the loaders read large pieces and find the
// headers that follow in them; a second buffer in the same call made each piece's copy slower), and no
// call depends on the descriptor's own offset. The file is read, never mapped: one cut short by another
// program while it loads only makes a read come back short.
#include <istream>
#include <streambuf>

namespace Q52230 {

class CFileReadBuf : public std::streambuf {
 public:
  static constexpr std::streamsize kBufferBytes = 4096;

  CFileReadBuf() = default;
  ~CFileReadBuf() override;
  CFileReadBuf(const CFileReadBuf&) = delete;
  CFileReadBuf& operator=(const CFileReadBuf&) = delete;

  bool open(const char* path);
  bool isOpen() const { return fd >= 0; }

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;
  pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios::openmode which) override;

 private:
  // File offset of the next byte to hand out.
  off_type position() const { return bufferStart + (gptr() - eback()); }
  // Reads at `at` into `s` (n bytes), or into the buffer when `s` is null; the bytes read, 0 at the end, -1
  // on error.
  std::streamsize readAt(off_type at, char* s, std::streamsize n);

  int fd = -1;
  off_type bufferStart = 0;  // file offset of eback(), the next byte when the get area is empty
  off_type heldStart = 0;    // the file bytes the buffer holds, kept across a seek away and back
  std::streamsize held = 0;
  char buffer[kBufferBytes];
};

class CFileInStream : public std::istream {
 public:
  explicit CFileInStream(const char* path);

 private:
  CFileReadBuf buf;
};

}  // namespace Q52230
