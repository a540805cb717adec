// The notification ring between the receive thread and the notification thread.
#include <gtest/gtest.h>

#include "remote/NotifyReceiver.h"

using Q52230::CNotificationBuffer;

namespace {

// A full ring refuses the next entry instead of overwriting one not yet taken, and keeps its order
// across the wrap.
TEST(NotifyRing, KeepsOrderAndRefusesWhenFull) {
  CNotificationBuffer ring;
  int32_t type = 7;
  uint8_t param = 7;
  EXPECT_FALSE(ring.Get(&type, &param));
  EXPECT_EQ(type, 7);
  for (int i = 0; i < CNotificationBuffer::kEntries - 1; ++i) ASSERT_TRUE(ring.Put(i, uint8_t(i))) << i;
  EXPECT_FALSE(ring.Put(999, 0));
  ASSERT_TRUE(ring.Get(&type, &param));
  EXPECT_EQ(type, 0);
  EXPECT_TRUE(ring.Put(1000, 9));
  for (int i = 1; i < CNotificationBuffer::kEntries - 1; ++i) {
    ASSERT_TRUE(ring.Get(&type, &param));
    EXPECT_EQ(type, i);
    EXPECT_EQ(param, uint8_t(i));
  }
  ASSERT_TRUE(ring.Get(&type, &param));
  EXPECT_EQ(type, 1000);
  EXPECT_EQ(param, 9);
  EXPECT_FALSE(ring.Get(&type, &param));
}

}  // namespace
