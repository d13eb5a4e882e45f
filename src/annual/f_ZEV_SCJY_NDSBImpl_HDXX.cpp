// Building an annual declaration from the host's assessment information, and bringing a loaded
// declaration in line with the assessment as it stands now.
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_LogIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../prepayment/f_ZEV_SCJY_YJSBIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

// The host's donation summaries of an annual declaration.
constexpr int32_t kAnnualSummary = 6;
// The assessed investors of the year.
constexpr int32_t kYearInvestors = 1;
// The enterprise type of a partnership.
constexpr int32_t kPartnership = 3;

// The notice that names an assessed investor whom the register does not know.
WideString UnknownInvestor(IHDXXTZZItem& assessed) {
  return TextOf(assessed, &IHDXXTZZItem::GetXM) + u" 不在纳税人信息中，未生成其年度申报记录。";
}

// The conversion information of the period from the prepaid-tax service; nil after its failure,
// its messages then in `errors`.
ComPtr<IQYXXGZRInfo> ConversionInfo(IYJXXManager& yjxx, IErrorInfo& errors, const WideString& skssqq,
                                    const WideString& skssqz) {
  // The service keeps what it held: only this query's messages are passed on.
  if (const ComPtr<IErrorInfo> theirs = OutOf(&yjxx, &IYJXXManager::GetErrorInfo)) theirs->Clear();
  ComPtr<IQYXXGZRInfo> converted;
  // A zero result without an object counts as a failure too, so a caller has only nil to test for,
  // and by then the service's messages are already in `errors`.
  if (yjxx.DownLoadGZQXX(skssqq, skssqz, converted.put(), nullptr) != 0 || !converted) {
    ServiceFailed(errors, yjxx);
    return nullptr;
  }
  return converted;
}

}  // namespace

// Fills one annual row from an assessed investor and answers in three ways. NoTaxpayer comes
// before the row is created or touched. Failed leaves it filled but without its donation summary,
// so the caller must not keep it. Only a Taken row is complete. A nil `item` is created here, a
// given one is filled in place.
TNDSBManager::TTakeInvestor TNDSBManager::InitNDSBTZZItem(ComPtr<INDSBTZZItem>& item, const WideString& skssqq,
                                                          const WideString& skssqz, IHDXXTZZItem& assessed) {
  const TTraceScope trace("TNDSBManager.InitNDSBTZZItem");
  const ComPtr<INsrItem> person = RegisteredPerson(assessed);
  if (!person) return TTakeInvestor::NoTaxpayer;
  if (!item) NewNDSBTZZItem(item.put());
  Required(item, u"投资者记录");

  const WideString nsrid = TextOf(*person, &INsrItem::GetNSRID);
  item->SetNSRID(nsrid);
  item->SetSKSSQQ(skssqq);
  item->SetSKSSQZ(skssqz);
  item->SetFPBL(assessed.GetFPBL());
  // The same pair that LoadNDSBTZZItems substitutes for an investor without a declaration record
  // (SBLX 0, SBZT 1), so a built row and a loaded undeclared one look alike.
  item->SetSBLX(0);
  item->SetSBZT(1);
  // The calculation that follows in both callers has to see this 3; they replace it with 1
  // afterwards. LoadNDSBTZZItems gives stored rows 0 instead.
  item->SetUPDATESTATUS(3);
  FillOwn<IHDXXTZZItem>(*item, &INDSBTZZItem::GetHDXXTZZItem, &INDSBTZZItem::SetHDXXTZZItem, &assessed);

  const ComPtr<IScheduleManager> schedules = Required(GetScheduleManager(), u"附表管理组件");
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary;
  if (schedules->LoadSummaryItem(summary.put(), kAnnualSummary, nsrid, skssqq, skssqz, 0) == -1) {
    // A person whose donations cannot be read would be declared without them: the build fails.
    ServiceFailed(*FErrorInfo, *schedules);
    return TTakeInvestor::Failed;
  }
  FillOwn<IZEV_ZYKCDJZZCSummaryItem>(*item, &INDSBTZZItem::GetZYKCDJZZCSummaryItem,
                                     &INDSBTZZItem::SetZYKCDJZZCSummaryItem, summary.get());
  return TTakeInvestor::Taken;
}

