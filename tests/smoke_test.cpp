#include <gtest/gtest.h>

#include "domain/program_config.h"

namespace quirno {
TEST(Records, SizesAreFixed) {
  EXPECT_EQ(sizeof(BulletinForm().Bytes()), 4188u);
  EXPECT_EQ(sizeof(ProgramConfig().Bytes()), 690u);
}
}  // namespace quirno
