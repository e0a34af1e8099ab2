// Bulletin forms read from golden files in tests/fixtures and from test directories.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// The form a test directory's file holds; a blank form while the file is not a whole record yet.
inline BulletinForm ReadForm(const TempDir& dir, const std::string& name) {
  BulletinForm f;
  const std::string bytes = dir.Read(name);
  if (bytes.size() == BulletinForm::kSize) std::copy(bytes.begin(), bytes.end(), f.Bytes().begin());
  return f;
}

}  // namespace quirno::test