int32_t TNDSBManager::InitByHDXX(const WideString& skssqq, const WideString& skssqz) {
  return GuardedCall(
      "TNDSBManager.InitByHDXX", nullptr,
      [&] {
        FErrorInfo->Clear();
        FUnknownInvestors.clear();
        if (skssqq.empty() || skssqz.empty()) return -1;
        const ComPtr<IHDXXManager> hdxx = Required(GetHDXXManager(), u"核定信息管理组件");
        const int32_t kjywrid = CurrentKJYWRID();

        ComPtr<IHDXXQYItem> record;
        if (hdxx->QueryHDXX(skssqq, skssqz, kjywrid, record.put()) == -1 || !record) {
          ServiceFailed(*FErrorInfo, *hdxx);
          return -1;
        }
        INDSBQYItem& qy = *FNDSBQYItem;
        qy.Clear();
        qy.SetSKSSQQ(skssqq);
        qy.SetSKSSQZ(skssqz);
        qy.SetQYLX(record->GetQYLX());

        ComPtr<IHDXXTZZItems> assessed;
        if (hdxx->QueryHDXXTZZItemsByYear(skssqq, skssqz, kjywrid, kYearInvestors, assessed.put()) == -1 || !assessed) {
          ServiceFailed(*FErrorInfo, *hdxx);
          return -1;
        }
        const ComPtr<IQYXXGZRInfo> converted = ConversionInfo(*FYJXXManager, *FErrorInfo, skssqq, skssqz);
        if (!converted) return -1;
        const ComPtr<INsrItem> owner = TakeConversion(qy, *converted, *hdxx);
        FNDSBTZZItems->Clear();
        if (!TakeAssessedInvestors(
                *assessed, owner.get(), *FNDSBTZZItems,
                [&](ComPtr<INDSBTZZItem>& row, IHDXXTZZItem& investor) {
                  return InitNDSBTZZItem(row, skssqq, skssqz, investor);
                },
                [&](IHDXXTZZItem& investor) { FUnknownInvestors.push_back(UnknownInvestor(investor)); }))
          return -1;

        if (record->GetQYLX() == kPartnership) {
          // A partnership keeps the shares of its latest saved prepayment declaration.
          const ComPtr<IYJSBManager> yjsb = Required(GetYJSBManager(), u"预缴申报组件");
          ComPtr<IYJSBTZZItems> saved;
          yjsb->NewYJSBTZZItems(saved.put());
          IYJSBTZZItems* list = saved.detach();  // in-out: filled, or replaced by another list
          const bool read = yjsb->GetLastFilledYJSBTZZItems(&list);
          saved.attach(list);
          if (!read) return -1;
          for (const ComPtr<INDSBTZZItem>& row : ListRows(FNDSBTZZItems.get())) {
            ComPtr<IYJSBTZZItem> before;
            if (saved) saved->FindByNSRID(TextOf(*row, &INDSBTZZItem::GetNSRID), before.put());
            if (before) row->SetFPBL(before->GetFPBL());
          }
        }

        if (!InitDeclareInfo(FNDSBTZZItems.get())) return -1;
        for (const ComPtr<INDSBTZZItem>& row : ListRows(FNDSBTZZItems.get())) {
          // Calculated while still new (UPDATESTATUS 3) on the cleared enterprise row, so that
          // the basic deduction is 0 until the enterprise's income is entered. Not examined: a row
          // that cannot be calculated keeps its figures, and the build goes on.
          (void)CalculateTaxForTZZItem(row.get());
          row->SetUPDATESTATUS(1);
        }
        // The calculation's own messages are no failure of the build.
        FErrorInfo->Clear();
        for (const WideString& notice : FUnknownInvestors) FErrorInfo->AddHint(notice);
        return 0;
      },
      -1);
}

