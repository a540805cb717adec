/*
 * Turns each drum-kit or pattern change into one line of text, so a test can compare parameters,
 * values and order of sends as plain strings. Nothing is transmitted, and both overrides report 0.
 */
#pragma once
// A link that records the drum-kit and arpeggio-pattern parameter changes it is asked to send.
#include <string>
#include <vector>

#include "SectionDoubles.h"

namespace sectiontest {

class ArrayLink : public LoggingLink {
 public:
  using LoggingLink::LoggingLink;
  // Grows in call order until a test clears it; the expected strings must match the wording below
  // exactly.
  std::vector<std::string> sentArray;
  int32_t SendDrumkitParamChange(unsigned kit, unsigned key, int parameter, int value) override {
    sentArray.push_back("kit " + std::to_string(kit) + " key " + std::to_string(key) + " p " +
                        std::to_string(parameter) + " = " + std::to_string(value));
    return 0;
  }
  int32_t SendArpPatternParamChange(unsigned pattern, int parameter, unsigned step, int value, int tag) override {
    sentArray.push_back("pattern " + std::to_string(pattern) + " p " + std::to_string(parameter) + " step " +
                        std::to_string(step) + " = " + std::to_string(value) + " arp " + std::to_string(tag));
    return 0;
  }
};

}  // namespace sectiontest
