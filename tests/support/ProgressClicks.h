#pragma once
// The headless toolbox as the link's window tests need it, kept apart from the MIDI headers.
#include <cstdint>
#include <functional>

namespace linktest {

// Clicks the shown progress window's cancel button once `seconds` have passed in the event loop.
class CancelClick {
 public:
  explicit CancelClick(double seconds);
  ~CancelClick();
  CancelClick(const CancelClick&) = delete;
  CancelClick& operator=(const CancelClick&) = delete;

 private:
  void* timer = nullptr;
};

// Clicks the cancel button of the progress window shown last; fails the test when none is shown.
void ClickProgressCancel();

// Runs the main event loop until `done` holds or `maxMs` have passed.
bool PumpUntil(const std::function<bool()>& done, uint32_t maxMs);

}  // namespace linktest
