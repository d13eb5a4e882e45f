// The equity-investment report service: holdings queried, filed and changed at the remote tax
// service.
#include "f_ZEV_SCJY_CYQYXTZQKBGMgrImpl.h"

#include <charconv>
#include <string>
#include <system_error>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_NetMgrIntf.h"
#include "../platform/p_Application.h"
#include "../platform/p_Exceptions.h"

namespace tarnwick {
namespace {

constexpr const char16_t* kQueryingText = u"正在查询持有权益性投资情况报告";
constexpr const char16_t* kFilingText = u"正在报送持有权益性投资情况报告";
constexpr const char16_t* kNothingReported = u"查询不到持有权益性投资情况报告";
constexpr const char16_t* kQueryNotJson = u"查询持有权益性投资情况报告失败：远程服务的应答不是JSON文本。";
constexpr const char16_t* kFilingNotJson = u"报送持有权益性投资情况报告失败：远程服务的应答不是JSON文本。";
// Only the serial number of the holding confirms a filing: a holding whose reply lacks it may
// or may not be filed, and must not lose the serial it carries (its next save would file it
// a second time).
constexpr const char16_t* kFilingNotConfirmed =
    u"报送持有权益性投资情况报告未得到确认：远程服务的应答中没有持有权益性投资信息序号。";
constexpr const char16_t* kNoData = u"远程服务的应答没有data";
// A holding is an object; anything else in the list (null, a number, a list) would read as a
// blank holding that the remote service never reported.
constexpr const char16_t* kNotAHolding =
    u"查询持有权益性投资情况报告失败：远程服务的应答中有不是持有权益性投资信息的内容。";

// The report's use of the host's display: opened on construction (a do-nothing view stands in
// for nil), the second bar moved to fixed positions with the host's message loop run after each
// change, and closed on every way out, after a final 100 unless the operation ends without it.
// (The frame's TProgressRun always ends at 100.)
class TReportDisplay {
 public:
  enum class TEnd { At100, HideOnly };

  TReportDisplay(IProgressView* viewOrNil, const WideString& message, TEnd end) : end_(end) {
    if (viewOrNil)
      view_ = viewOrNil;
    else
      view_ = MakeObject<TDefaultProgressView>();
    view_->ShowProgress(message, 100, u"进度");
  }
  ~TReportDisplay() {
    try {
      if (end_ == TEnd::At100) Set(100);
    } catch (...) {}
    try {
      view_->HideProgress();
    } catch (...) {}
  }
  TReportDisplay(const TReportDisplay&) = delete;
  TReportDisplay& operator=(const TReportDisplay&) = delete;

  void Set(int32_t position) {
    view_->SetProgress(position);
    Application().ProcessMessages();
  }

