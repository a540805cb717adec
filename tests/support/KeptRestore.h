#pragma once
// The host's session for a model tested alone: it keeps whether a state the host gave waits for the
// instrument, as the model tells it, and holds no dump off. The plug-in's session decides the rest.
#include <atomic>

#include "remote/IRestoreSession.h"

namespace testsupport {

class KeptRestore : public Q52230::NoRestoreSession {
 public:
  std::atomic<bool> pending{false};

  bool RestorePending() const override { return pending.load(); }
  void RestoreUnsent() override { pending = true; }
  void RestoreSendEnds(bool reached) override {
    if (reached) pending = false;
  }
};

}  // namespace testsupport
