/*
 * Stands in for a remote service: it answers requests from recorded replies and logs what the
 * caller did. A transport turns a request's code and body into a reply, by default through the
 * first fitting rule. SendRequest puts that reply on the request at once, while AddToBatch fetches
 * it but keeps it in the group until GetBatchReply hands the request out, as the group's script
 * directs. Failing calls return -1 and leave their reason in lastError_, where the next failure
 * replaces it. Rules and group scripts must be in place before the requests and groups meant to
 * use them.
 */
#include "rh_NetManager.h"

#include "../src/platform/p_Exceptions.h"
#include "rh_AppServices.h"
#include "rh_ErrorInfo.h"

namespace tarnwick::refhost {
namespace {

// ---- Requests ----

class TNetRequest final : public TInterfacedImpl<INetRequest, IHostNetRequest> {
 public:
  // The code is fixed for the life of the request. The response stays empty until the manager
  // calls SetResponse, which it does only after a successful exchange.
  explicit TNetRequest(WideString code) : code_(std::move(code)) {}

  // INetRequest
  void GetResponse(WideString& out) override { out = response_; }
  void SetRequestData(const WideString& text) override { body_ = text; }

  // IHostNetRequest
  const WideString& Code() override { return code_; }
  // Refers to the live text, so a later SetRequestData shows through it; the entries in requests_
  // are copies and keep what was sent.
  const WideString& Body() override { return body_; }
  void SetResponse(const WideString& text) override { response_ = text; }

