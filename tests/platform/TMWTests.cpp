/*
 * Checks what callers can observe of the platform wrappers: exception texts and types, mutex
 * ownership, a condition's wake-up and string conversion. The mutex tests probe from a second
 * thread, joined at once, because a recursive mutex would let its owner in again and prove
 * nothing.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/TMWUtils.h"

namespace {

TEST(TMWException, Texts) {
  struct Case {
    const char* name;
    TMWException e;
    const char* what;
  };
  const Case cases[] = {
      {"default", TMWException(), "TMWException"},
      {"two nulls", TMWException(nullptr, nullptr), ""},
      {"os -50", TMWMacOSException(-50, nullptr), "MacOS Error ID=-50"},
      {"os 0", TMWMacOSException(0, nullptr), "MacOS Error ID=0"},
      {"null", TMWNullException("pdk", nullptr), "pdk is NULL"},
      {"if not", TMWIfNotException("a > b", nullptr), "(a > b) is not"},
      {"message", TMWException("w", "m"), "w"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.e.what(), c.what) << c.name;
  }
  // Starts non-empty, so the "" expected below proves that a null message overwrites the string.
  std::string message = "x";
  TMWException(nullptr, nullptr).getErrorMessage(message);
  EXPECT_EQ(message, "");
  TMWException("w", "m").getErrorMessage(message);
  EXPECT_EQ(message, "m");
}

TEST(TMWException, MacrosThrowTheirKind) {
  const char* p = nullptr;
  EXPECT_THROW(TMW_THROW_IF_NULL(p), TMWNullException);
  EXPECT_THROW(TMW_THROW_IF_NOT(1 > 2), TMWIfNotException);
  EXPECT_THROW(TMW_THROW_IF_OSERR(-50), TMWMacOSException);
  // Zero is the no-error status: the macro stays silent, though an exception built directly with 0
  // still has a text.
  EXPECT_NO_THROW(TMW_THROW_IF_OSERR(0));
}

TEST(TMWMutex, RecursiveNeedsTwoUnlocks) {
  TMWMutex m(2);
  EXPECT_TRUE(m.Lock());
  EXPECT_TRUE(m.Lock());
  EXPECT_EQ(m.Unlock(), 0);
  bool other = true;
  std::thread([&] { other = TMWStMutexTrylock(m).IsLocked(); }).join();
  EXPECT_FALSE(other) << "one unlock must not free a lock taken twice";
  EXPECT_EQ(m.Unlock(), 0);
  // The temporary holds the mutex until the statement ends, so its destructor unlocks on the
  // thread that locked.
  std::thread([&] { other = TMWStMutexTrylock(m).IsLocked(); }).join();
  EXPECT_TRUE(other);
}

TEST(TMWMutex, TrylockOnAHeldMutexLeavesItAlone) {
  TMWMutex m(2);
  TMWStMutexLock hold(m);
  ASSERT_TRUE(hold.IsLocked());
  std::thread([&] {
    TMWStMutexTrylock attempt(m);
    EXPECT_FALSE(attempt.IsLocked());
  }).join();
  // Still ours: the failed try's destructor must not have unlocked it.
  std::thread([&] { EXPECT_FALSE(TMWStMutexTrylock(m).IsLocked()); }).join();
}

TEST(TMWMutex, ErrorCheckingReportsDeadlockAndScopedUnlockReleases) {
  TMWMutex m(1);
  EXPECT_TRUE(m.Lock());
  // The refused relock adds no hold, so the single unlock by the scope below is enough to free the
  // mutex.
  EXPECT_FALSE(m.Lock()) << "relocking an error-checking mutex would dead-lock";
  {
    TMWStMutexUnlock release(m);
    std::thread([&] { EXPECT_TRUE(TMWStMutexTrylock(m).IsLocked()); }).join();
  }
  EXPECT_FALSE(m.Lock()) << "held again after the scope";
  EXPECT_EQ(m.Unlock(), 0);
}

TEST(TMWCondition, SignalWakesAWaiter) {
  TMWMutex m(2);
  TMWCondition c;
  bool ready = false;
  std::thread t([&] {
    TMWStMutexLock l(m);
    // Set under the mutex, so the waiter cannot test the flag, miss the signal and then sleep. If
    // this thread runs first, the loop below never waits.
    ready = true;
    c.Signal();
  });
  {
    TMWStMutexLock l(m);
    while (!ready) c.Wait(m);
  }
  t.join();
  EXPECT_TRUE(ready);
}

TEST(CFStringRefUtils, Conversion) {
  struct Case {
    const char* text;
    CFStringEncoding encoding;
    bool ok;
    const char* out;
  };
  const Case cases[] = {
      {"", kCFStringEncodingUTF8, true, ""},
      {"USB-MIDI", kCFStringEncodingMacRoman, true, "USB-MIDI"},
      {"Caf\xc3\xa9", kCFStringEncodingUTF8, true, "Caf\xc3\xa9"},
      {"Caf\xc3\xa9", kCFStringEncodingASCII, false, "unchanged"},
  };
  for (const Case& c : cases) {
    // The source is read as UTF-8 in every case; c.encoding is only the target. ASCII has no é, so
    // that conversion fails and must leave out untouched.
    CFStringRef s = CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8);
    std::string out = "unchanged";
    EXPECT_EQ(CFStringRefUtils::convertCFStringRefToBasicString(s, c.encoding, out), c.ok) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
    CFRelease(s);
  }
}

}  // namespace
