/*
 * Feeds ScanCommandLine a table of command lines and compares the two flags it sets, both 0
 * beforehand, with the expected pair.
 */
#include <gtest/gtest.h>

#include "app/entry.h"

namespace tc {
namespace {

struct CommandLineCase {
  const char* line;
  int safeVideo;
  int restarted;
};

// GoogleTest finds this by argument type, so it must stay in the struct's namespace; the quotes
// make the empty line visible.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, SetsTheSwitchFlags) {
  int safe = 0, restarted = 0;
  ScanCommandLine(GetParam().line, &safe, &restarted);
  EXPECT_EQ(safe, GetParam().safeVideo) << GetParam().line;
  EXPECT_EQ(restarted, GetParam().restarted) << GetParam().line;
}

// Switches need a slash and an exact capital: "/0r" sets just the first flag, while "/0R" sets
// both from one slash.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    ::testing::Values(CommandLineCase{"", 0, 0}, CommandLineCase{"/0", 1, 0},
                      CommandLineCase{"/R", 0, 1}, CommandLineCase{"/0R", 1, 1},
                      CommandLineCase{"/0 /R", 1, 1}, CommandLineCase{"/r", 0, 0},
                      CommandLineCase{"/0r", 1, 0}, CommandLineCase{"x/0y", 1, 0},
                      CommandLineCase{"/R0", 0, 1},  // after R nothing more is tested
                      CommandLineCase{"0 R /", 0, 0}, CommandLineCase{"//0", 1, 0},
                      CommandLineCase{"--windowed /R", 0, 1}));

}  // namespace
}  // namespace tc
