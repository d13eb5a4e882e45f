#include "frame/f_NetRequestImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rh_AppServices.h"
#include "rh_ErrorInfo.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "rh_Progress.h"
#include "rh_TaxNsr.h"

namespace tarnwick {
namespace {

using refhost::TLogLine;
using refhost::TRecordingProgressView;
using refhost::TRefHost;
using refhost::TScriptedNetManager;
using refhost::TSendMode;
using Kind = TLogLine::Kind;
using Calls = std::vector<std::string>;
using Entries = std::vector<std::tuple<bool, int32_t, WideString>>;

const char16_t kCode[] = u"NR901";  // a made-up request code of these tests only
const WideString kMessage = u"获取测试信息失败，失败原因为[%s]。";

WideString Nsrid(int i) { return u"P" + ToWide(std::to_string(i)); }
WideString FileNumber(int i) { return u"Z" + ToWide(std::to_string(i)); }

// A host with a taxpayer register, a scripted network manager, application options, a
// recording progress view and an error collection.
class TNetWorld {
 public:
  TNetWorld() {
    host_.Factory().RegisterHostService(ITaxNsrManager::IID, static_cast<ITaxNsrManager*>(register_.get()));
    host_.GlobalAccess().SetNetManager(net_.get());
    host_.GlobalAccess().SetAppOptions(options_.get());
  }

  // Persons P0, P1... with the file numbers Z0, Z1...

  void AddPersons(int count) {
    for (int i = 0; i < count; ++i) register_->Add(Nsrid(i), u"姓名", u"201", u"110", FileNumber(i));
  }

  // The queued configuration of the tests: batches of 180, progress from 20 by 20.
  static TRemoteCall QueuedCall() {
    return {.Code = kCode,
            .Way = TSendWay::Queued,
            .BatchSize = 180,
            .Tag = "TTestManager.Download",
            .SendTag = "TTestManager.DoDownload",
            .Message = kMessage,
            .Data = TDataKind::Array,
            .ProgressText = u"正在获取测试信息"};
  }

  // The synchronous configuration: batches of 50, progress from 20 by 10, the network
  // manager's entries taken over.
  static TRemoteCall SyncCall() {
    return {.Code = kCode,
            .BatchSize = 50,
            .Tag = "TTestManager.Query",
            .SendTag = "TTestManager.DoQuery",
            .ProgressText = u"正在查询测试信息",
            .Step = 10};
  }

  // A text-piece body of the batch's persons with a record: [{"zrrdah":"Z0"},...].
  static TBodyBuilder PiecesOf(std::vector<WideString> nsrids) {
    return [nsrids](const TBatch& b) {
      TTextPieceArray body;
      for (int32_t i = b.First; i < b.First + b.Count; ++i) {
        if (std::optional<WideString> zrrdah = FindZrrdah(nsrids[i]))
          body.Add(TTextPieceObject().Add(u"zrrdah", *zrrdah));
      }
      return body.Body();
    };
  }

  // An object body {"skssqq":"2024-01-01","tzzxxList":[...]} of the batch's persons.
  static TBodyBuilder ObjectOf(std::vector<WideString> nsrids) {
    return [nsrids](const TBatch& b) {
      ComPtr<ISuperObject> body = NewBodyObject();
      body->Put(u"skssqq", NewJsonString(u"2024-01-01").get());
      std::vector<WideString> part(nsrids.begin() + b.First, nsrids.begin() + b.First + b.Count);
      body->Put(u"tzzxxList", ZrrdahList(part).get());
      return std::optional<WideString>(BodyText(body.get()));
    };
  }

  static std::vector<WideString> Nsrids(int count) {
    std::vector<WideString> r;
    for (int i = 0; i < count; ++i) r.push_back(Nsrid(i));
    return r;
  }

  // The error lines the host's logger received.
  std::vector<std::pair<Kind, WideString>> ErrorLines() {
    std::vector<std::pair<Kind, WideString>> r;
    for (const TLogLine& l : host_.Debugger().Lines())
      if (l.kind == Kind::ErrorA || l.kind == Kind::ErrorW) r.emplace_back(l.kind, l.text);
    return r;
  }

