// A terminal type that cannot be used is named with the way out, whether TERM
// is unset or names a type the terminfo database lacks.
#include "platform/terminfo.h"

#include <gtest/gtest.h>

#include <string>

namespace quirno {
namespace {

TEST(TermCaps, AnUnusableTypeIsNamedWithTheWayOut) {
  const struct {
    std::string term, error;
  } cases[] = {
      {"", "TERM is not set, so the terminal type is unknown\ntry TERM=xterm-256color"},
      {"no-such-terminal", "terminal type 'no-such-terminal' is not in the terminfo database\ntry TERM=xterm-256color"},
  };
  for (const auto& c : cases) {
    TermCaps caps;
    std::string error;
    EXPECT_FALSE(LoadTermCaps(c.term, "", caps, error)) << c.term;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace quirno
