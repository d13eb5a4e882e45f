// Prepaid-tax information: the item of one person, its list, the conversion-to-enterprise
// record and the manager that downloads them and calculates an investor's prepaid tax.
#pragma once

#include <optional>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
#include "../frame/f_ManagerImpl.h"
#include "../frame/f_NetRequestImpl.h"
#include "f_ZEV_SCJY_YJXXIntf.h"

namespace tarnwick {

// Not stored in the database: an item lives as long as the investor row that owns it.
#define TYJXXITEM_PROPS(P)  \
  P(WideString, NSRID)      \
  P(WideString, SKSSQQ)     \
  P(WideString, SKSSQZ)     \
  P(Currency, ZRRYSYYJSE)   \
  P(Currency, YJSEYE)       \
  P(Currency, YSYYJSE)      \
  P(Currency, ZRRYSBSYYJSE) \
  P(Currency, YJSE)         \
  P(WideString, YJXXLIST)   \
  P(Integer, UPDATESTATUS)  \
  P(Currency, HXZGSRE)      \
  P(Currency, HXZGYJSE)     \
  P(Boolean, GtgzJbzs)      \
  P(Integer, JBZSLX)        \
  P(WideString, GZQLX)      \
  P(WideString, GZQQDJZCLX) \
  P(Currency, GZQJBZSE)

// The amounts come from the prepaid-tax download (NR009): ZRRYSYYJSE is subtracted from the
// person's share, YJSEYE is the balance the share is taken from (and its limit in a normal
// declaration), YSYYJSE is added to it, ZRRYSBSYYJSE is added back in a correction, YJSE and
// HXZGYJSE make up the prepaid tax on record. GtgzJbzs keeps a negative prepaid tax. JBZSLX,
// GZQLX, GZQQDJZCLX and GZQJBZSE come from the conversion query (NR038). YJXXLIST is the
// host's; the library neither reads nor writes it.
class TYJXXItem final : public TBusinessImpl<IYJXXItem> {
  TW_PUBLISHED(TYJXXItem, TBusinessImpl<IYJXXItem>, TYJXXITEM_PROPS)
};

class TYJXXItems final : public TTypedItems<IYJXXItems, IYJXXItem, TYJXXItem> {
 public:
  void FindByNSRID(const WideString& nsrid, IYJXXItem** out) override;
};

// Its fields are no published properties: the property-by-name operations do not reach them.
class TQYXXGZRInfo final : public TBusinessImpl<IQYXXGZRInfo> {
  TW_PUBLISHED(TQYXXGZRInfo, TBusinessImpl<IQYXXGZRInfo>, TW_NO_PROPS)

 public:
  void GetSFGZQGTGSH(WideString& out) override { out = FSFGZQGTGSH; }
  void GetZXQDJZCLXDM(WideString& out) override { out = FZXQDJZCLXDM; }
  void GetZXHDJZCLXDM(WideString& out) override { out = FZXHDJZCLXDM; }
  void GetZXSJ(WideString& out) override { out = FZXSJ; }
  void GetTZZXX(INsrItem** out) override { FTZZXX.copy_to(out); }
  void SetSFGZQGTGSH(const WideString& v) override { FSFGZQGTGSH = v; }
  void SetZXQDJZCLXDM(const WideString& v) override { FZXQDJZCLXDM = v; }
  void SetZXHDJZCLXDM(const WideString& v) override { FZXHDJZCLXDM = v; }
  void SetZXSJ(const WideString& v) override { FZXSJ = v; }
  void SetTZZXX(INsrItem* v) override { FTZZXX = v; }

 private:
  WideString FSFGZQGTGSH;
  WideString FZXQDJZCLXDM;
  WideString FZXHDJZCLXDM;
  WideString FZXSJ;
  ComPtr<INsrItem> FTZZXX;
};

// Made directly by each declaration manager and held as IYJXXManager; not a registered
// service.
class TYJXXManager final : public TManagerImpl<IYJXXManager> {
  TW_PUBLISHED(TYJXXManager, TManagerImpl<IYJXXManager>, TW_NO_PROPS)

 public:
  void NewYJXXItems(IYJXXItems** out) override;
  void NewYJXXItem(IYJXXItem** out) override;
  [[nodiscard]] int32_t DownLoadYJXX(const WideString& skssqq, const WideString& skssqz, IYJXXItems* items,
                                     const WideString& formCode, IProgressView* progress) override;
  [[nodiscard]] int32_t CalculateYYJSE(int32_t sblx, IYJXXItem* item, Currency ynse, Currency jmse, Currency fpbl,
                                       Currency& sjyj, Currency& sjyuj, Currency& yyjse) override;
  [[nodiscard]] int32_t DownLoadGZQXX(const WideString& skssqq, const WideString& skssqz, IQYXXGZRInfo** out,
                                      IProgressView* progress) override;
  [[nodiscard]] int32_t DownLoadGZQJBZS(int32_t jbzslx, const WideString& skssqq, const WideString& skssqz,
                                        IYJXXItems* items, const WideString& formCode, bool sync,
                                        IProgressView* progress) override;

 private:
  // The NR009 body of one batch of the items: one element per person with a taxpayer record;
  // nothing to send when none has one. Raises (logged) when the body cannot be built.
  std::optional<WideString> DoDownloadYJXX(const WideString& skssqq, const WideString& skssqz, IYJXXItems& items,
                                           const TBatch& batch, const WideString& formCode);
  // Applies one NR009 answer ("data", an array) to the items of the persons it names. False
  // after a malformed element or a missing amount (logged); items filled before keep their
  // new values.
  [[nodiscard]] bool DealWithFK(IYJXXItems& items, ISuperObject* data);
  // Applies one NR038 answer ("data", an object; nil for none) to the item of the person it
  // names. False, with "查询个转企信息失败" in the error information, when no person of the
  // register has its file number; false, logged and with the same text in the error
  // information, when the person has no item here.
  [[nodiscard]] bool DealWithGZQXX(IYJXXItems& items, ISuperObject* data);
};

}  // namespace tarnwick