  std::vector<WideString> SentBodies() const {
    std::vector<WideString> r;
    for (const refhost::TSentRequest& s : net_->Requests()) r.push_back(s.Body);
    return r;
  }

  TRefHost host_;
  ComPtr<refhost::TTaxNsrManager> register_ = MakeObject<refhost::TTaxNsrManager>();
  ComPtr<TScriptedNetManager> net_ = MakeObject<TScriptedNetManager>();
  ComPtr<refhost::TAppOptions> options_ = MakeObject<refhost::TAppOptions>();
  ComPtr<TRecordingProgressView> view_ = MakeObject<TRecordingProgressView>();
  ComPtr<refhost::TErrorInfo> errors_ = MakeObject<refhost::TErrorInfo>();
};

class NetRequestTest : public ::testing::Test, protected TNetWorld {};

// 181 persons on a group of 180: two requests, of 180 and 1; the answers come back in reverse
// order with an empty poll between, and each is applied with the batch it belongs to.
TEST_F(NetRequestTest, QueuedBatchesAnswersInAnyOrderAllApplied) {
  AddPersons(181);
  net_->Script().AddReplyWhen(
      kCode, [](const WideString& b) { return b.find(u"Z180") != WideString::npos; },
      refhost::TNetReply::Answer(u"{\"data\":[\"second\"]}"));
  net_->Script().AddReply(kCode, u"{\"data\":[\"first\"]}");
  refhost::TGroupScript script;
  script.Order = refhost::TGroupScript::TOrder::Reversed;
  script.EmptyPolls = {2};
  net_->SetGroupScript(script);
  bool shownWhenFreed = false;
  net_->SetCallHook([&](const std::string& call) {
    if (call.rfind("FreeBatch(", 0) == 0) shownWhenFreed = view_->Shown();
  });

  std::vector<std::pair<WideString, int32_t>> applied;
  const bool ok = SendRequests(QueuedCall(), errors_.get(), view_.get(), 181, PiecesOf(Nsrids(181)),
                               [&](ISuperObject* data, const TBatch& b) {
                                 applied.emplace_back(data->At(0)->AsString(), b.Index);
                                 return true;
                               });
  ASSERT_TRUE(ok);

  const std::vector<refhost::TSentRequest>& sent = net_->Requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(ParseJson(sent[0].Body)->Length(), 180);
  EXPECT_EQ(ParseJson(sent[1].Body)->Length(), 1);
  EXPECT_EQ(sent[1].Body, u"[{\"zrrdah\":\"Z180\"}]");
  for (const auto& s : sent) EXPECT_EQ(s.Mode, TSendMode::Queued);
  EXPECT_EQ(applied, (std::vector<std::pair<WideString, int32_t>>{{u"second", 1}, {u"first", 0}}));

  EXPECT_EQ(net_->FreedGroups(), (std::vector<int32_t>{1}));
  EXPECT_TRUE(shownWhenFreed);  // freed before the display closes
  EXPECT_EQ(view_->Changes(),
            (Calls{"ShowProgress(正在获取测试信息,100,进度)", "SetPosition(20)", "pump", "SetPosition(40)", "pump",
                   "SetPosition(60)", "pump", "SetPosition(100)", "pump", "HideProgress()"}));
  EXPECT_TRUE(TRefHost::Entries(errors_.get()).empty());
  EXPECT_TRUE(ErrorLines().empty());
}

// The collecting loop goes on while pending is not 0, whatever the number says: pending 2 with
// the first answer, pending 1 without a request, pending 0 with the last request.
TEST_F(NetRequestTest, CollectingFollowsPendingNotTheCountOfRequests) {
  AddPersons(2);
  net_->Script().AddSequence(
      kCode, {refhost::TNetReply::Answer(u"{\"data\":[1]}"), refhost::TNetReply::Answer(u"{\"data\":[2]}")});
  refhost::TGroupScript script;
  script.EmptyPolls = {2};
  script.PendingAt = {{1, 2}};
  net_->SetGroupScript(script);
  TRemoteCall call = QueuedCall();
  call.BatchSize = 1;

  std::vector<int64_t> applied;
  ASSERT_TRUE(
      SendRequests(call, errors_.get(), view_.get(), 2, PiecesOf(Nsrids(2)), [&](ISuperObject* data, const TBatch&) {
        applied.push_back(data->At(0)->AsInteger());
        return true;
      }));
  EXPECT_EQ(applied, (std::vector<int64_t>{1, 2}));
  Calls polls;
  for (const std::string& c : net_->Calls())
    if (c.rfind("GetBatchReply", 0) == 0) polls.push_back(c);
  EXPECT_EQ(polls, (Calls{"GetBatchReply(1)->0,NR901,pending 2", "GetBatchReply(1)->0,none,pending 1",
                          "GetBatchReply(1)->0,NR901,pending 0"}));
}

// A failure at the second batch, however it comes, frees the group before the display closes,
// hides the display and reports as the failure table says.
TEST(NetRequestFailure, AtSecondBatchFreesGroupAndHidesDisplay) {
  struct Case {
    const char* what;
    refhost::TGroupScript script;
    bool secondFails;  // the second request's exchange fails, seen when it is collected
    const char16_t* reason;
    Kind logKind;
    const char16_t* logged;
  };
  refhost::TGroupScript addFails;
  addFails.FailAtAdd = 2;
  addFails.AddFailText = u"队列已满";
  refhost::TGroupScript pollFails;
  pollFails.FailAtPoll = 2;
  pollFails.PollFailText = u"批量应答失败";
  const Case cases[] = {
      {"queueing refused", addFails, false, u"队列已满", Kind::ErrorW, u"[TTestManager.DoDownload]  队列已满"},
      {"collecting fails", pollFails, false, u"批量应答失败", Kind::ErrorA, u"批量应答失败"},
      {"second exchange fails", {}, true, u"远程服务繁忙", Kind::ErrorA, u"远程服务繁忙"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNetWorld w;
    w.AddPersons(181);
    if (c.secondFails)
      w.net_->Script().AddReplyWhen(
          kCode, [](const WideString& b) { return b.find(u"Z180") != WideString::npos; },
          refhost::TNetReply::Failure(u"远程服务繁忙"));
    w.net_->Script().AddReply(kCode, u"{\"data\":[]}");
    w.net_->SetGroupScript(c.script);
    bool shownWhenFreed = false;
    w.net_->SetCallHook([&](const std::string& call) {
      if (call.rfind("FreeBatch(", 0) == 0) shownWhenFreed = w.view_->Shown();
    });

    EXPECT_FALSE(SendRequests(TNetWorld::QueuedCall(), w.errors_.get(), w.view_.get(), 181,
                              TNetWorld::PiecesOf(TNetWorld::Nsrids(181)),
                              [](ISuperObject*, const TBatch&) { return true; }));

    EXPECT_EQ(w.net_->FreedGroups(), (std::vector<int32_t>{1}));
    EXPECT_TRUE(shownWhenFreed);
    EXPECT_FALSE(w.view_->Shown());
    EXPECT_EQ(w.view_->Changes().back(), "HideProgress()");
    EXPECT_EQ(TRefHost::Entries(w.errors_.get()),
              (Entries{{false, kErrBusiness, u"获取测试信息失败，失败原因为[" + WideString(c.reason) + u"]。"}}));
    EXPECT_EQ(w.ErrorLines(), (std::vector<std::pair<Kind, WideString>>{{c.logKind, c.logged}}));
  }
}

// The synchronous path sends batch after batch and stops at the first that fails; without a
// message of its own the operation takes over the network manager's entries.
TEST_F(NetRequestTest, SyncBatchesStopAtFirstFailure) {
  AddPersons(120);
  net_->Script().AddSequence(
      kCode, {refhost::TNetReply::Answer(u"{\"data\":{}}"), refhost::TNetReply::Failure(u"远程服务繁忙"),
              refhost::TNetReply::Answer(u"{\"data\":{}}")});
  std::vector<TBatch> applied;
  EXPECT_FALSE(SendRequests(SyncCall(), errors_.get(), view_.get(), 120, ObjectOf(Nsrids(120)),
                            [&](ISuperObject*, const TBatch& b) {
                              applied.push_back(b);
                              return true;
                            }));
  ASSERT_EQ(net_->Requests().size(), 2u);
  EXPECT_EQ(net_->Requests()[0].Mode, TSendMode::Sync);
  EXPECT_EQ(ParseJson(net_->Requests()[1].Body)->Get(u"tzzxxList")->Length(), 50);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].First, 0);
  EXPECT_EQ(applied[0].Count, 50);
  EXPECT_TRUE(net_->FreedGroups().empty());  // no group was opened
  EXPECT_EQ(TRefHost::Entries(errors_.get()), (Entries{{false, kErrBusiness, u"远程服务繁忙"}}));
  EXPECT_EQ(ErrorLines(),
            (std::vector<std::pair<Kind, WideString>>{{Kind::ErrorW, u"[TTestManager.DoQuery]  远程服务繁忙"}}));
  EXPECT_EQ(view_->Changes(),
            (Calls{"ShowProgress(正在查询测试信息,100,进度)", "SetPosition(20)", "pump", "SetPosition(30)", "pump",
                   "SetPosition(40)", "pump", "SetPosition(100)", "pump", "HideProgress()"}));
}

TEST_F(NetRequestTest, SyncBatchesOfFiftyAllSentWhenAnswered) {
  AddPersons(100);
  net_->Script().AddReply(kCode, u"{\"data\":{}}");
  int applied = 0;
  EXPECT_TRUE(SendRequests(SyncCall(), errors_.get(), nullptr, 100, ObjectOf(Nsrids(100)),
                           [&](ISuperObject*, const TBatch&) { return ++applied > 0; }));
  EXPECT_EQ(net_->Requests().size(), 2u);  // no empty third request
  EXPECT_EQ(applied, 2);
}

// A file number of 20 digits keeps every digit: a JSON number in a person list, a JSON string
// in a text-piece body. Anything but plain digits travels as a text.
TEST_F(NetRequestTest, FileNumbersReachTheBodyUnchanged) {
  struct Case {
    const char16_t* zrrdah;
    const char16_t* inObject;  // the person list as written in an object body
    const char16_t* inPieces;
  } cases[] = {
      {u"12345678901234567890", u"[12345678901234567890]", u"[{\"zrrdah\":\"12345678901234567890\"}]"},
      {u"0123", u"[\"0123\"]", u"[{\"zrrdah\":\"0123\"}]"},
      {u"Z1\"2", u"[\"Z1\\\"2\"]", u"[{\"zrrdah\":\"Z1\\\"2\"}]"},
  };
  for (const Case& c : cases) {
    register_->Clear();
    register_->Add(u"P0", u"姓名", u"201", u"110", c.zrrdah);
    net_->Script().Clear();
    net_->Script().AddReply(kCode, u"{\"data\":[]}");
    net_->ClearRecording();
    auto ignore = [](ISuperObject*, const TBatch&) { return true; };
    ASSERT_TRUE(SendRequests(SyncCall(), errors_.get(), nullptr, 1, ObjectOf({u"P0"}), ignore));
    ASSERT_TRUE(SendRequests(QueuedCall(), errors_.get(), nullptr, 1, PiecesOf({u"P0"}), ignore));
    const std::vector<WideString> bodies = SentBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], u"{\"skssqq\":\"2024-01-01\",\"tzzxxList\":" + WideString(c.inObject) + u"}");
    EXPECT_EQ(bodies[1], c.inPieces);
    // The number's digits survive a reading of the body too.
    EXPECT_EQ(ParseJson(bodies[0])->Get(u"tzzxxList")->At(0)->AsString(), c.zrrdah);
    EXPECT_EQ(ParseJson(bodies[1])->At(0)->Get(u"zrrdah")->AsString(), c.zrrdah);
  }
}

