// The runtime error report: its exact bytes from its pieces, the module name
// and line the compiler gives the call site, and run_platform() writing it to
// stderr and returning the error number.
#include "page_fixture.h"

namespace {

struct ReportCase {
  int number, line;
  const char* module;
  const char* routine;
  const char* report;
};

class Report : public ::testing::TestWithParam<ReportCase> {
 protected:
  void SetUp() override { headless::reset(); }
};

TEST_P(Report, IsBuiltFromItsPieces) {
  const ReportCase& c = GetParam();
  EXPECT_EQ(screen::runtime_error(c.number, c.line, c.module, c.routine), c.number);
  EXPECT_EQ(screen::core::error_report(), c.report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Report,
    ::testing::Values(
        ReportCase{1, 42, "game_flow.cpp", "",
                   "\r\nAborting due to runtime error 1 (illegal function call) at line 42 of "
                   "game_flow::()\r\n\r\n"},
        // A number without a text of its own has no parenthesis.
        ReportCase{
            20, 7, "stage.cpp", "build_stage",
            "\r\nAborting due to runtime error 20 at line 7 of stage::build_stage()\r\n\r\n"},
        // Only the last extension goes; a folder never shows.
        ReportCase{1, 3, "game/ball.run.cpp", "run_stage",
                   "\r\nAborting due to runtime error 1 (illegal function call) at line 3 of "
                   "ball.run::run_stage()\r\n\r\n"}));

TEST(RuntimeError, TheMacroNamesThisFileAndLine) {
  headless::reset();
  const int line = __LINE__ + 1;
  EXPECT_EQ(SCREEN_RUNTIME_ERROR(screen::ERROR_ILLEGAL_FUNCTION_CALL, "print_centred"), 1);
  EXPECT_EQ(screen::core::error_report(),
            "\r\nAborting due to runtime error 1 (illegal function call) at line " +
                std::to_string(line) + " of runtime_error_test::print_centred()\r\n\r\n");
}

int failing_game() {
  if (!screen::open_screen()) return SCREEN_RUNTIME_ERROR(screen::ERROR_ILLEGAL_FUNCTION_CALL, "");
  return 0;
}

TEST(RuntimeError, RunPlatformWritesTheReportAfterClosingAndReturnsTheNumber) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "under node, what wasm writes to stderr never reaches CaptureStderr's file";
#endif
  headless::reset();
  headless::fail_open(true);
  ::testing::internal::CaptureStderr();
  const int status = screen::run_platform(failing_game);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(headless::screen_is_open());
  EXPECT_EQ(written, screen::core::error_report());
  EXPECT_EQ(
      written.rfind("\r\nAborting due to runtime error 1 (illegal function call) at line ", 0), 0u);
  EXPECT_NE(written.find(" of runtime_error_test::()\r\n\r\n"), std::string::npos);
}

TEST(RuntimeError, NothingIsWrittenWithoutAnError) {
  headless::reset();
  ::testing::internal::CaptureStderr();
  const int status = screen::run_platform(failing_game);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(status, 0);
}

}  // namespace
