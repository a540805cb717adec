#pragma once
// Doubles around the program sections: the macro-knob section as the program edit section tells
// it, logging into the shared log.
#include <string>

#include "SectionDoubles.h"
#include "model/InitChunks.h"
#include "model/ProgEditSection.h"
#include "model/Tables.h"

namespace sectiontest {

class Macro : public Q52230::CSectionImplBaseT<Macro, Q52230::ISection>, public Q52230::IHighLevelSectionLink {
 public:
  explicit Macro(Log& log) : log(log) {}
  void OnParamChanged(int pid, Q52230::eChgSource source) override {
    log.push_back("macro changed " + Hex(pid) + " source " + std::to_string(source));
  }
  void OnReinitialized(Q52230::SModeChangeInfo*) override { log.push_back("macro reinit"); }
  void RefreshParamProps(int pid) override { log.push_back("macro props " + Hex(pid)); }

 private:
  Log& log;
};

}  // namespace sectiontest