// No value can change a text-piece body's structure: quotation marks, backslashes and a
// would-be member inside a value come back as the value they were.
TEST(TextPieceBody, ValuesCannotBreakTheStructure) {
  const WideString values[] = {u"张\"三", u"a\\", u"x\",\"tzdwdjxh\":\"forged", u"a/b\u0000c", u"\"", u""};
  for (const WideString& v : values) {
    TTextPieceArray body;
    body.Add(TTextPieceObject().Add(u"xm", v).Add(u"zrrdah", u"1").AddList(u"codes", {v, u"0201"}));
    ComPtr<ISuperObject> parsed = ParseJson(*body.Body());
    ASSERT_TRUE(parsed) << ToAnsi(*body.Body());
    ASSERT_EQ(parsed->Length(), 1);
    ComPtr<ISuperObject> element = parsed->At(0);
    EXPECT_EQ(element->MemberCount(), 3) << ToAnsi(*body.Body());
    EXPECT_EQ(element->Get(u"xm")->AsString(), v);
    EXPECT_EQ(element->Get(u"zrrdah")->AsString(), u"1");
    EXPECT_EQ(element->Get(u"codes")->At(0)->AsString(), v);
    EXPECT_FALSE(element->Has(u"tzdwdjxh"));
  }
  EXPECT_EQ(TTextPieceObject().Add(u"a", u"1").AddList(u"b", {}).Text(), u"{\"a\":\"1\",\"b\":[]}");
  EXPECT_FALSE(TTextPieceArray().Body());
  EXPECT_FALSE(TTextPieceObject().Body());
}

