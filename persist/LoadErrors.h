#pragma once
// Why a file could not be loaded, as one sentence the tools and the file dialogs show as it stands.
#include <cstdint>
#include <exception>
#include <istream>
#include <string>

#include "model/RemoteSynthChunk.h"

namespace Q52230 {

// No file of the editor, compressed or not, comes near twice the whole memory: a longer one is refused unread.
constexpr int64_t kLargestFileBytes = 2 * int64_t(sizeof(CHUNK_REMOTESYNTH)) + (1 << 20);

// Empty when `path` names a file that can be opened and holds enough to be read; else the reason.
std::string OpenFailureText(const char* path);

// Empty when the file at `path` is no longer than the stream its header declares, and that no longer
// than any file of the editor can be; else the reason. Only the header is read.
std::string SizeFailureText(const char* path);

// Why the file at `path`, which no reader recognises, cannot be loaded.
std::string UnrecognisedFileText(const char* path);

// Why reading the file at `path` through `in` failed with `e`; clears the stream's state.
std::string ReadFailureText(const char* path, std::istream& in, const std::exception& e);

}  // namespace Q52230
