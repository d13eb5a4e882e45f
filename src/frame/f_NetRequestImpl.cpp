// The remote request procedure.
#include "f_NetRequestImpl.h"

#include <algorithm>
#include <map>

#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_NetMgrIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../platform/p_Exceptions.h"
#include "f_CommonIntf.h"
#include "f_ProgressImpl.h"
#include "f_ServiceIntf.h"

namespace tarnwick {

// ---- Bodies as JSON objects ----

ComPtr<ISuperObject> NewBodyObject() {
  ComPtr<ISuperObject> body = ParseJson(std::u16string_view(u"{}"));
  if (!body) throw Exception(WideString(u"无法建立请求报文"));
  return body;
}

// A nil body becomes the JSON text null, so the caller gets valid JSON either way.
WideString BodyText(ISuperObject* body) { return body ? body->AsJSon() : WideString(u"null"); }

// True unless the host's options exist and option 0 is set; without options the member is sent.
// Both PutTzdwdjxh overloads ask here, so object bodies and text-piece bodies follow the same
// rule.
bool BodyCarriesTzdwdjxh() {
  ComPtr<IAppOptions> options = GetAppOptions();
  return !(options && options->GetOption(0));
}

void PutTzdwdjxh(ISuperObject* body, const WideString& djxh) {
  if (BodyCarriesTzdwdjxh()) body->Put(u"tzdwdjxh", NewJsonString(djxh).get());
}

// ---- The person list ----

std::optional<WideString> FindZrrdah(const WideString& nsrid) {
  ComPtr<ITaxNsrManager> nsrs = Required(GetTaxNsrManager(), u"纳税人信息管理组件");
  ComPtr<INsrItem> person;
  nsrs->FindNsrByNSRID(nsrid, person.put());
  if (!person) return std::nullopt;
  WideString zrrdah;
  person->GetZrrdah(zrrdah);
  return zrrdah;
}

// An unknown nsrid is skipped without an error, so the list may be shorter than nsrids and its
// positions need not match.
ComPtr<ISuperObject> ZrrdahList(const std::vector<WideString>& nsrids) {
  ComPtr<ISuperObject> list = NewJsonArray();
  for (const WideString& nsrid : nsrids) {
    if (std::optional<WideString> zrrdah = FindZrrdah(nsrid)) list->Add(JsonFileNumber(*zrrdah).get());
  }
  return list;
}

// ---- Bodies from text pieces ----

void TTextPieceObject::Key(std::u16string_view key) {
  // Writes the comma before every member but the first, so the pieces need no trimming: a then b
  // gives "a":1,"b":2. A value must follow each call, and a repeated key is not detected.
  if (members_++ > 0) pieces_ += u',';
  pieces_ += JsonQuote(key);
  pieces_ += u':';
}

TTextPieceObject& TTextPieceObject::Add(std::u16string_view key, std::u16string_view value) {
  Key(key);
  pieces_ += JsonQuote(value);
  return *this;
}

TTextPieceObject& TTextPieceObject::AddList(std::u16string_view key, const std::vector<WideString>& values) {
  Key(key);
  pieces_ += u'[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) pieces_ += u',';
    pieces_ += JsonQuote(values[i]);
  }
  pieces_ += u']';
  return *this;
}

// Nullopt tells Run that this batch has nothing to send; EmptyBodyFails then decides whether the
// batch is skipped or the whole call ends.
std::optional<WideString> TTextPieceObject::Body() const {
  if (Empty()) return std::nullopt;
  return Text();
}

void PutTzdwdjxh(TTextPieceObject& body, const WideString& djxh) {
  if (BodyCarriesTzdwdjxh()) body.Add(u"tzdwdjxh", djxh);
}

void TTextPieceArray::Add(const TTextPieceObject& element) {
  if (count_++ > 0) pieces_ += u',';
  pieces_ += element.Text();
}

std::optional<WideString> TTextPieceArray::Body() const {
  if (Empty()) return std::nullopt;
  return Text();
}

// ---- Replies ----