// The "tzdwdjxh" rule follows the host's option 0 in both kinds of body.
TEST_F(NetRequestTest, TzdwdjxhLeftOutWhenOptionZeroIsSet) {
  for (bool option0 : {false, true}) {
    options_->SetOption0(option0);
    ComPtr<ISuperObject> object = NewBodyObject();
    PutTzdwdjxh(object.get(), u"10013");
    TTextPieceObject pieces;
    PutTzdwdjxh(pieces, u"10013");
    EXPECT_EQ(BodyText(object.get()), option0 ? u"{}" : u"{\"tzdwdjxh\":\"10013\"}");
    EXPECT_EQ(pieces.Text(), option0 ? u"{}" : u"{\"tzdwdjxh\":\"10013\"}");
  }
}

// A reply that is no JSON, has no "data" or a "data" of the wrong kind fails as an exception:
// logged under the operation's tag, and entered with code 1000001 only when the operation
// reports exceptions. "data": null is no answer.
TEST_F(NetRequestTest, RepliesWithoutDataFail) {
  struct Case {
    const char16_t* reply;
    const char16_t* message;  // nil: the operation succeeds
    int applied;
  } cases[] = {
      {u"not json", u"远程服务的应答不是JSON文本", 0},
      {u"{\"code\":\"00\"}", u"远程服务的应答没有data", 0},
      {u"[{\"data\":[]}]", u"远程服务的应答没有data", 0},
      {u"{\"data\":{}}", u"远程服务的应答中data不是数组", 0},
      {u"{\"data\":null}", nullptr, 0},   // no answer: nothing to apply
      {u" {\"data\":[1],}", nullptr, 1},  // read leniently
  };
  AddPersons(1);
  for (bool report : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(ToAnsi(c.reply));
      net_->Script().Clear();
      net_->Script().AddReply(kCode, c.reply);
      net_->ClearRecording();
      host_.Debugger().Clear();
      errors_->Clear();
      TRemoteCall call = QueuedCall();
      call.ReportExceptions = report;
      int applied = 0;
      EXPECT_EQ(SendRequests(call, errors_.get(), view_.get(), 1, PiecesOf({u"P0"}),
                             [&](ISuperObject* data, const TBatch&) {
                               EXPECT_NE(data, nullptr);
                               return ++applied > 0;
                             }),
                c.message == nullptr);
      EXPECT_EQ(net_->FreedGroups().size(), 1u);
      EXPECT_EQ(applied, c.applied);
      if (!c.message) {
        EXPECT_TRUE(ErrorLines().empty());
        continue;
      }
      const WideString text = u"[TTestManager.Download]" + WideString(c.message);
      EXPECT_EQ(ErrorLines(), (std::vector<std::pair<Kind, WideString>>{{Kind::ErrorW, text}}));
      const Entries expected = report ? Entries{{false, kErrException, text}} : Entries{};
      EXPECT_EQ(TRefHost::Entries(errors_.get()), expected);
    }
  }
}

