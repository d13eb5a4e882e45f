// The remote loss make-up limit of the persons of a period.
#include <algorithm>
#include <optional>
#include <vector>

#include "../frame/f_NetRequestImpl.h"
#include "f_DeclarationIntf.h"

namespace tarnwick {

std::optional<Currency> DownloadLossLimit(const char* method, IErrorInfo* errors, IProgressView* progress,
                                          const WideString& skssqq, const WideString& skssqz, const char16_t* bblxDm,
                                          const std::vector<WideString>& nsrids) {
  const Currency none = Currency::FromInt(-1);
  Currency limit = none;
  const bool ok = SendRequests(
      {.Code = u"NR025",
       .Way = TSendWay::Queued,
       .BatchSize = 50,
       .Tag = method,
       .LogSendFailure = false,
       .ReportExceptions = true,
       .Data = TDataKind::Object,
       .ApplyNoAnswer = true,
       .ProgressText = u"正在下载弥补以前年度上限，请稍候...",
       // One position only, somewhere from 40 to 46.
       .FirstPosition = 40 + ActivityDigit(6)},
      errors, progress, static_cast<int32_t>(nsrids.size()),
      [&](const TBatch& batch) {
        ComPtr<ISuperObject> body = NewBodyObject();
        body->Put(u"skssqq", NewJsonString(skssqq).get());
        body->Put(u"skssqz", NewJsonString(skssqz).get());
        body->Put(u"bblxDm", NewJsonString(bblxDm).get());
        const std::vector<WideString> persons(nsrids.begin() + batch.First, nsrids.begin() + batch.First + batch.Count);
        body->Put(u"zrrdahList", ZrrdahList(persons).get());
        return std::optional<WideString>(BodyText(body.get()));
      },
      [&](ISuperObject* data, const TBatch&) {
        if (!data) {
          if (errors) errors->AddError(kErrBusiness, u"远程服务未返回弥补以前年度亏损的上限。");
          return false;
        }
        WideString text;
        Required(GetBaseFuncs(), u"基础函数组件")->GetJsonStr(data, u"kjzyhndmbdksehj", text);
        if (!text.empty()) limit = std::max(limit, AmountFromText(text, none));
        return true;
      });
  if (!ok) return std::nullopt;
  return limit;
}

}  // namespace tarnwick
