/*
 * Drives a debugger object directly and checks its two outputs: the list of lines kept in memory
 * and the optional log file. Trace and error calls both land in the list, while error calls alone
 * reach the file and the terminal echo. The tests set the file path before logging, then compare
 * the file's whole content with the expected text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "rh_Host.h"
#include "support/t_TempDir.h"

namespace tarnwick::refhost {
namespace {

using Kind = TLogLine::Kind;

// Returns the bytes unchanged; a file that can't be opened gives an empty string, just like an
// empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tag keeps tests apart, the process id keeps test processes running at once apart.
std::string TempPath(const char* tag) {
  return ::testing::TempDir() + "rh_debugger_" + tag + "_" + std::to_string(::getpid()) + ".log";
}

TEST(Debugger, RecordsEveryCallInOrderKeepingTheKind) {
  auto d = MakeObject<TDebugger>();
  EXPECT_FALSE(d->GetEnabled()) << "tracing is off at first";
  d->SetEnabled(true);
  EXPECT_TRUE(d->GetEnabled());
  d->TraceEnter(u"TNDSBManager.SaveNDSBData", u"");
  d->LogErrorW(u"[TNDSBManager.SaveNDSBData]失败", u"x", 0);
  d->LogErrorA("纳税人不存在", "", 3);
  d->TraceLeave(u"TNDSBManager.SaveNDSBData", u"");
  const auto& lines = d->Lines();
  // Must stop the test on failure, since the indexing below would run past a shorter list.
  ASSERT_EQ(lines.size(), 4u);
  const Kind kinds[] = {Kind::TraceEnter, Kind::ErrorW, Kind::ErrorA, Kind::TraceLeave};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].kind, kinds[i]) << i;
  EXPECT_EQ(lines[1].text, u"[TNDSBManager.SaveNDSBData]失败");
  EXPECT_EQ(lines[1].extra, u"x");
  EXPECT_EQ(lines[2].text, u"纳税人不存在") << "8-bit text kept as wide text";
  EXPECT_EQ(lines[2].level, 3);
  d->Clear();
  EXPECT_TRUE(d->Lines().empty());
}

// Whether to trace is the caller's decision: a trace written while tracing is off is recorded,
// so a test can catch a caller that did not ask.
TEST(Debugger, RecordsTraceCallsEvenWhenSwitchedOff) {
  auto d = MakeObject<TDebugger>();
  d->TraceEnter(u"T.M", u"");
  EXPECT_EQ(d->Lines().size(), 1u);
}

TEST(Debugger, AppendsOnlyErrorLinesToTheLogFileInOrder) {
  const std::string path = TempPath("order");
  { std::ofstream(path) << "earlier\n"; }
  auto d = MakeObject<TDebugger>();
  d->SetLogFile(path);
  d->LogErrorA("first", "", 0);
  d->TraceEnter(u"T.M", u"");
  d->LogErrorW(u"[T.M]第二", u"more", 1);
  // Empties the list in memory only: "first" must still be in the file afterwards.
  d->Clear();
  d->LogErrorA("third", "", 0);
  // The level follows "error"; a tab and the extra text follow only when there is some, as with
  // "more".
  EXPECT_EQ(ReadFile(path), "earlier\nerror 0 first\nerror 1 [T.M]第二\tmore\nerror 0 third\n");
  std::remove(path.c_str());
}

// The echo on the terminal shows a name's control characters escaped; the log file keeps them.
TEST(Debugger, TheEchoOnTheTerminalEscapesControlsTheFileKeepsThem) {
  const testing_support::TTempDir dir;
  const std::string path = dir.File("host.log");
  auto d = MakeObject<TDebugger>();
  d->SetLogFile(path);
  d->SetEchoToStderr(true);
  ::testing::internal::CaptureStderr();
  d->LogErrorW(u"[T.M]张\x1b]0;x\a三\u202e", u"a\nb", 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error 2 [T.M]张\\u{1B}]0;x\\u{07}三\\u{202E}\ta\\u{0A}b\n");
  EXPECT_EQ(ReadFile(path), "error 2 [T.M]张\x1b]0;x\a三\xe2\x80\xae\ta\nb\n");
}

TEST(Debugger, WithoutALogFileNothingIsWritten) {
  const std::string path = TempPath("none");
  // A leftover file of this name would fail the last check.
  std::remove(path.c_str());
  auto d = MakeObject<TDebugger>();
  EXPECT_EQ(d->LogFile(), "");
  d->LogErrorA("kept in memory only", "", 0);
  EXPECT_EQ(d->Lines().size(), 1u);
  EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
}  // namespace tarnwick::refhost
