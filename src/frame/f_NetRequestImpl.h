// The one procedure by which the library talks to the remote tax service: how a request body is
// built, how requests are sent and awaited or queued in a request group, how the "data" of an
// answer is taken, how progress is shown while requests run, and how failures are reported and
// logged. A sending operation is written as a TRemoteCall (its configuration), a body builder
// per batch and an apply callback per answer, handed to SendRequests:
//
//   bool ok = SendRequests({.Code = u"NR009",
//                           .Way = TSendWay::Queued,
//                           .BatchSize = 180,
//                           .Tag = "TYJXXManager.DownLoadYJXX",
//                           .SendTag = "TYJXXManager.DoDownloadYJXX",
//                           .Message = u"获取预缴信息失败，失败原因为[%s]。",
//                           .Data = TDataKind::Array,
//                           .ProgressText = u"正在获取预缴信息"},
//       errors, progress, count,
//       [&](const TBatch& b) { ...; return pieces.Body(); },
//       [&](ISuperObject* data, const TBatch&) { return Apply(data); });
//
// A Part that sends one request uses SendOneRequest; one that reads its replies by its own
// rules applies (or takes back) the whole reply text. No unit makes a request of the network
// manager in any other way.
//
// Everything runs on the host's thread; answers are applied in the order the network manager
// hands them out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "../host/f_ErrorInfoIntf.h"
#include "../host/f_NetMgrIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../platform/p_Json.h"

namespace tarnwick {

// ---- Bodies as JSON objects ----

// The empty body object, read from the text "{}".
ComPtr<ISuperObject> NewBodyObject();
// The text handed to the network manager: the value written as compact JSON.
WideString BodyText(ISuperObject* body);

// The "tzdwdjxh" rule of the requests that follow it: their bodies carry the withholding
// agent's registration number unless the host's application option 0 answers True. Without
// application options the number is carried.
bool BodyCarriesTzdwdjxh();
// Puts "tzdwdjxh" (a JSON string) into the body when BodyCarriesTzdwdjxh.
void PutTzdwdjxh(ISuperObject* body, const WideString& djxh);

// ---- The person list ----

// The file number of the person of this NSRID in the host's taxpayer register; nullopt when
// the register has no record of that person. Raises tarnwick::Exception when the register
// cannot be reached.
std::optional<WideString> FindZrrdah(const WideString& nsrid);
// A JSON array with one element per person of `nsrids` who has a register record, in the order
// given; each element is the file number as JsonFileNumber gives it (a plain run of digits
// travels as a JSON number with exactly those digits). Persons without a record are left out;
// an empty array when none has one.
ComPtr<ISuperObject> ZrrdahList(const std::vector<WideString>& nsrids);

// ---- Bodies from text pieces ----

// A JSON object written piece by piece, members in the order added. Every key and value goes
// through JsonQuote, so that no character of a value (a quotation mark or backslash in a name)
// can change the body's structure; every value is a JSON string (a file number of digits too).
class TTextPieceObject {
 public:
  // "key":"value"
  TTextPieceObject& Add(std::u16string_view key, std::u16string_view value);
  // "key":["v1","v2"], every element a JSON string; [] for none.
  TTextPieceObject& AddList(std::u16string_view key, const std::vector<WideString>& values);
  bool Empty() const { return members_ == 0; }
  // "{...}" without blanks between the pieces.
  WideString Text() const { return u"{" + pieces_ + u"}"; }
  // The body text; nullopt for an object without members, which is not sent.
  std::optional<WideString> Body() const;

 private:
  void Key(std::u16string_view key);

  WideString pieces_;
  int32_t members_ = 0;
};

// "tzdwdjxh" as a member of a text-piece body, by the same rule as PutTzdwdjxh.
void PutTzdwdjxh(TTextPieceObject& body, const WideString& djxh);

// A JSON array of text-piece objects: "[" + the elements joined by "," + "]".
class TTextPieceArray {
 public:
  void Add(const TTextPieceObject& element);
  int32_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  WideString Text() const { return u"[" + pieces_ + u"]"; }
  // The body text; nullopt for an array without elements, which is not sent.
  std::optional<WideString> Body() const;

 private:
  WideString pieces_;
  int32_t count_ = 0;
};

// ---- Replies ----

// What the sending operation expects in a reply's "data".
enum class TDataKind { Any, Object, Array };

// The reply read leniently as JSON and its member "data". Nil when "data" is JSON null (no
// answer). Raises tarnwick::Exception when the text is no JSON, has no member "data", or the
// member is not of the expected kind; the procedure counts this as a caught exception.
ComPtr<ISuperObject> DataReply(const WideString& replyText, TDataKind kind = TDataKind::Any);

// ---- The network manager ----

// The whole text of the network manager's error information ("" when it has none).
WideString NetErrorText(INetManager* net);

// ---- The procedure ----

enum class TSendWay {
  Sync,    // each batch sent and awaited in turn, its answer applied before the next is sent
  Queued,  // every batch queued in one request group, then the answers collected and applied
};

// The description of one sending operation: an aggregate whose members all have defaults (the
// empty ones written out, so that leaving them unnamed is no warning), so that a call names only
// what it needs, in this order, as designated initializers.
struct TRemoteCall {
  WideString Code{};  // "NR005" ...
  TSendWay Way = TSendWay::Sync;
  // Items per request; 0: all items in one request.
  int32_t BatchSize = 0;

