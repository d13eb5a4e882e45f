/*
 * Runs two progress views through scripted calls and compares what they leave behind with literal
 * texts. The recording view answers with a list of its calls, in which each message pump of the
 * application stands between the calls around it. The console view draws into a temporary file,
 * and Drawn hands back the bytes only after the view is destroyed. Its expected texts therefore
 * also show what hiding, or going away unhidden, adds to the output.
 */
#include "rh_Progress.h"

#include <gtest/gtest.h>

#include "../../src/platform/p_Application.h"
#include "rh_Terminal.h"

namespace tarnwick::refhost {
namespace {

using Calls = std::vector<std::string>;

TEST(RecordingProgressView, RecordsCallsInterleavedWithMessagePumps) {
  auto view = MakeObject<TRecordingProgressView>();
  view->ShowProgress(u"正在获取预缴信息", 100, u"进度");
  view->SetPosition(20);
  Application().ProcessMessages();
  // The inner read is recorded before the write it feeds: "GetPosition()->20", then
  // "SetPosition(40)".
  view->SetPosition(view->GetPosition() + 20);
  Application().ProcessMessages();
  view->SetProgress(5);
  EXPECT_EQ(view->GetProgress(), 5);
  view->BeginRange(0, 50);
  view->EndRange();
  view->HideProgress();
  EXPECT_EQ(view->Calls(), (Calls{"ShowProgress(正在获取预缴信息,100,进度)", "SetPosition(20)", "pump",
                                  "GetPosition()->20", "SetPosition(40)", "pump", "SetProgress(5)", "GetProgress()->5",
                                  "BeginRange(0,50)", "EndRange()", "HideProgress()"}));
  // Changes() leaves out the two reads, so nine of the eleven recorded entries remain.
  EXPECT_EQ(view->Changes(),
            (Calls{"ShowProgress(正在获取预缴信息,100,进度)", "SetPosition(20)", "pump", "SetPosition(40)", "pump",
                   "SetProgress(5)", "BeginRange(0,50)", "EndRange()", "HideProgress()"}));
  EXPECT_FALSE(view->Shown());
}

TEST(RecordingProgressView, StopsRecordingPumpsWhenItGoesAway) {
  { auto first = MakeObject<TRecordingProgressView>(); }
  Application().ProcessMessages();  // the hook of a view that is gone must not run
  auto second = MakeObject<TRecordingProgressView>();
  Application().ProcessMessages();
  EXPECT_EQ(second->Calls(), (Calls{"pump"}));
}

// Returns all that a ten-cell bar writes while `drive` runs. The inner block destroys the view
// before the file is rewound, so output made on destruction would be caught too.
std::string Drawn(void (*drive)(TConsoleProgressView&)) {
  std::FILE* f = std::tmpfile();
  {
    auto view = MakeObject<TConsoleProgressView>(f, 10);
    drive(*view);
  }
  std::rewind(f);
  std::string out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  std::fclose(f);
  return out;
}

TEST(ConsoleProgressView, DrawsTheBarInPlaceAndEndsTheLineWhenHidden) {
  const std::string out = Drawn([](TConsoleProgressView& v) {
    v.ShowProgress(u"正在启动更正", 100, u"进度");
    v.SetPosition(40);
    v.SetPosition(250);  // positions are not capped; the bar is
    v.HideProgress();
  });
  EXPECT_EQ(out, "进度: 正在启动更正\n\r[..........]   0%\r[####......]  40%\r[##########] 100%\n");
}

// The library may hide its view before its positions reach the end: the bar is closed full.
TEST(ConsoleProgressView, ABarHiddenBeforeItsEndIsClosedFull) {
  const std::string out = Drawn([](TConsoleProgressView& v) {
    v.ShowProgress(u"m", 100, u"c");
    v.SetPosition(11);
    v.HideProgress();
    v.ShowProgress(u"n", 100, u"c");
    v.HideProgress();
  });
  EXPECT_EQ(out,
            "c: m\n\r[..........]   0%\r[#.........]  11%\r[##########] 100%\n"
            "c: n\n\r[..........]   0%\r[##########] 100%\n");
}

TEST(ConsoleProgressView, ATextWithControlCharactersIsShownEscaped) {
  const std::string out = Drawn([](TConsoleProgressView& v) { v.ShowProgress(u"\x1b[2J\u202e张三", 100, u"c"); });
  EXPECT_EQ(out.substr(0, out.find('\n')), "c: " + EscapeForTerminal("\x1b[2J\u202e张三"));
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(ConsoleProgressView, RangesConfineInnerPositionsToAPartOfTheBar) {
  const std::string out = Drawn([](TConsoleProgressView& v) {
    v.ShowProgress(u"m", 100, u"c");
    v.BeginRange(50, 100);
    v.SetPosition(50);
    v.BeginRange(0, 50);
    v.SetPosition(100);
    v.EndRange();
    v.EndRange();
    v.SetPosition(10);
  });
  // Inner positions are scaled into the current range: 50 within 50..100 is 75%. The nested 0..50
  // is taken within that range, so its 100 is 75% again. At 75%, 7.5 cells round up to 8. Once
  // both ranges have ended, 10 means 10% of the whole bar, and the bar may move back. No line end
  // follows, because the view was never hidden.
  EXPECT_EQ(out, "c: m\n\r[..........]   0%\r[########..]  75%\r[########..]  75%\r[#.........]  10%");
}

}  // namespace
}  // namespace tarnwick::refhost