TEST_F(NetRequestTest, NoAnswerReachesTheCallbackOnlyWhenAsked) {
  AddPersons(1);
  net_->Script().AddReply(kCode, u"{\"data\":null}");
  TRemoteCall call = SyncCall();
  call.ApplyNoAnswer = true;
  std::vector<ISuperObject*> seen;
  EXPECT_TRUE(SendOneRequest(call, errors_.get(), nullptr, u"{}", [&](ISuperObject* data, const TBatch&) {
    seen.push_back(data);
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<ISuperObject*>{nullptr}));
}

// A batch whose persons all lack a register record: an object body still goes with an empty
// person list; a text-piece body is not sent, which skips the batch or, where the operation
// says so, ends it as failed without a word.
TEST_F(NetRequestTest, PersonsWithoutRecords) {
  net_->Script().AddReply(kCode, u"{\"data\":[]}");
  const std::vector<WideString> strangers = {u"X1", u"X2"};
  auto ignore = [](ISuperObject*, const TBatch&) { return true; };

  EXPECT_TRUE(SendRequests(SyncCall(), errors_.get(), nullptr, 2, ObjectOf(strangers), ignore));
  EXPECT_EQ(SentBodies(), (std::vector<WideString>{u"{\"skssqq\":\"2024-01-01\",\"tzzxxList\":[]}"}));

  net_->ClearRecording();
  EXPECT_TRUE(SendRequests(QueuedCall(), errors_.get(), view_.get(), 2, PiecesOf(strangers), ignore));
  TRemoteCall strict = QueuedCall();
  strict.EmptyBodyFails = true;
  EXPECT_FALSE(SendRequests(strict, errors_.get(), view_.get(), 2, PiecesOf(strangers), ignore));
  EXPECT_TRUE(net_->Requests().empty());
  EXPECT_EQ(net_->FreedGroups(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(TRefHost::Entries(errors_.get()).empty());
  EXPECT_TRUE(ErrorLines().empty());
}

// Without the host's network manager or taxpayer register nothing is sent: the exception names
// the missing service as every other missing service is named.
TEST(NetRequestServices, AMissingServiceIsNamed) {
  {
    TNetWorld w;
    w.AddPersons(1);
    w.host_.GlobalAccess().SetNetManager(nullptr);
    EXPECT_FALSE(SendRequests(TNetWorld::SyncCall(), w.errors_.get(), nullptr, 1,
                              TNetWorld::ObjectOf(TNetWorld::Nsrids(1)),
                              [](ISuperObject*, const TBatch&) { return true; }));
    EXPECT_EQ(
        w.ErrorLines(),
        (std::vector<std::pair<Kind, WideString>>{{Kind::ErrorW, u"[TTestManager.Query]无法取得网络管理组件。"}}));
  }
  WideString message;
  try {
    FindZrrdah(u"P0");  // no host, so no register
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, u"无法取得纳税人信息管理组件。");
}

// A person list leaves out persons without a record and keeps the order of the others.
TEST_F(NetRequestTest, ZrrdahListKeepsOrderAndLeavesOutStrangers) {
  register_->Add(u"A", u"", u"", u"", u"300");
  register_->Add(u"B", u"", u"", u"", u"B-7");
  EXPECT_EQ(ZrrdahList({u"B", u"X", u"A"})->AsJSon(), u"[\"B-7\",300]");
  EXPECT_EQ(FindZrrdah(u"X"), std::nullopt);
}

// A callback that raises, and an application that refuses, end the operation; the group goes
// back and the display closes either way.
TEST_F(NetRequestTest, CallbackFailuresEndTheOperation) {
  AddPersons(3);
  net_->Script().AddReply(kCode, u"{\"data\":[]}");
  TRemoteCall call = QueuedCall();
  call.BatchSize = 1;
  call.ReportExceptions = true;

  EXPECT_FALSE(SendRequests(call, errors_.get(), view_.get(), 3, PiecesOf(Nsrids(3)),
                            [](ISuperObject*, const TBatch&) -> bool { throw EConvertError(WideString(u"坏数据")); }));
  EXPECT_EQ(TRefHost::Entries(errors_.get()), (Entries{{false, kErrException, u"[TTestManager.Download]坏数据"}}));

  int applied = 0;
  errors_->Clear();
  host_.Debugger().Clear();
  EXPECT_FALSE(SendRequests(call, errors_.get(), view_.get(), 3, PiecesOf(Nsrids(3)),
                            [&](ISuperObject*, const TBatch&) { return ++applied > 1 ? false : true; }));
  EXPECT_EQ(applied, 2);  // stopped at the answer it refused
  EXPECT_TRUE(TRefHost::Entries(errors_.get()).empty());
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(net_->FreedGroups(), (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(view_->Shown());
}

// An operation that reads its replies by its own rules gets each whole reply text, JSON or not,
// or takes it back from the single-request form; with ExceptionsEscape an exception goes on to
// the operation's guard unreported, after the group went back and the display closed.
TEST_F(NetRequestTest, ReplyTextsAndEscapingExceptions) {
  AddPersons(2);
  net_->Script().AddReply(kCode, u"not JSON");
  TRemoteCall call = QueuedCall();
  call.BatchSize = 1;
  std::vector<WideString> replies;
  EXPECT_TRUE(SendRequests(call, errors_.get(), view_.get(), 2, PiecesOf(Nsrids(2)),
                           TReplyApplier([&](const WideString& reply, const TBatch&) {
                             replies.push_back(reply);
                             return true;
                           })));
  EXPECT_EQ(replies, (std::vector<WideString>{u"not JSON", u"not JSON"}));
  EXPECT_EQ(SendOneRequest(SyncCall(), errors_.get(), nullptr, u"{}"), std::optional<WideString>(u"not JSON"));

  call.ExceptionsEscape = true;
  call.ReportExceptions = true;
  EXPECT_THROW(
      (void)SendRequests(call, errors_.get(), view_.get(), 2, PiecesOf(Nsrids(2)),
                         [](const WideString&, const TBatch&) -> bool { throw EConvertError(WideString(u"坏数据")); }),
      EConvertError);
  EXPECT_FALSE(view_->Shown());
  EXPECT_EQ(net_->FreedGroups(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(TRefHost::Entries(errors_.get()).empty());
  EXPECT_TRUE(ErrorLines().empty());

  net_->Script().Clear();
  net_->Script().AddFailure(kCode, u"远程服务繁忙");
  EXPECT_EQ(SendOneRequest(SyncCall(), errors_.get(), nullptr, u"{}"), std::nullopt);
}

// A synchronous operation sharing its shape with a queued one hands back group 0 on every way
// out, before the display closes; without a display as well.
TEST_F(NetRequestTest, SyncOperationMayHandBackGroupZero) {
  AddPersons(1);
  net_->Script().AddFailure(kCode, u"远程服务繁忙");
  TRemoteCall call = SyncCall();
  call.FreeGroupZeroWhenSync = true;
  bool shownWhenFreed = false;
  net_->SetCallHook([&](const std::string& c) {
    if (c == "FreeBatch(0)") shownWhenFreed = view_->Shown();
  });
  EXPECT_FALSE(
      SendOneRequest(call, errors_.get(), view_.get(), u"{}", [](ISuperObject*, const TBatch&) { return true; }));
  EXPECT_TRUE(shownWhenFreed);
  call.ProgressText.clear();
  EXPECT_FALSE(SendOneRequest(call, errors_.get(), nullptr, u"{}", [](ISuperObject*, const TBatch&) { return true; }));
  EXPECT_EQ(net_->FreedGroups(), (std::vector<int32_t>{0, 0}));
}

// The same group scenario read from a recorded fixture file.
TEST_F(NetRequestTest, RecordedRepliesFromFixture) {
  register_->Add(u"P0", u"", u"", u"", u"12345678901234567890");
  net_->LoadFixture(std::string(TW_SOURCE_DIR) + "/tests/fixtures/net/scripted_replies.json");
  TRemoteCall call = SyncCall();
  call.Code = u"NR005";
  call.Data = TDataKind::Array;
  WideString snyynssde;
  ASSERT_TRUE(SendRequests(call, errors_.get(), nullptr, 1, ObjectOf({u"P0"}), [&](ISuperObject* data, const TBatch&) {
    ComPtr<ISuperObject> first = data->At(0);
    EXPECT_EQ(first->Get(u"zrrdah")->AsString(), u"12345678901234567890");
    snyynssde = first->Get(u"snyynssde")->AsString();
    return true;
  }));
  EXPECT_EQ(snyynssde, u"12345.678");
}

}  // namespace
}  // namespace tarnwick