  // The operation's method, as "TYJSBManager.DownloadHDXX_SNYYNSSDE": a caught exception is
  // logged as "[Tag]" followed directly by its message.
  AnsiString Tag{};
  // The method named in the log line of a refused send or queueing ("[SendTag]", two blanks,
  // the network manager's whole error text); empty: Tag.
  AnsiString SendTag{};
  // False: a refused send or queueing is not logged.
  bool LogSendFailure = true;
  // The operation's own message, a format whose one "%s" takes the network manager's error
  // text, added with code 1 for every failure of the network manager. Empty: the network
  // manager's entries are appended instead.
  WideString Message{};
  // The message of a failed collecting call of a request group, when it differs from Message.
  // Empty: Message.
  WideString CollectMessage{};
  // True: a caught exception is also added, as its log text, with code 1000001.
  bool ReportExceptions = false;
  // True: an exception (the network manager missing, a request the manager cannot make, one
  // raised by a builder or callback) is not caught here but goes on to the operation's own
  // guard, which reports it; the display and the group are still closed on the way out.
  bool ExceptionsEscape = false;

  // What "data" must be; another kind fails as a caught exception.
  TDataKind Data = TDataKind::Any;
  // A reply with "data": null is no answer: skipped, or given to the apply callback as nil.
  bool ApplyNoAnswer = false;
  // A batch whose body builder gives nothing to send: skipped, or the operation ends as failed
  // (nothing added, nothing logged).
  bool EmptyBodyFails = false;

  // The progress display: opened with this text (maximum 100, caption "进度") when it is not
  // empty; the main position goes to FirstPosition before the first batch and up by Step
  // before each batch; 100 at the end on every way out, then the display is hidden.
  WideString ProgressText{};
  std::optional<int32_t> FirstPosition = 20;
  std::optional<int32_t> Step = 20;

  // A synchronous operation that shares its shape with a queued one hands back the group
  // handle 0 in its finally part, as the queued one frees its group.
  bool FreeGroupZeroWhenSync = false;
};

// One batch: items First .. First + Count - 1 of the operation's items; Index counts the
// batches from 0.
struct TBatch {
  int32_t Index = 0;
  int32_t First = 0;
  int32_t Count = 0;
};

// The body of one batch; nullopt when the batch has nothing to send.
using TBodyBuilder = std::function<std::optional<WideString>(const TBatch& batch)>;
// Applies one answer's "data" (nil only with ApplyNoAnswer). The batch is the one the answer
// was sent for (for a request the host did not hand back as queued: all items). False stops
// the operation as failed; the callback reports its own reason.
using TAnswerApplier = std::function<bool(ISuperObject* data, const TBatch& batch)>;

// Applies the whole text of one answer, for an operation that reads its replies by rules of
// its own (leniently, or with its own messages for a reply that is no JSON).
using TReplyApplier = std::function<bool(const WideString& reply, const TBatch& batch)>;

// Sends `itemCount` items in batches of call.BatchSize: builds each batch's body, sends or
// queues it, takes the "data" of each answer and applies it. True when every batch was sent
// and every answer applied; false at the first failure, which is reported to `errors` (may be
// nil) and logged as the configuration says:
//   - a send or queueing refused: Message with the manager's error text (code 1), or the
//     manager's entries appended; log "[SendTag]  " + the manager's error text;
//   - a collecting call failed: the same error entry (CollectMessage when given); log the
//     manager's error text alone;
//   - an exception (builders and callbacks included, and a reply without JSON or "data"):
//     log "[Tag]" + message; with ReportExceptions the same text with code 1000001. With
//     ExceptionsEscape it is not caught.
// A request group is freed on every way out, after the final position and before the
// display is hidden. Nothing escapes unless ExceptionsEscape says so.
[[nodiscard]] bool SendRequests(const TRemoteCall& call, IErrorInfo* errors, IProgressView* progress, int32_t itemCount,
                                const TBodyBuilder& body, const TAnswerApplier& apply);
// The same, each answer applied as its whole reply text (call.Data and call.ApplyNoAnswer do
// not apply).
[[nodiscard]] bool SendRequests(const TRemoteCall& call, IErrorInfo* errors, IProgressView* progress, int32_t itemCount,
                                const TBodyBuilder& body, const TReplyApplier& apply);
// One request with a body already built (one batch of one item).
[[nodiscard]] bool SendOneRequest(const TRemoteCall& call, IErrorInfo* errors, IProgressView* progress,
                                  const WideString& body, const TAnswerApplier& apply);
// One request with a body already built, its reply text handed back for the caller to read;
// nullopt when it failed, reported as for SendRequests.
[[nodiscard]] std::optional<WideString> SendOneRequest(const TRemoteCall& call, IErrorInfo* errors,
                                                       IProgressView* progress, const WideString& body);

}  // namespace tarnwick
