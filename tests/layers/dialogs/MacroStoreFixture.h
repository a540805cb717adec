#pragma once
// A program page test over the macro preset store: the store is the process's own, so each test puts back what
// it found.
#include "highlevel/HiLevelStorage.h"
#include "tests/layers/program/ProgPageFixture.h"

namespace pagetest {

class MacroStoreTest : public ProgPageTest {
 protected:
  void SetUp() override {
    ProgPageTest::SetUp();
    if (HasFatalFailure()) return;
    kept = Q52230::theHiLevelParamStorage;
    macro = model->GetHighLevelParams();
  }
  void TearDown() override {
    Q52230::theHiLevelParamStorage = kept;
    ProgPageTest::TearDown();
  }

  Q52230::HiLevelStore kept;
  Q52230::ISection* macro = nullptr;
};

}  // namespace pagetest
