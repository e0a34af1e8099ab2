#include <gtest/gtest.h>

#include "core/program_config.h"

namespace quirno {
TEST(Records, SizesAreFixed) {
  EXPECT_EQ(sizeof(BulletinForm().Bytes()), 4188u);
  EXPECT_EQ(sizeof(ProgramConfig().Bytes()), 690u);
}
}  // namespace quirno
