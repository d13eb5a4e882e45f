// The equity-investment report unit: the query condition, the holdings and their list, and the
// service TCYQYXTZQKBGManager, which queries, files and changes the report at the remote tax
// service. The condition and the holding publish no properties: their fields are plain.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
#include "../frame/f_ManagerImpl.h"
#include "../platform/p_Json.h"
#include "f_ZEV_SCJY_CYQYXTZQKBGMgrIntf.h"

namespace tarnwick {

class TCYQYXTZQKBGQueryCondition final : public TBusinessImpl<ICYQYXTZQKBGQueryCondition> {
  TW_PUBLISHED(TCYQYXTZQKBGQueryCondition, TBusinessImpl<ICYQYXTZQKBGQueryCondition>, TW_NO_PROPS)

 public:
  void GetBGRQQ(WideString& out) override { out = FBGRQQ; }
  void SetBGRQQ(const WideString& v) override { FBGRQQ = v; }
  void GetBGRQZ(WideString& out) override { out = FBGRQZ; }
  void SetBGRQZ(const WideString& v) override { FBGRQZ = v; }

 private:
  WideString FBGRQQ;
  WideString FBGRQZ;
};

class TCYQYXTZQKBGItem final : public TBusinessImpl<ICYQYXTZQKBGItem> {
  TW_PUBLISHED(TCYQYXTZQKBGItem, TBusinessImpl<ICYQYXTZQKBGItem>, TW_NO_PROPS)

 public:
  void GetQYXTZXXXH(WideString& out) override { out = FQYXTZXXXH; }
  void GetSFCYQYXTZ(WideString& out) override { out = FSFCYQYXTZ; }
  void GetXGRQ(WideString& out) override { out = FXGRQ; }
  void GetYXQQ(WideString& out) override { out = FYXQQ; }
  void GetYXQZ(WideString& out) override { out = FYXQZ; }
  void SetQYXTZXXXH(const WideString& v) override { FQYXTZXXXH = v; }
  void SetSFCYQYXTZ(const WideString& v) override { FSFCYQYXTZ = v; }
  void SetXGRQ(const WideString& v) override { FXGRQ = v; }
  void SetYXQQ(const WideString& v) override { FYXQQ = v; }
  void SetYXQZ(const WideString& v) override { FYXQZ = v; }
  void GetBTZDWZGSWJGDM(WideString& out) override { out = FBTZDWZGSWJGDM; }
  void GetBTZDWNSRSBH(WideString& out) override { out = FBTZDWNSRSBH; }
  void GetBTZDWMC(WideString& out) override { out = FBTZDWMC; }
  void GetBTZDWDJXH(WideString& out) override { out = FBTZDWDJXH; }
  double GetCYBL() override { return FCYBL; }
  Currency GetCYCB() override { return FCYCB; }
  void SetBTZDWZGSWJGDM(const WideString& v) override { FBTZDWZGSWJGDM = v; }
  void SetBTZDWNSRSBH(const WideString& v) override { FBTZDWNSRSBH = v; }
  void SetBTZDWMC(const WideString& v) override { FBTZDWMC = v; }
  void SetBTZDWDJXH(const WideString& v) override { FBTZDWDJXH = v; }
  void SetCYBL(double v) override { FCYBL = v; }
  void SetCYCB(Currency v) override { FCYCB = v; }

 private:
  WideString FQYXTZXXXH;
  WideString FSFCYQYXTZ;
  WideString FYXQQ;
  WideString FYXQZ;
  WideString FXGRQ;
  WideString FBTZDWZGSWJGDM;
  WideString FBTZDWNSRSBH;
  WideString FBTZDWMC;
  WideString FBTZDWDJXH;
  double FCYBL = 0;
  Currency FCYCB;
};

class TCYQYXTZQKBGItems final : public TTypedItems<ICYQYXTZQKBGItems, ICYQYXTZQKBGItem, TCYQYXTZQKBGItem> {};

// Holds no report data between calls: every operation asks the remote service.
class TCYQYXTZQKBGManager final : public TManagerImpl<ICYQYXTZQKBGManager> {
  TW_PUBLISHED(TCYQYXTZQKBGManager, TManagerImpl<ICYQYXTZQKBGManager>, TW_NO_PROPS)

 public:
  [[nodiscard]] int32_t QueryQyxtzxx(ICYQYXTZQKBGItems** items, ICYQYXTZQKBGQueryCondition* condition,
                                     IProgressView* progress) override;
  [[nodiscard]] int32_t SaveQyxtzxx(ICYQYXTZQKBGItem* item, IProgressView* progress) override;
  void NewCYQYXTZQKBGQueryCondition(ICYQYXTZQKBGQueryCondition** out) override;
  void NewCYQYXTZQKBGItem(ICYQYXTZQKBGItem** out) override;
  [[nodiscard]] int32_t QuerySFCYQYXTZ(bool& holds, IProgressView* progress) override;

 private:
  // A reply that cannot be read (no JSON at all, or a holding that is no object): logged under
  // the operation and answered with `message`.
  [[nodiscard]] int32_t UnreadableReply(const char* method, const WideString& message);
};

}  // namespace tarnwick