ComPtr<ISuperObject> DataReply(const WideString& replyText, TDataKind kind) {
  // There are three outcomes: a malformed reply raises, a null data gives nil, and anything else
  // is returned. The null test comes before the kind tests, so a null data is accepted for every
  // kind.
  ComPtr<ISuperObject> reply = ParseJson(std::u16string_view(replyText));
  if (!reply) throw Exception(WideString(u"远程服务的应答不是JSON文本"));
  if (reply->DataType() != TJsonType::Object || !reply->Has(u"data"))
    throw Exception(WideString(u"远程服务的应答没有data"));
  ComPtr<ISuperObject> data = reply->Get(u"data");
  if (!data || data->DataType() == TJsonType::Null) return nullptr;
  if (kind == TDataKind::Object && data->DataType() != TJsonType::Object)
    throw Exception(WideString(u"远程服务的应答中data不是对象"));
  if (kind == TDataKind::Array && data->DataType() != TJsonType::Array)
    throw Exception(WideString(u"远程服务的应答中data不是数组"));
  return data;
}

// ---- The network manager ----

WideString NetErrorText(INetManager* net) {
  WideString text;
  if (!net) return text;
  ComPtr<IErrorInfo> info;
  net->GetErrorInfo(info.put());
  if (info) info->GetErrorText(text);
  return text;
}

// ---- The procedure ----

namespace {

// Sends one request and waits. True: answered, `reply` holds the reply text. False: the
// network manager refused; its error information holds the reason and `reply` is empty.
bool NetRequest(INetManager* net, const WideString& code, const WideString& body, WideString& reply) {
  reply.clear();
  ComPtr<INetRequest> request;
  net->NewRequest(code, request.put());
  if (!request) throw Exception(u"无法建立请求" + code);
  request->SetRequestData(body);
  if (net->SendRequest(request.get()) != 0) return false;
  request->GetResponse(reply);
  return true;
}

// One request group of an operation. Open asks the network manager for the group; Free hands it
// back once (later calls and the destructor do nothing more), so that it can be freed at the
// right moment of the closing steps and still be safe on every way out.
class TRequestGroup {
 public:
  explicit TRequestGroup(INetManager* net) : net_(net) {}
  ~TRequestGroup();
  TRequestGroup(const TRequestGroup&) = delete;
  TRequestGroup& operator=(const TRequestGroup&) = delete;

  void Open();
  // Queues one request in the group. False: the network manager refused (reason in its error
  // information). `tag` is the caller's number for the request and comes back with its answer.
  bool Add(const WideString& code, const WideString& body, int32_t tag);
  int32_t Queued() const { return static_cast<int32_t>(queued_.size()); }

  enum class TCollect { Done, Failed, Stopped };
  // Asks for answers until the network manager reports none pending. Each request handed out is
  // given to `onAnswer` with its reply text and its tag (-1 for a request not queued here); a
  // call that hands out none only waits. Failed: a call answered other than 0 (reason in the
  // manager's error information). Stopped: `onAnswer` answered false.
  TCollect Collect(const std::function<bool(const WideString& reply, int32_t tag)>& onAnswer);

  void Free();

