/*
 * Drives the scripted network manager through its public calls and compares return codes, reply
 * texts, error texts and recorded calls with fixed values. Replies come from rules kept per
 * request code, added in code or loaded from a fixture, or from another transport given at
 * construction. A synchronous request is answered during its send; a queued one goes into a group
 * and comes back from a later poll, which also reports how many are pending. Send, Queue and Poll
 * wrap these call chains, so the tests need only compare plain values. Requests must be made by
 * the same manager, and a group must exist before anything is queued in it.
 */
#include "rh_NetManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "rh_ErrorInfo.h"

namespace tarnwick::refhost {
namespace {

using Calls = std::vector<std::string>;

// TW_SOURCE_DIR has to be defined by the build as a string; the fixture is read from the source
// tree.
const std::string kFixture = std::string(TW_SOURCE_DIR) + "/tests/fixtures/net/scripted_replies.json";

// What one synchronous send gave: (result, reply, error text of the manager).
struct TOutcome {
  int32_t result;
  WideString reply;
  // Belongs to the manager, not to this one request, so after a success it can still hold the
  // reason of an earlier failure.
  WideString error;
};

// Makes the request through the manager, since it refuses requests of other origin. Reply and
// error text are read whatever the result was. One call leaves three entries in the manager's call
// log: NewRequest, SendRequest and GetErrorInfo.
TOutcome Send(TScriptedNetManager& net, const WideString& code, const WideString& body) {
  ComPtr<INetRequest> r;
  net.NewRequest(code, r.put());
  r->SetRequestData(body);
  // The send runs while the outcome is being built; the two texts start empty and are filled
  // below, because they are settled only once the send has returned.
  TOutcome o{net.SendRequest(r.get()), {}, {}};
  r->GetResponse(o.reply);
  ComPtr<IErrorInfo> info;
  net.GetErrorInfo(info.put());
  info->GetErrorText(o.error);
  return o;
}

// The local reference ends with this function, so the group has to keep the request alive itself
// until a poll hands it out.
int32_t Queue(TScriptedNetManager& net, int32_t group, const WideString& code, const WideString& body) {
  ComPtr<INetRequest> r;
  net.NewRequest(code, r.put());
  r->SetRequestData(body);
  return net.AddToBatch(group, r.get());
}

// One GetBatchReply call as text: "result,body of the request handed out or -,pending".
std::string Poll(TScriptedNetManager& net, int32_t group) {
  ComPtr<INetRequest> r;
  // A value no test expects: a poll that fails to write the pending count shows up as -7 in the
  // text.
  int32_t pending = -7;
  const int32_t result = net.GetBatchReply(group, r.put(), pending);
  std::string handed = "-";
  if (r) {
    // INetRequest has no way to read back what was sent, so the body comes from the host's own
    // interface of the same request.
    ComPtr<IHostNetRequest> own = QueryAs<IHostNetRequest>(r.get());
    handed = ToAnsi(own->Body());
  }
  return std::to_string(result) + "," + handed + "," + std::to_string(pending);
}

// The rules of one code are tried in the order they were added, and the three ways of having no
// answer left (sequence used up, no predicate accepting, unknown code) each give -1 with a text of
// their own.
TEST(ScriptedNetManager, RepliesByCodeBodyAndSequence) {
  auto net = MakeObject<TScriptedNetManager>();
  net->Script()
      .AddReplyWhen(
          u"NR001", [](const WideString& b) { return b.find(u"x") != WideString::npos; },
          TNetReply::Answer(u"{\"data\":\"x\"}"))
      .AddReply(u"NR001", u"{\"data\":\"other\"}")
      .AddFailure(u"NR002", u"远程服务繁忙")
      .AddSequence(u"NR003", {TNetReply::Answer(u"first"), TNetReply::Failure(u"second fails")})
      .AddReplyWhen(
          u"NR004", [](const WideString&) { return false; }, TNetReply::Answer(u"never"));

  struct Case {
    const char16_t* code;
    const char16_t* body;
    int32_t result;
    const char16_t* reply;
    const char16_t* error;  // the manager's error text after the call
  } cases[] = {
      {u"NR001", u"{x}", 0, u"{\"data\":\"x\"}", u""},
      {u"NR001", u"{y}", 0, u"{\"data\":\"other\"}", u""},  // the first rule whose predicate accepts
      {u"NR002", u"{}", -1, u"", u"远程服务繁忙"},
      {u"NR001", u"{y}", 0, u"{\"data\":\"other\"}", u"远程服务繁忙"},  // the reason stays until the next failure
      {u"NR003", u"{}", 0, u"first", u"远程服务繁忙"},
      {u"NR003", u"{}", -1, u"", u"second fails"},
      {u"NR003", u"{}", -1, u"", u"请求NR003的录制应答已用完"},
      {u"NR004", u"{}", -1, u"", u"请求NR004没有与请求内容相符的录制应答"},
      {u"NR099", u"{}", -1, u"", u"请求NR099没有录制应答"},
  };
  // The rows share one manager and run in table order. NR003 moves one step through its sequence
  // with each send, and the error text carries over from row to row, so moving a row changes what
  // the others must expect.
  for (const Case& c : cases) {
    const TOutcome o = Send(*net, c.code, c.body);
    EXPECT_EQ(o.result, c.result) << ToAnsi(c.code) << ToAnsi(c.body);
    EXPECT_EQ(o.reply, c.reply) << ToAnsi(c.code);
    EXPECT_EQ(o.error, c.error) << ToAnsi(c.code);
  }
}

TEST(ScriptedNetManager, FailureReasonIsOneEntryOfTheHostsCollection) {
  auto net = MakeObject<TScriptedNetManager>();
  net->Script().AddFailure(u"NR002", u"远程服务繁忙");
  // Fetched before the failure on purpose: it is the collection that must still be empty
  // afterwards.
  ComPtr<IErrorInfo> before;
  net->GetErrorInfo(before.put());
  Send(*net, u"NR002", u"{}");
  ComPtr<IErrorInfo> after;
  net->GetErrorInfo(after.put());
  // A fresh collection per failure: one a caller still holds is not changed under it.
  EXPECT_TRUE(QueryAs<IErrorEntries>(before.get())->Entries().empty());
  const auto& entries = QueryAs<IErrorEntries>(after.get())->Entries();
  // Fatal, because the lines below read entry 0.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Code, kErrBusiness);
  EXPECT_EQ(entries[0].Text, u"远程服务繁忙");
}

TEST(ScriptedNetManager, RecordsEveryRequestAndCallInOrder) {
  auto net = MakeObject<TScriptedNetManager>();
  net->Script().AddReply(u"NR005", u"{}").AddReply(u"NR009", u"{}");
  std::vector<std::string> hooked;
  // The hook receives the same texts as the log, in the same order; both are compared with one
  // list at the end.
  net->SetCallHook([&](const std::string& call) { hooked.push_back(call); });

  Send(*net, u"NR005", u"{\"a\":1}");
  const int32_t g = net->NewBatch();
  EXPECT_EQ(g, 1);  // handles start at 1
  EXPECT_EQ(Queue(*net, g, u"NR009", u"[1]"), 0);
  EXPECT_EQ(Queue(*net, 42, u"NR009", u"[2]"), -1);  // no such group
  net->FreeBatch(g);
  net->FreeBatch(0);
  net->FreeBatch(g);  // again, and unknown handles: accepted

  const std::vector<TSentRequest>& r = net->Requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Code, u"NR005");
  EXPECT_EQ(r[0].Body, u"{\"a\":1}");
  EXPECT_EQ(r[0].Mode, TSendMode::Sync);
  // Group 0 marks a synchronous send; it cannot be mistaken for a batch, as handles start at 1.
  EXPECT_EQ(r[0].Group, 0);
  EXPECT_EQ(r[1].Mode, TSendMode::Queued);
  EXPECT_EQ(r[1].Group, 1);
  EXPECT_EQ(r[1].Body, u"[1]");
  // A refused queueing is recorded as well, with the handle that was asked for and the result -1.
  EXPECT_EQ(r[2].Group, 42);
  EXPECT_EQ(r[2].Result, -1);
  // Each FreeBatch call is kept, including the repeated handle and 0, so a test can see a group
  // released twice.
  EXPECT_EQ(net->FreedGroups(), (std::vector<int32_t>{1, 0, 1}));
  // Calls on a request itself, such as SetRequestData and GetResponse, do not appear; the single
  // GetErrorInfo comes from Send.
  const Calls expected = {
      "NewRequest(NR005)", "SendRequest(NR005)->0",  "GetErrorInfo()",    "NewBatch()->1",
      "NewRequest(NR009)", "AddToBatch(1,NR009)->0", "NewRequest(NR009)", "AddToBatch(42,NR009)->-1",
      "FreeBatch(1)",      "FreeBatch(0)",           "FreeBatch(1)"};
  EXPECT_EQ(net->Calls(), expected);
  EXPECT_EQ(hooked, expected);
  net->ClearRecording();
  EXPECT_TRUE(net->Requests().empty());
  EXPECT_TRUE(net->Calls().empty());
}

// The pending number counts what is left after the request just handed out. Positions in Given
// start at 0: {1, 9} gives b first, skips 9 because there are three requests, then continues with
// a and c.
TEST(ScriptedNetManager, GroupAnswerOrders) {
  struct Case {
    TGroupScript::TOrder order;
    std::vector<int32_t> given;
    Calls polls;
  } cases[] = {
      {TGroupScript::TOrder::Fifo, {}, {"0,a,2", "0,b,1", "0,c,0"}},
      {TGroupScript::TOrder::Reversed, {}, {"0,c,2", "0,b,1", "0,a,0"}},
      // Positions not listed follow in queue order; unknown ones are ignored.
      {TGroupScript::TOrder::Given, {1, 9}, {"0,b,2", "0,a,1", "0,c,0"}},
  };
  for (const Case& c : cases) {
    // A new manager per case, so that neither handles nor group scripts carry over.
    auto net = MakeObject<TScriptedNetManager>();
    net->Script().AddReply(u"NR009", u"{}");
    TGroupScript script;
    script.Order = c.order;
    script.Given = c.given;
    net->SetGroupScript(script);
    const int32_t g = net->NewBatch();
    for (const char16_t* body : {u"a", u"b", u"c"}) Queue(*net, g, u"NR009", body);
    Calls polls;
    for (int i = 0; i < 3; ++i) polls.push_back(Poll(*net, g));
    EXPECT_EQ(polls, c.polls) << static_cast<int>(c.order);
    // Polling a drained group is not a failure: result 0, no request, pending 0.
    EXPECT_EQ(Poll(*net, g), "0,-,0");  // nothing more to hand out
  }
}

TEST(ScriptedNetManager, EmptyPollsPendingOverridesAndScriptedFailures) {
  auto net = MakeObject<TScriptedNetManager>();
  net->Script()
      .AddReply(u"NR009", u"{}")
      .AddReplyWhen(
          u"NR010", [](const WideString&) { return true; }, TNetReply::Failure(u"这一条失败"));
  // Group 1: the answers of two requests as pending 2, then pending 1 without a request, then
  // pending 0 with the last one.
  TGroupScript waits;
  // Polls are counted from 1. The second one hands out nothing, though b is still waiting, so a
  // caller must not take a missing request for the end of the group.
  waits.EmptyPolls = {2};
  // Poll 1 reports 2 pending, although just b is left after a has been handed out.
  waits.PendingAt = {{1, 2}};
  net->SetGroupScript(1, waits);
  // Group 2: the second queueing and the second poll fail.
  TGroupScript failing;
  // Also counted from 1: a is accepted, b is refused and c is accepted again.
  failing.FailAtAdd = 2;
  failing.AddFailText = u"队列已满";
  failing.FailAtPoll = 2;
  failing.PollFailText = u"批量应答失败";
  net->SetGroupScript(2, failing);

  // The scripts above are bound to handles 1 and 2, so the two batches must be opened in this
  // order and before any other.
  const int32_t g1 = net->NewBatch();
  Queue(*net, g1, u"NR009", u"a");
  Queue(*net, g1, u"NR009", u"b");
  // The elements of a braced list are evaluated from left to right, so the three polls run in the
  // written order.
  EXPECT_EQ((Calls{Poll(*net, g1), Poll(*net, g1), Poll(*net, g1)}), (Calls{"0,a,2", "0,-,1", "0,b,0"}));

  const int32_t g2 = net->NewBatch();
  EXPECT_EQ(Queue(*net, g2, u"NR009", u"a"), 0);
  EXPECT_EQ(Queue(*net, g2, u"NR009", u"b"), -1);
  EXPECT_EQ(Queue(*net, g2, u"NR010", u"c"), 0);  // its exchange fails, seen when it is reached
  ComPtr<IErrorInfo> info;
  std::vector<WideString> reasons;
  Calls polls;
  // The refused b never joined the group, so a leaves 1 pending. The scripted failure of poll 2
  // takes nothing out and c stays pending; poll 3 reaches c, whose own exchange fails, and ends at
  // 0. The first reason is still that of the refused queueing, because poll 1 succeeded and a
  // success does not clear it.
  for (int i = 0; i < 3; ++i) {
    polls.push_back(Poll(*net, g2));
    WideString text;
    net->GetErrorInfo(info.put());
    info->GetErrorText(text);
    reasons.push_back(text);
  }
  EXPECT_EQ(polls, (Calls{"0,a,1", "-1,-,1", "-1,-,0"}));
  EXPECT_EQ(reasons, (std::vector<WideString>{u"队列已满", u"批量应答失败", u"这一条失败"}));
  EXPECT_EQ(Poll(*net, 77), "-1,-,0");  // no such group
}

TEST(ScriptedNetManager, RefusesRequestsItDidNotMake) {
  // Implements INetRequest and no host interface, which is all a request from elsewhere would
  // offer.
  class TForeignRequest final : public TInterfacedImpl<INetRequest> {
   public:
    void GetResponse(WideString& out) override { out.clear(); }
    void SetRequestData(const WideString&) override {}
  };
  auto net = MakeObject<TScriptedNetManager>();
  auto foreign = MakeObject<TForeignRequest>();
  EXPECT_NE(net->SendRequest(foreign.get()), 0);
  // The group is a valid new one, so the refusal can come only from the request.
  EXPECT_NE(net->AddToBatch(net->NewBatch(), foreign.get()), 0);
  EXPECT_NE(net->SendRequest(nullptr), 0);
  // Refused requests of foreign origin leave no record, unlike one queued to an unknown group,
  // which is recorded with -1.
  EXPECT_TRUE(net->Requests().empty());
}

TEST(ScriptedNetManager, LoadsRepliesAndGroupScriptFromFixture) {
  auto net = MakeObject<TScriptedNetManager>();
  net->LoadFixture(kFixture);

  // A reply written from its JSON value keeps a long number's digits.
  EXPECT_EQ(Send(*net, u"NR005", u"{}").reply,
            u"{\"code\":\"00\",\"data\":[{\"zrrdah\":12345678901234567890,\"snyynssde\":\"12345.678\"}]}");
  // One code, three outcomes chosen by the body: these sends show that the fixture's conditions
  // look at the values and at which fields are present. A reply need not be valid JSON.
  EXPECT_EQ(Send(*net, u"NR009", u"[{\"zrrdah\":\"77\",\"skssqq\":\"x\"}]").error, u"远程服务繁忙");
  EXPECT_EQ(Send(*net, u"NR009", u"[{\"zrrdah\":\"78\"}]").reply, u"not json");
  EXPECT_EQ(Send(*net, u"NR009", u"[{\"zrrdah\":\"78\",\"skssqq\":\"x\"}]").reply, u"{\"data\":[]}");
  // The same request sent twice gives a reply and then a failure, so these two lines depend on
  // their order.
  EXPECT_EQ(Send(*net, u"NR037", u"{}").reply, u"{\"data\":{\"sfgzqgtgsh\":\"0\"}}");
  EXPECT_EQ(Send(*net, u"NR037", u"{}").error, u"连接超时");

  const int32_t g = net->NewBatch();
  for (const char16_t* body : {u"[{\"skssqq\":\"a\"}]", u"[{\"skssqq\":\"b\"}]"}) Queue(*net, g, u"NR009", body);
  // The group script of the fixture reverses the two requests, makes the second poll empty and
  // reports 2 pending at the first.
  EXPECT_EQ((Calls{Poll(*net, g), Poll(*net, g), Poll(*net, g)}),
            (Calls{"0,[{\"skssqq\":\"b\"}],2", "0,-,1", "0,[{\"skssqq\":\"a\"}],0"}));
}

// Each fault is reported by its path inside the JSON, with array positions counted from 0: in the
// third case the first entry is valid and the error names replies.NR001[1].sequence.
TEST(ScriptedNetManager, FaultyFixtureNamesFileAndFaultAndAddsNothing) {
  const std::string path = ::testing::TempDir() + "rh_net_faulty.json";
  struct Case {
    const char* text;
    const char16_t* fault;
  } cases[] = {
      {"[1]", u"文件应为一个 JSON 对象"},
      {"{\"replies\":{\"NR001\":{\"reply\":{},\"fail\":\"x\"}}}", u"replies.NR001"},
      {"{\"replies\":{\"NR001\":[{\"reply\":{}},{\"sequence\":[]}]}}", u"replies.NR001[1].sequence"},
      {"{\"replies\":{\"NR001\":{\"fail\":1}}}", u"replies.NR001.fail"},
      {"{\"groups\":{\"order\":\"sideways\"}}", u"groups.order"},
      {"{\"groups\":{\"emptyPolls\":[\"2\"]}}", u"groups.emptyPolls"},
  };
  for (const Case& c : cases) {
    {
      // The inner block closes the stream, so the text is on disk before LoadFixture opens the
      // file.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.text;
    }
    auto net = MakeObject<TScriptedNetManager>();
    // Scripted before the load, to show at the end of the loop that a failed load leaves existing
    // replies working.
    net->Script().AddReply(u"NR001", u"kept");
    try {
      net->LoadFixture(path);
      // Reached only if the load did not throw. It does not stop the test, so the remaining cases
      // still run.
      ADD_FAILURE() << c.text;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(ToWide(path)), WideString::npos) << c.text;
      EXPECT_NE(e.Message().find(c.fault), WideString::npos) << ToAnsi(e.Message());
    }
    EXPECT_EQ(Send(*net, u"NR001", u"{}").reply, u"kept") << c.text;
  }
  // Removing the file also prepares the last check, which uses the same path as a missing file.
  std::remove(path.c_str());
  auto net = MakeObject<TScriptedNetManager>();
  EXPECT_THROW(net->LoadFixture(path), Exception);  // no such file
}

// A transport of another kind takes the script's place.
TEST(ScriptedNetManager, CarriesRequestsOverAnyTransport) {
  // Builds its answer from both arguments, so the result shows that code and body reach the
  // transport unchanged.
  class TEcho final : public TNetTransport {
   public:
    TNetReply Exchange(const WideString& code, const WideString& body) override {
      return TNetReply::Answer(code + u":" + body);
    }
  };
  auto net = MakeObject<TScriptedNetManager>(std::make_shared<TEcho>());
  EXPECT_EQ(Send(*net, u"NR005", u"{}").reply, u"NR005:{}");
  // With another transport there is no script to add replies to, and asking for it throws instead
  // of giving an unused one.
  EXPECT_THROW(net->Script(), Exception);
}

}  // namespace
}  // namespace tarnwick::refhost
