/*
 * Backs reads and writes with one map, so a put shows in the next GetParamI, and also logs it.
 * Tests seed values and limits directly, run the engine, then inspect puts. Sinks, lookups by
 * index, text and raw access are stubs that answer false, -1, 0 or empty.
 */
#pragma once
// A section of plain values by id that records every put, in order; enough for the parts of the
// macro engine that only read stored values and write results.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/Section.h"

namespace hl {

class ValueSection : public Q52230::ISection {
 public:
  std::map<int, int> values;
  // Repeated puts to one id each stay here, while values keeps just the latest.
  std::vector<std::pair<int, int>> puts;
  std::map<int, std::pair<int, int>> limits;  // described ids: (min, max)

  bool AdviseSink(Q52230::ISectionSink*) override { return false; }
  bool UnadviseSink(Q52230::ISectionSink*) override { return false; }
  unsigned GetParamCount() const override { return unsigned(values.size()); }
  int GetParamIDByIndex(unsigned) const override { return -1; }
  int GetIndexByParamID(int) const override { return -1; }
  bool GetParamDescByIndex(unsigned, Q52230::PARAMDESC*) const override { return false; }
  // An id without limits is unknown even if it has a value, and out is then left untouched.
  bool GetParamDesc(int pid, Q52230::PARAMDESC* out) const override {
    const auto it = limits.find(pid);
    if (it == limits.end()) return false;
    *out = {.pid = pid, .minValue = it->second.first, .maxValue = it->second.second};
    return true;
  }
  // An id never set reads as 0 and is not added, so reading does not change GetParamCount.
  int GetParamI(int pid) const override {
    const auto it = values.find(pid);
    return it == values.end() ? 0 : it->second;
  }
  int GetParamI_AvoidToCallISectionsPrepareParamDesc(int pid) const override { return GetParamI(pid); }
  // Values are stored as given; limits are not applied.
  int PutParamI(int pid, int value) override {
    puts.emplace_back(pid, value);
    values[pid] = value;
    return value;
  }
  // Flags and source are dropped, so a put with PUTFLAG_OVERRIDE looks like a plain one in the
  // log.
  int PutParamIEx(int pid, int value, unsigned, Q52230::eChgSource) override { return PutParamI(pid, value); }
  std::string GetParamS(int) const override { return {}; }
  std::string PutParamS(int, const char*) override { return {}; }
  std::string PutParamSEx(int, const char*, unsigned, Q52230::eChgSource) override { return {}; }
  unsigned RawSize() const override { return 0; }
  unsigned RawGet(void*, unsigned, unsigned) const override { return 0; }
  unsigned RawPut(const void*, unsigned, unsigned) override { return 0; }
};

}  // namespace hl