 private:
  ComPtr<INetManager> net_;
  bool open_ = false;
  int32_t handle_ = 0;
  std::map<INetRequest*, int32_t> tags_;
  std::vector<ComPtr<INetRequest>> queued_;  // keeps the requests (and their addresses) alive
};

TRequestGroup::~TRequestGroup() {
  try {
    Free();
  } catch (...) {
    // A group that cannot be handed back is the host's to forget; a destructor must not throw.
  }
}

void TRequestGroup::Open() {
  if (open_) return;
  // The flag is set only once NewBatch has returned, so if that call raises, Free has no handle to
  // give back.
  handle_ = net_->NewBatch();
  open_ = true;
}

bool TRequestGroup::Add(const WideString& code, const WideString& body, int32_t tag) {
  Open();
  ComPtr<INetRequest> request;
  net_->NewRequest(code, request.put());
  if (!request) throw Exception(u"无法建立请求" + code);
  request->SetRequestData(body);
  if (net_->AddToBatch(handle_, request.get()) != 0) return false;
  // The tag is filed under the request's address, which must be read before the move below empties
  // the pointer. Keeping the reference in queued_ stops that address from being reused while
  // Collect still looks answers up by it.
  tags_[request.get()] = tag;
  queued_.push_back(std::move(request));
  return true;
}

TRequestGroup::TCollect TRequestGroup::Collect(
    const std::function<bool(const WideString& reply, int32_t tag)>& onAnswer) {
  Open();
  int32_t pending = 0;
  do {
    ComPtr<INetRequest> answered;
    // Reset on each round, so a count left from the round before cannot keep the loop running.
    pending = 0;
    if (net_->GetBatchReply(handle_, answered.put(), pending) != 0) return TCollect::Failed;
    // In a do-while loop, continue goes to the condition: with pending at 0 and no answer the loop
    // ends as Done, otherwise it asks again.
    if (!answered) continue;  // the host is still waiting for answers
    WideString reply;
    answered->GetResponse(reply);
    auto known = tags_.find(answered.get());
    // An answer whose request is not in tags_ is handed on with tag -1. Answers applied before a
    // stop or a failure stay applied.
    if (!onAnswer(reply, known != tags_.end() ? known->second : -1)) return TCollect::Stopped;
  } while (pending != 0);
  return TCollect::Done;
}

void TRequestGroup::Free() {
  if (!open_) return;
  // Cleared before the call, so a FreeBatch that raises is not repeated when the destructor calls
  // Free again.
  open_ = false;
  net_->FreeBatch(handle_);
}

// The message with its one "%s" replaced by the reason; a message without one stands alone.
WideString FillMessage(const WideString& message, const WideString& reason) {
  // Only the first "%s" is replaced, and the reason goes in as it is, so a "%s" inside the reason
  // is not expanded.
  const size_t at = message.find(u"%s");
  if (at == WideString::npos) return message;
  WideString r = message;
  r.replace(at, 2, reason);
  return r;
}

WideString Bracketed(const AnsiString& method) { return u"[" + ToWide(method) + u"]"; }

// What the error information gets when the network manager fails.
void ReportNetError(const WideString& message, IErrorInfo* errors, INetManager* net, const WideString& reason) {
  // With a message the caller gets one business error containing the reason; without one, the
  // manager's own collection is handed to AddErrors.
  if (!errors) return;
  if (!message.empty()) {
    errors->AddError(kErrBusiness, FillMessage(message, reason));
  } else {
    ComPtr<IErrorInfo> info;
    net->GetErrorInfo(info.put());
    errors->AddErrors(info.get());
  }
}

// A send or queueing the network manager refused.
void ReportSendFailure(const TRemoteCall& call, IErrorInfo* errors, INetManager* net) {
  const WideString reason = NetErrorText(net);
  ReportNetError(call.Message, errors, net, reason);
  // The error information has been filled by now in either case; the flag governs only the log
  // line.
  if (call.LogSendFailure) LogError(Bracketed(call.SendTag.empty() ? call.Tag : call.SendTag) + u"  " + reason);
}

// A collecting call that failed: no tag in the log line.
void ReportCollectFailure(const TRemoteCall& call, IErrorInfo* errors, INetManager* net) {
  const WideString reason = NetErrorText(net);
  ReportNetError(call.CollectMessage.empty() ? call.Message : call.CollectMessage, errors, net, reason);
  LogError(reason);
}

void ReportException(const TRemoteCall& call, IErrorInfo* errors, const WideString& message) {
  // The log line is written in every case, while the error information gets the same text only
  // when the call asks for it.
  const WideString text = Bracketed(call.Tag) + message;
  LogError(text);
  if (call.ReportExceptions && errors) errors->AddError(kErrException, text);
}

TBatch BatchAt(int32_t index, int32_t batchSize, int32_t itemCount) {
  // A size of zero or less puts all items into one batch. With 25 items in tens, index 2 starts at
  // 20 and holds min(10, 5) = 5 items.
  const int32_t size = batchSize > 0 ? batchSize : itemCount;
  const int32_t first = index * size;
  return {index, first, std::min(size, itemCount - first)};
}

int32_t BatchCount(int32_t batchSize, int32_t itemCount) {
  if (itemCount <= 0) return 0;
  if (batchSize <= 0) return 1;
  // Rounds up: 25 items in tens give (25 + 9) / 10 = 3. With no items there are no batches, so Run
  // sends nothing and succeeds.
  return (itemCount + batchSize - 1) / batchSize;
}

[[nodiscard]] bool Run(const TRemoteCall& call, IErrorInfo* errors, IProgressView* progress, int32_t itemCount,
                       const TBodyBuilder& body, const TReplyApplier& apply) {
  ComPtr<INetManager> net = Required(GetNetManager(), u"网络管理组件");

  // The group is declared before the display so that it outlives it: the display's closing
  // steps hand the group back (after the final position, before the display is hidden), and
  // without a display the closing object below does it as the scope ends.
  TRequestGroup group(net.get());
  const std::function<void()> handBack = [&] {
    if (call.Way == TSendWay::Queued)
      group.Free();
    else if (call.FreeGroupZeroWhenSync)
      net->FreeBatch(0);
  };
  std::optional<TProgressRun> run;
  if (!call.ProgressText.empty()) {
    run.emplace(progress, call.ProgressText);
    run->BeforeHide(handBack);
  }
  struct TClosing {
    const std::function<void()>* action;
    ~TClosing() {
      try {
        if (action) (*action)();
      } catch (...) {}
    }
  } closing{run ? nullptr : &handBack};
  if (run && call.FirstPosition) run->Start(*call.FirstPosition);

  if (call.Way == TSendWay::Queued) group.Open();
  const int32_t batches = BatchCount(call.BatchSize, itemCount);
  for (int32_t i = 0; i < batches; ++i) {
    const TBatch batch = BatchAt(i, call.BatchSize, itemCount);
    if (run && call.Step) run->Step(*call.Step);
    const std::optional<WideString> text = body(batch);
    if (!text) {
      if (call.EmptyBodyFails) return false;
      continue;
    }
    if (call.Way == TSendWay::Sync) {
      WideString reply;
      if (!NetRequest(net.get(), call.Code, *text, reply)) {
        ReportSendFailure(call, errors, net.get());
        return false;
      }
      if (!apply(reply, batch)) return false;
    } else if (!group.Add(call.Code, *text, i)) {
      ReportSendFailure(call, errors, net.get());
      return false;
    }
  }

  if (call.Way == TSendWay::Queued && group.Queued() > 0) {
    const TRequestGroup::TCollect collected = group.Collect([&](const WideString& reply, int32_t tag) {
      const TBatch batch = tag >= 0 ? BatchAt(tag, call.BatchSize, itemCount) : TBatch{-1, 0, itemCount};
      return apply(reply, batch);
    });
    if (collected == TRequestGroup::TCollect::Failed) {
      ReportCollectFailure(call, errors, net.get());
      return false;
    }
    if (collected == TRequestGroup::TCollect::Stopped) return false;
  }
  return true;
}

}  // namespace

