#pragma once
// Which host loaded the plug-in, from its product string and version: the standalone editor, an Audio
// Unit or RTAS wrapper of the plug-in, or a plain VST host, and for plain hosts how many setProgram
// calls after a chunk call are echoes of it to be ignored.
#include <cstdint>

struct SpecialHost {
  const char* substring;  // found anywhere in the host's product string
  int32_t threshold;      // vendor version
  int setBelow, setAtOrAbove;
  int getBelow, getAtOrAbove;
};
// In the order they are tried.
extern const SpecialHost kSpecialHosts[2];

struct HostKind {
  bool standalone = false;
  bool auWrapper = false;
  bool rtasWrapper = false;
  int setChunkBaseCount = 0;
  int getChunkBaseCount = 0;
};

HostKind ClassifyHost(const char* product, int32_t version, const char* effectName);