 private:
  WideString code_;
  WideString body_;
  WideString response_;
};

std::string Utf8(const WideString& s) { return ToAnsi(s); }

// ---- Fixture reading ----

[[noreturn]] void FixtureFault(const WideString& where, const char16_t* what) {
  // An empty place is dropped together with its colon, as for a fault in the root value.
  // LoadFixture catches the exception and puts the file path in front.
  throw Exception(u"网络应答样本格式错误：" + (where.empty() ? WideString() : where + u"：") + what);
}

// A missing member and one of the wrong type end in the same fault, with a path such as
// "replies.NR038.replyText".
WideString TextMember(ISuperObject* o, const char16_t* key, const WideString& where) {
  ComPtr<ISuperObject> v = o->Get(key);
  if (!v || v->DataType() != TJsonType::String) FixtureFault(where + u"." + key, u"应为文本");
  return v->AsString();
}

// Takes the value itself, not a key, so that array elements and object members can share it. A
// null pointer is reported before DataType is called on it.
int32_t IntMember(ISuperObject* v, const WideString& where) {
  if (!v || v->DataType() != TJsonType::Number) FixtureFault(where, u"应为整数");
  return static_cast<int32_t>(v->AsInteger());
}

// One reply of a rule: exactly one of "reply", "replyText", "fail".
TNetReply ReadReply(ISuperObject* o, const WideString& where) {
  const bool hasReply = o->Has(u"reply"), hasText = o->Has(u"replyText"), hasFail = o->Has(u"fail");
  // Adding the flags rejects a rule without an answer (0) as well as one with "reply" beside
  // "fail" (2).
  if (int(hasReply) + int(hasText) + int(hasFail) != 1) FixtureFault(where, u"应恰有 reply、replyText、fail 之一");
  if (hasReply) {
    ComPtr<ISuperObject> reply = o->Get(u"reply");
    // Responses travel as text, so the JSON value is written out again; a null pointer becomes the
    // text null.
    return TNetReply::Answer(reply ? reply->AsJSon() : WideString(u"null"));
  }
  if (hasText) return TNetReply::Answer(TextMember(o, u"replyText", where));
  return TNetReply::Failure(TextMember(o, u"fail", where));
}

TReplyRule ReadRule(const WideString& code, ISuperObject* o, const WideString& where) {
  if (o->DataType() != TJsonType::Object) FixtureFault(where, u"应为对象");
  TReplyRule rule;
  rule.Code = code;
  // Without "when" the predicate stays empty, which Exchange takes as accepting every body.
  if (ComPtr<ISuperObject> when = o->Get(u"when")) {
    if (when->DataType() != TJsonType::Object) FixtureFault(where + u".when", u"应为对象");
    std::vector<WideString> contains, absent;
    if (when->Has(u"bodyContains")) contains.push_back(TextMember(when.get(), u"bodyContains", where + u".when"));
    if (when->Has(u"bodyNotContains")) absent.push_back(TextMember(when.get(), u"bodyNotContains", where + u".when"));
    // The lists are captured by copy because they end with this block, while the rule lives on in
    // the transport. If both conditions are given, both must hold; if neither is, the loops do
    // nothing and every body fits.
    rule.When = [contains, absent](const WideString& body) {
      for (const WideString& c : contains)
        if (body.find(c) == WideString::npos) return false;
      for (const WideString& a : absent)
        if (body.find(a) != WideString::npos) return false;
      return true;
    };
  }
  // With a "sequence" present, answers written beside it are not read. A sequence of one item
  // repeats for every request, since Exchange goes by the number of replies.
  if (ComPtr<ISuperObject> seq = o->Get(u"sequence")) {
    if (seq->DataType() != TJsonType::Array || seq->Length() == 0) FixtureFault(where + u".sequence", u"应为非空数组");
    for (int32_t i = 0; i < seq->Length(); ++i) {
      const WideString at = where + u".sequence[" + ToWide(std::to_string(i)) + u"]";
      ComPtr<ISuperObject> item = seq->At(i);
      if (item->DataType() != TJsonType::Object) FixtureFault(at, u"应为对象");
      rule.Replies.push_back(ReadReply(item.get(), at));
    }
  } else {
    rule.Replies.push_back(ReadReply(o, where));
  }
  return rule;
}

// Starts from the default values, so a member left out of "groups" gets its default and not the
// value of a fixture loaded earlier.
TGroupScript ReadGroupScript(ISuperObject* o) {
  const WideString where = u"groups";
  if (o->DataType() != TJsonType::Object) FixtureFault(where, u"应为对象");
  TGroupScript s;
  if (ComPtr<ISuperObject> order = o->Get(u"order")) {
    if (order->DataType() == TJsonType::Array) {
      s.Order = TGroupScript::TOrder::Given;
      for (int32_t i = 0; i < order->Length(); ++i) s.Given.push_back(IntMember(order->At(i).get(), where + u".order"));
    } else if (order->DataType() == TJsonType::String && order->AsString() == u"fifo") {
      s.Order = TGroupScript::TOrder::Fifo;
    } else if (order->DataType() == TJsonType::String && order->AsString() == u"reversed") {
      s.Order = TGroupScript::TOrder::Reversed;
    } else {
      FixtureFault(where + u".order", u"应为 \"fifo\"、\"reversed\" 或位置数组");
    }
  }
  if (ComPtr<ISuperObject> polls = o->Get(u"emptyPolls")) {
    if (polls->DataType() != TJsonType::Array) FixtureFault(where + u".emptyPolls", u"应为数组");
    for (int32_t i = 0; i < polls->Length(); ++i)
      s.EmptyPolls.insert(IntMember(polls->At(i).get(), where + u".emptyPolls"));
  }
  if (ComPtr<ISuperObject> pending = o->Get(u"pending")) {
    if (pending->DataType() != TJsonType::Object) FixtureFault(where + u".pending", u"应为对象");
    for (int32_t i = 0; i < pending->MemberCount(); ++i) {
      const WideString name = pending->MemberName(i);
      // JSON member names are texts, so the name is parsed as JSON itself to get the call number:
      // {"1": 2} stores PendingAt[1] = 2, and the first poll then answers pending 2.
      ComPtr<ISuperObject> call = ParseJson(name);
      s.PendingAt[IntMember(call.get(), where + u".pending." + name)] =
          IntMember(pending->Get(name).get(), where + u".pending." + name);
    }
  }
  if (o->Has(u"failAtPoll")) s.FailAtPoll = IntMember(o->Get(u"failAtPoll").get(), where + u".failAtPoll");
  if (o->Has(u"pollFailText")) s.PollFailText = TextMember(o, u"pollFailText", where);
  if (o->Has(u"failAtAdd")) s.FailAtAdd = IntMember(o->Get(u"failAtAdd").get(), where + u".failAtAdd");
  if (o->Has(u"addFailText")) s.AddFailText = TextMember(o, u"addFailText", where);
  return s;
}

}  // namespace

// ---- Transport ----

TNetTransport::~TNetTransport() = default;

TScriptedTransport::TScriptedTransport() = default;
TScriptedTransport::~TScriptedTransport() = default;

TScriptedTransport& TScriptedTransport::AddRule(TReplyRule rule) {
  // Exchange would treat a rule without replies as a sequence already used up, so it is refused on
  // entry.
  if (rule.Replies.empty()) throw Exception(WideString(u"应答规则没有应答"));
  rules_.push_back({std::move(rule), 0});
  return *this;
}

TScriptedTransport& TScriptedTransport::AddReply(const WideString& code, const WideString& replyText) {
  // The nullptr leaves the rule without a predicate. It then accepts every body and hides all
  // rules added later for the same code.
  return AddRule({code, nullptr, {TNetReply::Answer(replyText)}});
}

TScriptedTransport& TScriptedTransport::AddFailure(const WideString& code, const WideString& errorText) {
  return AddRule({code, nullptr, {TNetReply::Failure(errorText)}});
}

TScriptedTransport& TScriptedTransport::AddSequence(const WideString& code, std::vector<TNetReply> replies) {
  return AddRule({code, nullptr, std::move(replies)});
}

TScriptedTransport& TScriptedTransport::AddReplyWhen(const WideString& code,
                                                     std::function<bool(const WideString&)> when, TNetReply reply) {
  return AddRule({code, std::move(when), {std::move(reply)}});
}

void TScriptedTransport::AddFixtureReplies(ISuperObject* replies) {
  // A fixture may hold only "groups"; nothing is added then.
  if (!replies) return;
  if (replies->DataType() != TJsonType::Object) FixtureFault(u"replies", u"应为对象");
  // Read everything first, so that a faulty fixture adds nothing.
  std::vector<TReplyRule> read;
  for (int32_t i = 0; i < replies->MemberCount(); ++i) {
    const WideString code = replies->MemberName(i);
    ComPtr<ISuperObject> v = replies->Get(code);
    const WideString where = u"replies." + code;
    // An array gives several rules for one code, kept in file order because Exchange stops at the
    // first that fits.
    if (v->DataType() == TJsonType::Array) {
      for (int32_t k = 0; k < v->Length(); ++k)
        read.push_back(ReadRule(code, v->At(k).get(), where + u"[" + ToWide(std::to_string(k)) + u"]"));
    } else {
      read.push_back(ReadRule(code, v.get(), where));
    }
  }
  for (TReplyRule& r : read) AddRule(std::move(r));
}

TNetReply TScriptedTransport::Exchange(const WideString& code, const WideString& body) {
  // Tells the two failures at the end apart: rules exist for the code but none fits the body, or
  // the code has no rules.
  bool any = false;
  for (TRuleState& s : rules_) {
    if (s.Rule.Code != code) continue;
    any = true;
    if (s.Rule.When && !s.Rule.When(body)) continue;
    if (s.Rule.Replies.size() == 1) return s.Rule.Replies.front();
    // Served advances once per request that reaches this rule. With two replies, the first two
    // requests get entries 0 and 1 and the third gets the failure below; later rules are not tried
    // after a sequence runs out.
    if (s.Served < s.Rule.Replies.size()) return s.Rule.Replies[s.Served++];
    return TNetReply::Failure(u"请求" + code + u"的录制应答已用完");
  }
  if (any) return TNetReply::Failure(u"请求" + code + u"没有与请求内容相符的录制应答");
  return TNetReply::Failure(u"请求" + code + u"没有录制应答");
}

// ---- The manager ----

TScriptedNetManager::TScriptedNetManager() {
  auto own = std::make_shared<TScriptedTransport>();
  // The pointer must be taken before the move empties own. It stays valid because transport_ holds
  // the object as long as the manager lives.
  script_ = own.get();
  transport_ = std::move(own);
  // Gives GetErrorInfo an object to hand out before anything has failed.
  lastError_ = MakeObject<TErrorInfo>();
}

TScriptedNetManager::TScriptedNetManager(std::shared_ptr<TNetTransport> transport) : transport_(std::move(transport)) {
  if (!transport_) throw Exception(WideString(u"网络管理组件没有传输通道"));
  // Null for any other kind of transport; Script() then raises, and LoadFixture with it.
  script_ = dynamic_cast<TScriptedTransport*>(transport_.get());
  lastError_ = MakeObject<TErrorInfo>();
}

TScriptedNetManager::~TScriptedNetManager() = default;

TScriptedTransport& TScriptedNetManager::Script() {
  if (!script_) throw Exception(WideString(u"网络管理组件使用的不是录制应答"));
  return *script_;
}

void TScriptedNetManager::LoadFixture(const std::string& path) {
  ComPtr<ISuperObject> root = ReadJsonFixture(path);
  try {
    if (root->DataType() != TJsonType::Object) FixtureFault(u"", u"文件应为一个 JSON 对象");
    // Parsed into a local copy and stored last, after the replies went in. A fault in either
    // member thus leaves both the rules and the default script unchanged.
    TGroupScript groups = defaultGroupScript_;
    if (ComPtr<ISuperObject> g = root->Get(u"groups")) groups = ReadGroupScript(g.get());
    Script().AddFixtureReplies(root->Get(u"replies").get());
    defaultGroupScript_ = groups;
  } catch (const Exception& e) {
    throw Exception(ToWide(path) + u"：" + e.Message());
  }
}

// Empties only the logs. Open groups, the handle counter, the progress of sequences and the last
// error carry on.
void TScriptedNetManager::ClearRecording() {
  requests_.clear();
  freed_.clear();
  calls_.clear();
}

void TScriptedNetManager::Record(std::string call) {
  calls_.push_back(std::move(call));
  // The text is stored first, so a hook that looks at Calls() finds this call at the end.
  if (hook_) hook_(calls_.back());
}

int32_t TScriptedNetManager::Fail(const WideString& reason) {
  // Each failure gets a new object, so error info handed out earlier keeps its own text.
  ComPtr<IErrorInfo> info = MakeObject<TErrorInfo>();
  info->AddError(kErrBusiness, reason);
  lastError_ = info;
  return -1;
}

void TScriptedNetManager::GetErrorInfo(IErrorInfo** out) {
  Record("GetErrorInfo()");
  lastError_.copy_to(out);
}

// detach gives the new object's reference to the caller, who has to release it.
void TScriptedNetManager::NewRequest(const WideString& code, INetRequest** out) {
  Record("NewRequest(" + Utf8(code) + ")");
  *out = MakeObject<TNetRequest>(code).detach();
}

int32_t TScriptedNetManager::SendRequest(INetRequest* request) {
  ComPtr<IHostNetRequest> own = QueryAs<IHostNetRequest>(request);
  int32_t result;
  // A request made elsewhere has no code or body to read here, so the call is logged with "?" and
  // adds nothing to requests_.
  if (!own) {
    result = Fail(u"请求不是本网络管理组件创建的");
    Record("SendRequest(?)->" + std::to_string(result));
    return result;
  }
  const TNetReply reply = transport_->Exchange(own->Code(), own->Body());
  if (reply.Ok) {
    own->SetResponse(reply.Text);
    result = 0;
  } else {
    result = Fail(reply.Error);
  }
  requests_.push_back({own->Code(), own->Body(), TSendMode::Sync, 0, result});
  Record("SendRequest(" + Utf8(own->Code()) + ")->" + std::to_string(result));
  return result;
}

int32_t TScriptedNetManager::NewBatch() {
  const int32_t handle = nextHandle_++;
  TGroup& g = groups_[handle];
  auto scripted = groupScripts_.find(handle);
  // The group gets its own copy, so SetGroupScript does not change groups already open. A script
  // set for handle 2 reaches the second group made; handles only count up, and a freed one does
  // not return.
  g.Script = scripted != groupScripts_.end() ? scripted->second : defaultGroupScript_;
  Record("NewBatch()->" + std::to_string(handle));
  return handle;
}

int32_t TScriptedNetManager::AddToBatch(int32_t handle, INetRequest* request) {
  ComPtr<IHostNetRequest> own = QueryAs<IHostNetRequest>(request);
  const std::string code = own ? Utf8(own->Code()) : "?";
  auto it = groups_.find(handle);
  int32_t result = 0;
  if (!own) {
    result = Fail(u"请求不是本网络管理组件创建的");
  } else if (it == groups_.end()) {
    result = Fail(u"批量请求" + ToWide(std::to_string(handle)) + u"不存在");
  } else {
    TGroup& g = it->second;
    // Counted before the comparison, so the default FailAtAdd of 0 cannot match. A refused add
    // still counts but takes no queue position and does not reach the transport: with FailAtAdd 2,
    // the third add lands at position 1.
    ++g.Adds;
    if (g.Adds == g.Script.FailAtAdd) {
      result = Fail(g.Script.AddFailText);
    } else {
      // Queued requests leave at once; their replies wait in the group until handed out.
      g.Queue.push_back({request, transport_->Exchange(own->Code(), own->Body()), false});
    }
  }
  // Result is what this call answered. A request whose exchange failed is listed with 0 here, and
  // its failure comes out of GetBatchReply.
  if (own) requests_.push_back({own->Code(), own->Body(), TSendMode::Queued, handle, result});
  Record("AddToBatch(" + std::to_string(handle) + "," + code + ")->" + std::to_string(result));
  return result;
}

int32_t TScriptedNetManager::Outstanding(const TGroup& g) const {
  int32_t n = 0;
  for (const TQueued& q : g.Queue) n += q.HandedOut ? 0 : 1;
  return n;
}

// Entries stay in the queue after they are handed out and are only flagged, so the positions in
// Given keep their meaning.
int32_t TScriptedNetManager::NextToHandOut(const TGroup& g) const {
  const int32_t size = static_cast<int32_t>(g.Queue.size());
  switch (g.Script.Order) {
    case TGroupScript::TOrder::Reversed:
      for (int32_t i = size - 1; i >= 0; --i)
        if (!g.Queue[i].HandedOut) return i;
      return -1;
    case TGroupScript::TOrder::Given:
      // Positions outside the queue or already handed out are skipped. Given {2, 0} with three
      // requests yields 2, then 0, and the fall through to queue order yields 1.
      for (int32_t i : g.Script.Given)
        if (i >= 0 && i < size && !g.Queue[i].HandedOut) return i;
      [[fallthrough]];
    case TGroupScript::TOrder::Fifo:
      for (int32_t i = 0; i < size; ++i)
        if (!g.Queue[i].HandedOut) return i;
      return -1;
  }
  return -1;
}

int32_t TScriptedNetManager::GetBatchReply(int32_t handle, INetRequest** out, int32_t& pending) {
  *out = nullptr;
  pending = 0;
  auto it = groups_.find(handle);
  if (it == groups_.end()) {
    const int32_t result = Fail(u"批量请求" + ToWide(std::to_string(handle)) + u"不存在");
    Record("GetBatchReply(" + std::to_string(handle) + ")->" + std::to_string(result));
    return result;
  }
  TGroup& g = it->second;
  const int32_t poll = ++g.Polls;
  int32_t result = 0;
  std::string handed = "none";
  // A scripted failure takes precedence and hands out nothing, so the request that was due waits
  // for a later poll.
  if (poll == g.Script.FailAtPoll) {
    result = Fail(g.Script.PollFailText);
  } else if (Outstanding(g) > 0 && !g.Script.EmptyPolls.count(poll)) {
    // Outstanding being above 0 guarantees that NextToHandOut finds an entry; otherwise its -1
    // would be used as an index.
    TQueued& q = g.Queue[NextToHandOut(g)];
    // Set before the reply is looked at, so a failed exchange is reported once and also lowers the
    // pending count.
    q.HandedOut = true;
    ComPtr<IHostNetRequest> own = QueryAs<IHostNetRequest>(q.Request.get());
    handed = Utf8(own->Code());
    if (q.Reply.Ok) {
      own->SetResponse(q.Reply.Text);
      q.Request.copy_to(out);
    } else {
      // A request whose exchange failed surfaces as the failure of the call that reaches it.
      result = Fail(q.Reply.Error);
    }
  }
  // Counted after the hand-out: the first ordinary poll of three requests answers 2. A scripted
  // value replaces the count even when the poll failed.
  pending = Outstanding(g);
  if (auto p = g.Script.PendingAt.find(poll); p != g.Script.PendingAt.end()) pending = p->second;
  Record("GetBatchReply(" + std::to_string(handle) + ")->" + std::to_string(result) + "," + handed + ",pending " +
         std::to_string(pending));
  return result;
}

// Drops the group with its queued requests and unread replies. An unknown handle erases nothing
// but is still logged.
void TScriptedNetManager::FreeBatch(int32_t handle) {
  groups_.erase(handle);
  freed_.push_back(handle);
  Record("FreeBatch(" + std::to_string(handle) + ")");
}

}  // namespace tarnwick::refhost