 private:
  ComPtr<IProgressView> view_;
  TEnd end_;
};

// A member of a reply object as text; empty when it is missing.
WideString MemberText(ISuperObject& object, const char16_t* key) {
  ComPtr<ISuperObject> member = object.Get(key);
  return member ? member->AsString() : WideString();
}

WideString JsonStr(IBaseFuncs& funcs, ISuperObject* json, const char16_t* key) {
  WideString text;
  funcs.GetJsonStr(json, key, text);
  return text;
}

// The ratio as a body gives it: six decimals, a point as separator whatever the locale.
WideString RatioText(double ratio) {
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, ratio, std::chars_format::fixed, 6);
  if (error != std::errc()) throw Exception(u"持股比例无法写入请求报文");
  return ToWide(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

void PutText(ISuperObject& body, const char16_t* key, const WideString& value) {
  body.Put(key, NewJsonString(value).get());
}

// The body of a filing: every member a JSON string, the share and the cost only for a holding
// that holds equity investments, the share only when it is above 0.
ComPtr<ISuperObject> FilingBody(ICYQYXTZQKBGItem& item) {
  ComPtr<ISuperObject> body = NewBodyObject();
  const WideString holds = TextOf(item, &ICYQYXTZQKBGItem::GetSFCYQYXTZ);
  PutText(*body, u"qyxtzxxxh", TextOf(item, &ICYQYXTZQKBGItem::GetQYXTZXXXH));
  PutText(*body, u"sfcyqyxtz", holds);
  PutText(*body, u"btzdwnsrsbh", TextOf(item, &ICYQYXTZQKBGItem::GetBTZDWNSRSBH));
  PutText(*body, u"btzdwmc", TextOf(item, &ICYQYXTZQKBGItem::GetBTZDWMC));
  PutText(*body, u"btzdwdjxh", TextOf(item, &ICYQYXTZQKBGItem::GetBTZDWDJXH));
  PutText(*body, u"btzdwZgswjgDm", TextOf(item, &ICYQYXTZQKBGItem::GetBTZDWZGSWJGDM));
  if (SameText(holds, u"Y")) {
    if (item.GetCYBL() > 0) PutText(*body, u"cybl", RatioText(item.GetCYBL()));
    PutText(*body, u"cycb", item.GetCYCB().ToText(2));
  }
  PutText(*body, u"yxqq", TextOf(item, &ICYQYXTZQKBGItem::GetYXQQ));
  PutText(*body, u"yxqz", TextOf(item, &ICYQYXTZQKBGItem::GetYXQZ));
  PutText(*body, u"xgrq", TextOf(item, &ICYQYXTZQKBGItem::GetXGRQ));
  return body;
}

// One holding of a query's reply.
ComPtr<ICYQYXTZQKBGItem> HoldingOf(IBaseFuncs& funcs, ISuperObject& element) {
  ComPtr<ICYQYXTZQKBGItem> item = NewObject<TCYQYXTZQKBGItem>();
  item->SetQYXTZXXXH(MemberText(element, u"qyxtzxxxh"));
  item->SetSFCYQYXTZ(MemberText(element, u"sfcyqyxtz"));
  item->SetXGRQ(MemberText(element, u"xgrq"));
  item->SetYXQQ(JsonStr(funcs, &element, u"yxqq"));
  item->SetYXQZ(JsonStr(funcs, &element, u"yxqz"));
  item->SetBTZDWNSRSBH(JsonStr(funcs, &element, u"btzdwnsrsbh"));
  item->SetBTZDWMC(JsonStr(funcs, &element, u"btzdwmc"));
  item->SetBTZDWDJXH(JsonStr(funcs, &element, u"btzdwdjxh"));
  item->SetBTZDWZGSWJGDM(JsonStr(funcs, &element, u"btzdwZgswjgDm"));
  item->SetCYBL(RatioFromText(JsonStr(funcs, &element, u"cybl")));
  item->SetCYCB(AmountFromText(JsonStr(funcs, &element, u"cycb")));
  return item;
}

// One request of the report, sent and awaited: its reply text, or nullopt when the network
// manager refused it (its entries appended to `errors`, nothing logged). Exceptions go on to
// the operation's guard.
std::optional<WideString> SendReportRequest(const WideString& code, ISuperObject* body, IErrorInfo* errors) {
  Required(GetNetManager(), u"网络管理组件");
  return SendOneRequest({.Code = code, .LogSendFailure = false, .ExceptionsEscape = true}, errors, nullptr,
                        BodyText(body));
}

}  // namespace

int32_t TCYQYXTZQKBGManager::UnreadableReply(const char* method, const WideString& message) {
  LogError(u"[" + ToWide(method) + u"]" + message);
  return Fail(message);
}

int32_t TCYQYXTZQKBGManager::QueryQyxtzxx(ICYQYXTZQKBGItems** items, ICYQYXTZQKBGQueryCondition* condition,
                                          IProgressView* progress) {
  static constexpr const char* kMethod = "TCYQYXTZQKBGManager.QueryQyxtzxx";
  return GuardedCall(
      kMethod, nullptr,
      [&]() -> int32_t {
        FErrorInfo->Clear();
        if (!items) throw Exception(u"没有接收持有权益性投资情况的参数。");
        if (!*items) ComPtr<ICYQYXTZQKBGItems>(MakeObject<TCYQYXTZQKBGItems>()).copy_to(items);
        ICYQYXTZQKBGItems& holdings = **items;
        holdings.Clear();

        TReportDisplay display(progress, kQueryingText, TReportDisplay::TEnd::At100);
        display.Set(20);
        ComPtr<IBaseFuncs> funcs = Required(GetBaseFuncs(), u"基础函数组件");
        ComPtr<ISuperObject> body = NewBodyObject();
        if (condition) {
          PutText(*body, u"bgrqq", TextOf(*condition, &ICYQYXTZQKBGQueryCondition::GetBGRQQ));
          PutText(*body, u"bgrqz", TextOf(*condition, &ICYQYXTZQKBGQueryCondition::GetBGRQZ));
        }
        display.Set(40);
        const std::optional<WideString> reply = SendReportRequest(u"NR020", body.get(), FErrorInfo.get());
        if (!reply) return -1;

        display.Set(80);
        ComPtr<ISuperObject> json = ParseJson(std::u16string_view(*reply));
        if (!json) return UnreadableReply(kMethod, kQueryNotJson);
        ComPtr<ISuperObject> data = json->Get(u"data");
        if (!data || data->DataType() != TJsonType::Array || data->Length() == 0) {
          FErrorInfo->AddError(kErrBusiness, kNothingReported);
          return 1;
        }
        // Every element is looked at before any is read, so that a refused reply leaves the
        // list empty.
        for (int32_t i = 0; i < data->Length(); ++i) {
          ComPtr<ISuperObject> element = data->At(i);
          if (!element || element->DataType() != TJsonType::Object) return UnreadableReply(kMethod, kNotAHolding);
        }
        for (int32_t i = 0; i < data->Length(); ++i) holdings.Add(HoldingOf(*funcs, *data->At(i)).get());
        return 0;
      },
      -1);
}

int32_t TCYQYXTZQKBGManager::SaveQyxtzxx(ICYQYXTZQKBGItem* item, IProgressView* progress) {
  static constexpr const char* kMethod = "TCYQYXTZQKBGManager.SaveQyxtzxx";
  return GuardedCall(
      kMethod, nullptr,
      [&]() -> int32_t {
        FErrorInfo->Clear();
        if (!item) return -1;

        TReportDisplay display(progress, kFilingText, TReportDisplay::TEnd::At100);
        display.Set(40);
        // Had before the filing is sent, so that a missing host service cannot lose its reply.
        ComPtr<IBaseFuncs> funcs = Required(GetBaseFuncs(), u"基础函数组件");
        const WideString code = TextOf(*item, &ICYQYXTZQKBGItem::GetQYXTZXXXH).empty() ? u"NR021" : u"NR034";
        ComPtr<ISuperObject> body = FilingBody(*item);
        display.Set(80);
        const std::optional<WideString> reply = SendReportRequest(code, body.get(), FErrorInfo.get());
        if (!reply) return -1;

        ComPtr<ISuperObject> json = ParseJson(std::u16string_view(*reply));
        if (!json) return UnreadableReply(kMethod, kFilingNotJson);
        // A reply without "data" is handed on as nil: what it gives is the host's.
        const WideString serial = JsonStr(*funcs, json->Get(u"data").get(), u"qyxtzxxxh");
        if (serial.empty()) return Fail(kFilingNotConfirmed);
        item->SetQYXTZXXXH(serial);
        return 0;
      },
      -1);
}

void TCYQYXTZQKBGManager::NewCYQYXTZQKBGQueryCondition(ICYQYXTZQKBGQueryCondition** out) {
  ComPtr<ICYQYXTZQKBGQueryCondition>(NewObject<TCYQYXTZQKBGQueryCondition>()).copy_to(out);
}

void TCYQYXTZQKBGManager::NewCYQYXTZQKBGItem(ICYQYXTZQKBGItem** out) {
  ComPtr<ICYQYXTZQKBGItem>(NewObject<TCYQYXTZQKBGItem>()).copy_to(out);
}

int32_t TCYQYXTZQKBGManager::QuerySFCYQYXTZ(bool& holds, IProgressView* progress) {
  static constexpr const char* kMethod = "TCYQYXTZQKBGManager.QuerySFCYQYXTZ";
  return GuardedCall(
      kMethod, nullptr,
      [&]() -> int32_t {
        FErrorInfo->Clear();
        holds = false;
        // This operation alone tells the host why it failed: the exception's own message.
        try {
          TReportDisplay display(progress, kQueryingText, TReportDisplay::TEnd::HideOnly);
          display.Set(20);
          const std::optional<WideString> reply = SendReportRequest(u"NR035", NewBodyObject().get(), FErrorInfo.get());
          if (!reply) return -1;
          display.Set(80);
          // An answer is an object; "data" of another kind answers nothing, not "none held".
          ComPtr<ISuperObject> data = DataReply(*reply, TDataKind::Object);
          if (!data) throw Exception(kNoData);
          holds = SameText(MemberText(*data, u"sfcyqyxtz"), u"Y");
          return 0;
        } catch (...) {
          FErrorInfo->AddError(kErrBusiness, CurrentExceptionMessage());
          throw;
        }
      },
      -1);
}

// ---- Registration ----

void InitCYQYXTZQKBGUnit() { AddServiceUnit<ICYQYXTZQKBGManager, TCYQYXTZQKBGManager>(); }

}  // namespace tarnwick