int32_t TNDSBManager::MatchWithHDXX(const WideString& skssqq, const WideString& skssqz) {
  return GuardedCall(
      "TNDSBManager.MatchWithHDXX", nullptr,
      [&] {
        FErrorInfo->Clear();
        FUnknownInvestors.clear();
        if (skssqq.empty() || skssqz.empty()) return -1;
        const ComPtr<IHDXXManager> hdxx = Required(GetHDXXManager(), u"核定信息管理组件");
        const int32_t kjywrid = CurrentKJYWRID();
        const auto queryFailed = [&] { return Fail(kAssessmentQueryFailed + ServiceErrorText(*hdxx) + u"】"); };

        ComPtr<IHDXXTZZItems> assessed;
        if (hdxx->QueryHDXXTZZItemsByYear(skssqq, skssqz, kjywrid, kYearInvestors, assessed.put()) == -1 || !assessed)
          return queryFailed();
        const ComPtr<IQYXXGZRInfo> converted = ConversionInfo(*FYJXXManager, *FErrorInfo, skssqq, skssqz);
        if (!converted) return -1;
        INDSBQYItem& qy = *FNDSBQYItem;
        const ComPtr<INsrItem> owner = TakeConversion(qy, *converted, *hdxx);
        if (owner) KeepConversionOwner(*assessed, *owner);

        const ComPtr<ITaxNsrManager> nsrs = Required(GetTaxNsrManager(), u"纳税人信息管理组件");
        // The declaration as loaded, before a conversion's owner narrows it: what a rebuild drops.
        const std::vector<ComPtr<INDSBTZZItem>> loaded = ListRows(FNDSBTZZItems.get());
        int32_t locked = 0;
        for (int32_t i = FNDSBTZZItems->GetCount() - 1; i >= 0; --i) {
          ComPtr<INDSBTZZItem> row;
          FNDSBTZZItems->GetItem(i, row.put());
          if (!row) continue;
          if (row->SBLock()) {
            ++locked;
            continue;
          }
          if (!owner) continue;
          ComPtr<INsrItem> person;
          nsrs->FindNsrByNSRID(TextOf(*row, &INDSBTZZItem::GetNSRID), person.put());
          const bool isOwner = person &&
                               SameText(TextOf(*person, &INsrItem::GetZZLX), TextOf(*owner, &INsrItem::GetZZLX)) &&
                               SameText(TextOf(*person, &INsrItem::GetZZHM), TextOf(*owner, &INsrItem::GetZZHM));
          if (!isOwner) FNDSBTZZItems->Delete(i);
        }

        for (int32_t i = 0; i < assessed->GetCount(); ++i) {
          ComPtr<IHDXXTZZItem> investor;
          assessed->GetItem(i, investor.put());
          if (!investor) continue;
          ComPtr<INsrItem> person;
          nsrs->FindNsrByZZ(TextOf(*investor, &IHDXXTZZItem::GetZZLX), TextOf(*investor, &IHDXXTZZItem::GetZZHM),
                            person.put());
          if (!person) {
            FUnknownInvestors.push_back(UnknownInvestor(*investor));
            continue;
          }
          ComPtr<INDSBTZZItem> row;
          FNDSBTZZItems->FindByNSRID(TextOf(*person, &INsrItem::GetNSRID), row.put());
          if (row) {
            // A known row takes the current record and keeps everything else, its share included.
            FillOwn<IHDXXTZZItem>(*row, &INDSBTZZItem::GetHDXXTZZItem, &INDSBTZZItem::SetHDXXTZZItem, investor.get());
            continue;
          }
          switch (InitNDSBTZZItem(row, skssqq, skssqz, *investor)) {
            case TTakeInvestor::Taken:
              // Not examined: a row that cannot be calculated keeps its figures, and the match goes on.
              (void)CalculateTaxForTZZItem(row.get());
              row->SetUPDATESTATUS(1);
              FNDSBTZZItems->Add(row.get());
              break;
            case TTakeInvestor::NoTaxpayer:
              FUnknownInvestors.push_back(UnknownInvestor(*investor));
              break;
            case TTakeInvestor::Failed:
              return -1;
          }
        }
        const std::vector<WideString> unknown = FUnknownInvestors;
        const auto notices = [&] {
          for (const WideString& notice : unknown) FErrorInfo->AddHint(notice);
        };

        ComPtr<IHDXXQYItem> record;
        if (hdxx->QueryHDXX(skssqq, skssqz, kjywrid, record.put()) == -1 || !record) return queryFailed();
        // The added investors' calculation may have left its messages: they are no answer.
        FErrorInfo->Clear();
        if (record->GetQYLX() == qy.GetQYLX()) {
          if (!InitDeclareInfo(FNDSBTZZItems.get())) return -1;
          notices();
          return 0;
        }
        if (locked > 0) {
          if (!InitDeclareInfo(FNDSBTZZItems.get())) return -1;
          FErrorInfo->AddError(kErrBusiness, kAssessmentCorrectionNeeded);
          notices();
          return 1;
        }
        if (InitByHDXX(skssqq, skssqz) == -1) return -1;
        KeepDroppedAsDeleted(loaded, *FNDSBTZZItems);
        FErrorInfo->AddError(kErrBusiness, kAssessmentRebuilt);
        return 1;
      },
      -1);
}

}  // namespace tarnwick
