/*
 * Sorts a host by its product string: the standalone name returns at once with zero counts, then
 * the first matching table row sets the counts, then the wrapper names are tried.
 */
#include "plugin/HostKind.h"

#include <cstring>
#include <string>

const SpecialHost kSpecialHosts[2] = {
    {"Cubase VST", 0x2008, 1, 2, 0, 0},
    {"Live", 0, 0, 2, 0, 0},
};

HostKind ClassifyHost(const char* product, int32_t version, const char* effectName) {
  HostKind kind;
  const std::string host = product ? product : "";
  const std::string name = effectName ? effectName : "";
  if (host == name + "Host") {
    kind.standalone = true;
    return kind;
  }
  for (const SpecialHost& row : kSpecialHosts) {
    if (host.find(row.substring) == std::string::npos) continue;
    // The threshold belongs to the upper side: "Cubase VST" at 0x2007 gets a set count of 1, at
    // 0x2008 it gets 2.
    const bool atOrAbove = version >= row.threshold;
    kind.setChunkBaseCount = atOrAbove ? row.setAtOrAbove : row.setBelow;
    kind.getChunkBaseCount = atOrAbove ? row.getAtOrAbove : row.getBelow;
    break;
  }
  if (host == name + "RTAS") kind.rtasWrapper = true;
  else if (host == name + "AU") kind.auWrapper = true;
  return kind;
}