bool SendRequests(const TRemoteCall& call, IErrorInfo* errors, IProgressView* progress, int32_t itemCount,
                  const TBodyBuilder& body, const TReplyApplier& apply) {
  if (call.ExceptionsEscape) return Run(call, errors, progress, itemCount, body, apply);
  try {
    return Run(call, errors, progress, itemCount, body, apply);
  } catch (...) {
    try {
      ReportException(call, errors, CurrentExceptionMessage());
    } catch (...) {}
  }
  return false;
}

bool SendRequests(const TRemoteCall& call, IErrorInfo* errors, IProgressView* progress, int32_t itemCount,
                  const TBodyBuilder& body, const TAnswerApplier& apply) {
  // The answer of one request: its "data" applied, or skipped when it is no answer.
  const TReplyApplier applyData = [&](const WideString& reply, const TBatch& batch) {
    ComPtr<ISuperObject> data = DataReply(reply, call.Data);
    if (!data && !call.ApplyNoAnswer) return true;
    return apply(data.get(), batch);
  };
  return SendRequests(call, errors, progress, itemCount, body, applyData);
}

bool SendOneRequest(const TRemoteCall& call, IErrorInfo* errors, IProgressView* progress, const WideString& body,
                    const TAnswerApplier& apply) {
  // One item makes exactly one batch, {0, 0, 1}, whatever BatchSize says. The body is always
  // present, even as an empty text, so EmptyBodyFails has no effect here.
  return SendRequests(
      call, errors, progress, 1, [&body](const TBatch&) { return std::optional<WideString>(body); }, apply);
}

std::optional<WideString> SendOneRequest(const TRemoteCall& call, IErrorInfo* errors, IProgressView* progress,
                                         const WideString& body) {
  std::optional<WideString> answered;
  const bool ok = SendRequests(
      call, errors, progress, 1, [&body](const TBatch&) { return std::optional<WideString>(body); },
      TReplyApplier([&](const WideString& reply, const TBatch&) {
        answered = reply;
        return true;
      }));
  if (!ok) return std::nullopt;
  return answered;
}

}  // namespace tarnwick
