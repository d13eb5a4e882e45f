// The host's network manager. Requests travel over a transport (TNetTransport); the one our host
// has plays back recorded replies (TScriptedTransport), so that a real transport can take its
// place without touching the manager. The manager itself keeps the request groups, hands out
// their answers in a scriptable way (order, empty polls, failures) and records every call for
// the tests to read.
//
// Recorded replies live in JSON fixture files (see TScriptedNetManager::LoadFixture):
//
//   {
//     "replies": {
//       "NR005": {"reply": {"data": [...]}},                     // every NR005 gets this reply
//       "NR009": [                                               // rules tried in order
//         {"when": {"bodyContains": "\"zrrdah\":\"77\""}, "fail": "网络异常"},
//         {"reply": {"data": []}}
//       ],
//       "NR037": {"sequence": [{"reply": {"data": {}}}, {"fail": "超时"}]},  // one each, in turn
//       "NR038": {"replyText": "not json"}                      // a reply text taken as it stands
//     },
//     "groups": {                                                // every request group
//       "order": "fifo" | "reversed" | [2, 0, 1],               // queue positions, from 0
//       "emptyPolls": [2],                                       // GetBatchReply calls, from 1
//       "pending": {"1": 2},                                     // pending answered at a call
//       "failAtPoll": 3, "pollFailText": "...",
//       "failAtAdd": 2, "addFailText": "..."
//     }
//   }
//
// "reply" is any JSON value and is handed out as its compact text. "when" may also hold
// "bodyNotContains". A code without rules, a rule list where no rule matches and a sequence
// served to its end answer with a failure whose text names the code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../src/host/f_NetMgrIntf.h"
#include "../src/platform/p_Json.h"

namespace tarnwick::refhost {

// ---- Transport ----

// What one exchange with the remote service brought back.
struct TNetReply {
  bool Ok = false;
  WideString Text;   // Ok: the reply body
  WideString Error;  // not Ok: the reason, as the host reports it to its caller

  static TNetReply Answer(WideString text) { return {true, std::move(text), {}}; }
  static TNetReply Failure(WideString error) { return {false, {}, std::move(error)}; }
};

// Carries one request (code and JSON body) to the remote service and brings back the reply.
// Synchronous; the manager calls it once per request, when the request is sent or queued.
class TNetTransport {
 public:
  virtual ~TNetTransport();
  virtual TNetReply Exchange(const WideString& code, const WideString& body) = 0;
};

// One rule of the script: for its code, and for bodies its predicate accepts (every body when
// it has none), one reply served to every request, or several served one per request in turn.
struct TReplyRule {
  WideString Code;
  std::function<bool(const WideString& body)> When;
  std::vector<TNetReply> Replies;  // one: every time; more: in turn, then none left
};

// Answers from recorded replies: the rules of the request's code, in the order added; the first
// rule whose predicate accepts the body answers.
class TScriptedTransport : public TNetTransport {
 public:
  TScriptedTransport();
  ~TScriptedTransport() override;

  TScriptedTransport& AddRule(TReplyRule rule);
  TScriptedTransport& AddReply(const WideString& code, const WideString& replyText);
  TScriptedTransport& AddFailure(const WideString& code, const WideString& errorText);
  TScriptedTransport& AddSequence(const WideString& code, std::vector<TNetReply> replies);
  // A reply only for bodies that `when` accepts.
  TScriptedTransport& AddReplyWhen(const WideString& code, std::function<bool(const WideString&)> when,
                                   TNetReply reply);
  // Reads the "replies" member of a fixture (see the top of this header) and adds its rules.
  // Raises tarnwick::Exception naming the fault when the value does not fit the format.
  void AddFixtureReplies(ISuperObject* replies);
  void Clear() { rules_.clear(); }

  TNetReply Exchange(const WideString& code, const WideString& body) override;

