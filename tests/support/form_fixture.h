// A bulletin form read from a golden file in tests/fixtures.
#pragma once

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "domain/bulletin_form.h"
#include "support/test_support.h"

namespace quirno::test {

inline BulletinForm FormFixture(const std::string& name) {
  BulletinForm f;
  const std::string bytes = Fixture(name);
  EXPECT_EQ(bytes.size(), BulletinForm::kSize) << name;
  std::copy_n(bytes.begin(), std::min(bytes.size(), BulletinForm::kSize), f.Bytes().begin());
  return f;
}

}  // namespace quirno::test