 private:
  struct TRuleState {
    TReplyRule Rule;
    size_t Served = 0;
  };
  std::vector<TRuleState> rules_;
};

// ---- The manager ----

// How a request group hands out its answers. Call numbers count per group, from 1.
struct TGroupScript {
  enum class TOrder { Fifo, Reversed, Given };
  TOrder Order = TOrder::Fifo;
  // For Given: queue positions (from 0) in the order their answers come back; requests not
  // listed follow in queue order.
  std::vector<int32_t> Given;
  // GetBatchReply calls that hand out no request while answers are still outstanding.
  std::set<int32_t> EmptyPolls;
  // The pending value answered at a call, in place of the number of requests not yet handed
  // out after it.
  std::map<int32_t, int32_t> PendingAt;
  int32_t FailAtPoll = 0;  // 0: no GetBatchReply call fails by script
  WideString PollFailText = u"获取批量应答失败";
  int32_t FailAtAdd = 0;  // 0: no AddToBatch call fails by script
  WideString AddFailText = u"加入批量请求失败";
};

enum class TSendMode { Sync, Queued };

// One request handed to the manager for sending: by SendRequest (Sync) or AddToBatch (Queued).
struct TSentRequest {
  WideString Code;
  WideString Body;
  TSendMode Mode = TSendMode::Sync;
  int32_t Group = 0;   // the group handle of a queued request, 0 for a synchronous one
  int32_t Result = 0;  // what the call answered
};

class TScriptedNetManager : public TInterfacedImpl<INetManager> {
 public:
  // Answers from its own TScriptedTransport, empty at first (every request fails).
  TScriptedNetManager();
  // Carries requests over another transport; Script() then raises.
  explicit TScriptedNetManager(std::shared_ptr<TNetTransport> transport);
  ~TScriptedNetManager() override;

  TScriptedTransport& Script();
  // Reads a fixture file (UTF-8 JSON, see the top of this header): its replies are added to the
  // script, its "groups" member becomes the group script of every group. Raises
  // tarnwick::Exception naming the file and the fault.
  void LoadFixture(const std::string& path);

  // The script of every group made from now on, or of the group with this handle (handles are
  // given out from 1 on, in order).
  void SetGroupScript(const TGroupScript& script) { defaultGroupScript_ = script; }
  void SetGroupScript(int32_t handle, const TGroupScript& script) { groupScripts_[handle] = script; }

  // ---- Recording ----
  // Every request sent or queued, in call order, refused ones included.
  const std::vector<TSentRequest>& Requests() const { return requests_; }
  // The handles passed to FreeBatch, in call order.
  const std::vector<int32_t>& FreedGroups() const { return freed_; }
  // Every call as one text, in order: "NewRequest(NR009)", "SendRequest(NR005)->0",
  // "NewBatch()->1", "AddToBatch(1,NR009)->0", "GetBatchReply(1)->0,NR009,pending 1" (or
  // "...->0,none,pending 1" for an empty poll), "FreeBatch(1)", "GetErrorInfo()".
  const std::vector<std::string>& Calls() const { return calls_; }
  // Called with each call's text right after it is recorded (to see what else happened then).
  void SetCallHook(std::function<void(const std::string&)> hook) { hook_ = std::move(hook); }
  void ClearRecording();

  // INetManager
  void GetErrorInfo(IErrorInfo** out) override;
  int32_t SendRequest(INetRequest* request) override;
  void NewRequest(const WideString& code, INetRequest** out) override;
  int32_t NewBatch() override;
  int32_t AddToBatch(int32_t handle, INetRequest* request) override;
  int32_t GetBatchReply(int32_t handle, INetRequest** out, int32_t& pending) override;
  void FreeBatch(int32_t handle) override;

 private:
  struct TQueued {
    ComPtr<INetRequest> Request;
    TNetReply Reply;
    bool HandedOut = false;
  };
  struct TGroup {
    TGroupScript Script;
    std::vector<TQueued> Queue;
    int32_t Adds = 0;
    int32_t Polls = 0;
  };

  int32_t Fail(const WideString& reason);
  void Record(std::string call);
  int32_t Outstanding(const TGroup& g) const;
  int32_t NextToHandOut(const TGroup& g) const;

  std::shared_ptr<TNetTransport> transport_;
  TScriptedTransport* script_ = nullptr;  // the transport itself when it is our own
  ComPtr<IErrorInfo> lastError_;
  TGroupScript defaultGroupScript_;
  std::map<int32_t, TGroupScript> groupScripts_;
  std::map<int32_t, TGroup> groups_;
  int32_t nextHandle_ = 1;
  std::vector<TSentRequest> requests_;
  std::vector<int32_t> freed_;
  std::vector<std::string> calls_;
  std::function<void(const std::string&)> hook_;
};

// The host's side of a request made by TScriptedNetManager::NewRequest: its code, body and
// reply as the host keeps them. Not known to the library.
struct IHostNetRequest : IInterface {
  static constexpr TGUID IID = GuidFromText("{9B1F6C2E-4D7A-4E83-B5C1-7A0E2D9F3B64}");
  using Parent = IInterface;

  virtual const WideString& Code() = 0;
  virtual const WideString& Body() = 0;
  virtual void SetResponse(const WideString& text) = 0;
};

}  // namespace tarnwick::refhost
