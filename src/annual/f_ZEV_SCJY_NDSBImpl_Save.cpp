// Saving an annual declaration: the enterprise row with its loss make-up schedule and income
// attachments, each investor by its update status with its schedules, and the persons'
// declaration records, all in one transaction; and the records handed to the rows when a
// declaration is built or matched again.
#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_DecFeedIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYYLBXIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxCommonIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

// Every annual row of the schedules and records is kept under report kind 2.
constexpr int32_t kAnnual = 2;
// The host's donation summaries of an annual declaration.
constexpr int32_t kAnnualSummary = 6;

// With REPLACE INTO, a stored row with the same unique key is deleted and written anew, so saving
// a declaration again needs no delete first. A column missing from this list would fall back to
// its default on such a save, so a new stored field has to be added here.
const TRowWriter kEnterpriseRow("REPLACE INTO", "ZEV_SCJY_NDSB_QYXX",
                                {{"KJYWRID"},
                                 {"SKSSQQ"},
                                 {"SKSSQZ"},
                                 {"QYLX"},
                                 {"SRZE"},
                                 {"GZLXSR"},
                                 {"CBFYZE"},
                                 {"CBFYZE_YYCB"},
                                 {"CBFYZE_YYFY"},
                                 {"CBFYZE_GLFY"},
                                 {"CBFYZE_CWFY"},
                                 {"CBFYZE_SJ"},
                                 {"CBFYZE_SS"},
                                 {"CBFYZE_QTZC"},
                                 {"LRZE"},
                                 {"NSTZZJE"},
                                 {"NSTZZJE_ZGFLF"},
                                 {"NSTZZJE_ZGJYJF"},
                                 {"NSTZZJE_GHJF"},
                                 {"NSTZZJE_LXZC"},
                                 {"NSTZZJE_YWZDF"},
                                 {"NSTZZJE_GGFHYWXCF"},
                                 {"NSTZZJE_JYHGYSYJZ"},
                                 {"NSTZZJE_ZFGJJ"},
                                 {"NSTZZJE_SHBXF"},
                                 {"NSTZZJE_ZJFY"},
                                 {"NSTZZJE_WXZCTX"},
                                 {"NSTZZJE_ZCSS"},
                                 {"NSTZZJE_QT"},
                                 {"NSTZZJE_GRSDSSK"},
                                 {"NSTZZJE_SSZNJ"},
                                 {"NSTZZJE_FJFKHBMSCWDSS"},
                                 {"NSTZZJE_BFHKCGDDJZZC"},
                                 {"NSTZZJE_ZZZC"},
                                 {"NSTZZJE_YYGRHJTDZC"},
                                 {"NSTZZJE_YQDSCJYSRWGDQTZC"},
                                 {"NSTZZJE_TZZGZXJZC"},
                                 {"NSTZZJE_GJSWZJGDBZKCDZC"},
                                 {"NSTZJSE"},
                                 {"NSTZHSD"},
                                 {"YQNDKS"},
                                 {"CSBZ"},
                                 {"ZYCKSR"},
                                 {"WTCKSR"},
                                 {"CKDLFSR"},
                                 {"YYZC"},
                                 {"SYYSS"},
                                 {"YYLR"},
                                 {"YYWSR"},
                                 {"YYWZC"},
                                 {"MSSR"},
                                 {"DDJSSR"},
                                 {"YYZC_YYCB"},
                                 {"YYZC_SJJFJ"},
                                 {"YYZC_XSFY"},
                                 {"YYZC_GLFY"},
                                 {"YYZC_CWFY"},
                                 {"SYYSS_TZSY"},
                                 {"SYYSS_QYXTZCZSY"},
                                 {"SYYSS_ZCCZSY"},
                                 {"SYYSS_JCKTQSY"},
                                 {"SYYSS_GYJZBDSY"},
                                 {"SYYSS_QTSY"},
                                 {"SYYSS_XYJZSS"},
                                 {"SYYSS_ZCJZSS"}});

// SL, a fraction, goes out with two decimals like the amounts; FPBL, per cent, with four.
const TRowWriter kInvestorRow("INSERT INTO", "ZEV_SCJY_NDSB_TZZXX",
                              {{"KJYWRID"},
                               {"NSRID"},
                               {"SKSSQQ"},
                               {"SKSSQZ"},
                               {"FPBL", "%16.4f"},
                               {"YXKCDGRFYJQTKC"},
                               {"TZZJCFY"},
                               {"ZXKCHJ"},
                               {"ZXKC_JBYLAOBXF"},
                               {"ZXKC_JBYLBXF"},
                               {"ZXKC_SYBXF"},
                               {"ZXKC_ZFGJJ"},
                               {"ZXFJKCHJ"},
                               {"ZXFJKC_ZNJY"},
                               {"ZXFJKC_JXJY"},
                               {"ZXFJKC_DBYL"},
                               {"ZXFJKC_ZFDKLX"},
                               {"ZXFJKC_ZFZJ"},
                               {"ZXFJKC_SYLR"},
                               {"YFQDDQTKCHJ"},
                               {"YFQDDQTKC_SYJKBX"},
                               {"YFQDDQTKC_SYYLBX"},
                               {"YFQDDQTKC_QT"},
                               {"TZDK"},
                               {"ZYKCDGRJZZC"},
                               {"YNSSDE"},
                               {"SL"},
                               {"SSKCS"},
                               {"YNSE"},
                               {"JMSE"},
                               {"YYJSE"},
                               {"SJYJ"},
                               {"SJYuJ"},
                               {"YBTSE"},
                               {"ZXFJKC_YYEZH"},
                               {"YFQDDQTKC_GRYLJ"},
                               {"XZFJJCFY"}});

// The schedule services of an investor's rows.
struct TPersonServices {
  // Fetched anew for each investor deleted or saved; a missing service raises here, before a
  // schedule is touched.
  ComPtr<IJMSXManager> Reductions = Required(GetJMSXManager(), u"减免事项服务");
  ComPtr<ISYJKBXManager> Health = Required(GetSYJKBXManager(), u"商业健康保险服务");
  ComPtr<ISYYLBXManager> Pension = Required(GetSYYLBXManager(), u"税延养老保险服务");
};

// Whether a treaty item, keyed for its investor, holds nothing beyond what a new item of the
// same person, key and status holds: such an item claims nothing.
bool ClaimsNoTreatyBenefit(IJMSXManager& jmsx, ISSXDItem& keyed) {
  ComPtr<ISSXDItem> blank;
  jmsx.NewSSXDItem(blank.put());
  for (const char16_t* key : {u"KJYWRID", u"NSRID", u"SKSSQQ", u"SKSSQZ", u"BBLB", u"UPDATESTATUS"}) {
    WideString text;
    keyed.GetPropTextByName(key, text);
    blank->SetPropTextByName(key, text);
  }
  return SamePropTexts(*blank, &keyed);
}

}  // namespace

// Saves the manager's own investor list and turns the result into 0 for success or -1 for failure.
// No list check is made here, so an empty list fails further down, without the message the other
// overload gives.
int32_t TNDSBManager::SaveNDSBData() {
  // A caught exception is logged only: the host reads -1 with whatever the steps reported.
  return GuardedCall(
      "TNDSBManager.SaveNDSBData", nullptr,
      [&] {
        FErrorInfo->Clear();
        return DoSaveNDSBData(FNDSBTZZItems.get()) ? 0 : -1;
      },
      int32_t{-1});
}

// Saves the caller's list of investors, but together with the manager's own enterprise row, so the
// list must belong to the same declaration.
int32_t TNDSBManager::SaveNDSBData(INDSBTZZItems* items) {
  return Guarded("TNDSBManager.SaveNDSBData", [&] {
    // What the error information held stays: this overload is called inside other operations.
    if (!items || items->GetCount() == 0) return Fail(u"参数异常，投资者信息不能为空。");
    // From here on the earlier error information is gone, because DoSaveNDSBData clears it before
    // its first step.
    return DoSaveNDSBData(items) ? 0 : -1;
  });
}

// Runs the three steps in order inside one outer transaction. The first step that returns false
// stops the rest and makes the whole save fail, so an enterprise row is not kept without its
// investors. An exception is reported into the error information and also gives false.
bool TNDSBManager::DoSaveNDSBData(INDSBTZZItems* items) {
  return GuardedCall(
      "TNDSBManager.DoSaveNDSBData", FErrorInfo.get(),
      [&] {
        FErrorInfo->Clear();
        // The declaration records come last, so that none is made for an investor whose own row
        // could not be saved. The steps use InTransaction themselves as well, but this outer call
        // is what binds them together.
        return InTransaction(
            [&] { return SaveNDSBQYItem() && SaveNDSBTZZItems(items) && SaveSCJYDeclareInfos(items); });
      },
      false, FCaughtEntry);
}

// Writes the enterprise row first, then its loss make-up schedule, then its income lists, and
// stops at the first that fails. The later parts take their year and period from the row, not from
// separate arguments.
bool TNDSBManager::SaveNDSBQYItem() {
  static constexpr const char* kMethod = "TNDSBManager.SaveNDSBQYItem";
  return LoggedStep(kMethod, [&] {
    return InTransaction([&] {
      // FNDSBQYItem must be set before a save, as it is used here without a test.
      INDSBQYItem& qy = *FNDSBQYItem;
      // KJYWRID is supplied from the current agent and not left to the value in the row, so the
      // row is stored under the agent now at work.
      if (!ExecuteSaveStatement(kMethod, *FErrorInfo, u"保存年度汇缴申报企业信息失败。",
                                kEnterpriseRow.Statement(qy, {{"KJYWRID", CurrentKJYWRID()}})))
        return false;
      const WideString skssqq = TextOf(qy, &INDSBQYItem::GetSKSSQQ);
      const WideString skssqz = TextOf(qy, &INDSBQYItem::GetSKSSQZ);
      // The schedule is filed by year, the first four characters of the period's start: 2023-01-01
      // gives 2023. An empty start gives an empty year and no exception, so the period has to be
      // filled in beforehand.
      if (!SaveMBYQNDKCItems(skssqq.substr(0, 4), OutOf(&qy, &INDSBQYItem::GetMBYQNDKSItems).get())) return false;
      const ComPtr<ISRXXManager> srxx = Required(GetSRXXManager(), u"收入附表服务");
      // The income lists are stored under the enterprise row's period and the annual kind, and
      // their result is the result of the whole step.
      return SaveIncomeLists(*FErrorInfo, *srxx, qy, skssqq, skssqz, kAnnual);
    });
  });
}

// Hands SaveByUpdateStatus the two actions for an investor, delete and save, and leaves it to the
// row's update status which of them run. A rewritten row relies on the delete coming before the
// save, since the save is a plain insert.
bool TNDSBManager::SaveNDSBTZZItems(INDSBTZZItems* items) {
  return LoggedStep("TNDSBManager.SaveNDSBTZZItems", [&] {
    // An empty list saves nothing: the enclosing save fails without a message and is rolled
    // back, the enterprise row with it.
    return SaveByUpdateStatus(
        items, [&](INDSBTZZItem& row) { return DoDeleteNDSBTZZItem(row); },
        [&](INDSBTZZItem& row) { return DoSaveNDSBTZZItem(row); });
  });
}

// Removes the investor row and then the person's schedules for the same key. It also clears the
// way for DoSaveNDSBTZZItem when a row is written again.
bool TNDSBManager::DoDeleteNDSBTZZItem(INDSBTZZItem& item) {
  static constexpr const char* kMethod = "TNDSBManager.DoDeleteNDSBTZZItem";
  return LoggedStep(kMethod, [&] {
    return InTransaction([&] {
      // The key is read once and used for both the statement and the schedules, so the two deletes
      // cannot aim at different persons or periods.
      const TInvestorKey key = TInvestorKey::Of(item);
      // All four columns are needed: without KJYWRID the statement would also take the rows other
      // agents hold for the same person and period.
      if (!ExecuteSaveStatement(kMethod, *FErrorInfo, u"删除投资者信息失败。",
                                FormatSQL(" DELETE FROM ZEV_SCJY_NDSB_TZZXX WHERE KJYWRID=%d AND NSRID=%q AND "
                                          "SKSSQQ=%q AND SKSSQZ=%q ",
                                          {CurrentKJYWRID(), key.NSRID, key.SKSSQQ, key.SKSSQZ})))
        return false;
      // The treaty row and the declaration record of a deleted investor stay: the loaders read
      // neither for a person without an investor row.
      const TPersonServices services;
      // These references borrow from services, which must therefore live until the deletes below
      // are done.
      IJMSXManager& jmsx = *services.Reductions;
      ISYJKBXManager& health = *services.Health;
      ISYYLBXManager& pension = *services.Pension;
      // Passing the annual kind limits the delete to annual schedules, so rows the person has
      // under another report kind stay.
      return DeletePersonSchedules(*FErrorInfo, jmsx, health, pension, key, kAnnual);
    });
  });
}

bool TNDSBManager::DoSaveNDSBTZZItem(INDSBTZZItem& item) {
  static constexpr const char* kMethod = "TNDSBManager.DoSaveNDSBTZZItem";
  return LoggedStep(kMethod, [&] {
    return InTransaction([&] {
      if (!ExecuteSaveStatement(kMethod, *FErrorInfo, u"保存投资者信息失败。",
                                kInvestorRow.Statement(item, {{"KJYWRID", CurrentKJYWRID()}})))
        return false;
      // The list savers write each row under the key of the delete just made for the investor
      // (DoDeleteNDSBTZZItem), whatever the row carries, so that the loaders find it again.
      const TPersonServices services;
      IJMSXManager& jmsx = *services.Reductions;
      ISYJKBXManager& health = *services.Health;
      ISYYLBXManager& pension = *services.Pension;
      if (jmsx.SaveJMSX(OutOf(&item, &INDSBTZZItem::GetJMSXItems).get()) != 0) return ServiceFailed(*FErrorInfo, jmsx);
      if (health.SaveSYJKBX(OutOf(&item, &INDSBTZZItem::GetSYJKBXItems).get()) != 0)
        return ServiceFailed(*FErrorInfo, health);
      if (pension.SaveSYYLBX(OutOf(&item, &INDSBTZZItem::GetSYYLBXItems).get()) != 0)
        return ServiceFailed(*FErrorInfo, pension);

      const TInvestorKey key = TInvestorKey::Of(item);
      const ComPtr<ISSXDItem> treaty = OutOf(&item, &INDSBTZZItem::GetSSXDItem);
      if (!key.NSRID.empty() && treaty) {
        // The treaty item is stored under the key the loader reads it by: the investor, the
        // current agent, the period and the annual kind. One that claims nothing removes the
        // investor's stored row instead: an empty row would be written, and a row left alone
        // would bring a withdrawn claim back on the next load.
        treaty->SetNSRID(key.NSRID);
        treaty->SetKJYWRID(CurrentKJYWRID());
        treaty->SetSKSSQQ(key.SKSSQQ);
        treaty->SetSKSSQZ(key.SKSSQZ);
        treaty->SetBBLB(kAnnual);
        const int32_t stored = ClaimsNoTreatyBenefit(jmsx, *treaty)
                                   ? jmsx.DeleteSSXD(key.SKSSQQ, key.SKSSQZ, kAnnual, key.NSRID)
                                   : jmsx.SaveSSXD(treaty.get());
        if (stored != 0) return ServiceFailed(*FErrorInfo, jmsx);
      }
      const ComPtr<IScheduleManager> schedules = Required(GetScheduleManager(), u"附表管理组件");
      if (schedules->SaveSummaryItem(OutOf(&item, &INDSBTZZItem::GetZYKCDJZZCSummaryItem).get(), kAnnualSummary, 1) !=
          0)
        return ServiceFailed(*FErrorInfo, *schedules);
      return true;
    });
  });
}

// ---- Declaration records ----

bool TNDSBManager::SaveSCJYDeclareInfos(INDSBTZZItems* items) {
  static constexpr const char* kMethod = "TNDSBManager.SaveSCJYDeclareInfos";
  return LoggedStep(kMethod, [&] {
    // An empty or missing list makes this step false, in line with SaveNDSBTZZItems, and so fails
    // the enclosing save. No message is added here.
    if (!items || items->GetCount() == 0) return false;
    const ComPtr<ISCJYDecFeedManager> feedback = Required(GetDecFeedManager(), u"申报反馈组件");
    ComPtr<ISCJYDeclareInfos> existing;
    // The period's stored records are read once, before the loop, and then searched in memory for
    // each investor, which spares a query per row.
    if (!QueryDeclareInfosOf(*feedback, kAnnual, TextOf(*FNDSBQYItem, &INDSBQYItem::GetSKSSQQ),
                             TextOf(*FNDSBQYItem, &INDSBQYItem::GetSKSSQZ), existing)) {
      // The host's error report gets the feedback service's reason; the save fails with it.
      ReportToHost(*feedback);
      return false;
    }
    ComPtr<ISCJYDeclareInfos> made;
    // New records are gathered in a list of their own, so the save below sends only these and
    // leaves the existing ones alone.
    feedback->NewDeclareInfos(made.put());
    Required(made, u"申报记录列表");
    for (int32_t i = 0; i < items->GetCount(); ++i) {
      ComPtr<INDSBTZZItem> row;
      items->GetItem(i, row.put());
      // Rows with update status 0 get no record here, nor does an index that yields no row.
      if (!row || row->GetUPDATESTATUS() == 0) continue;
      const WideString nsrid = TextOf(*row, &INDSBTZZItem::GetNSRID);
      ComPtr<ISCJYDeclareInfo> record;
      existing->FindByNSRID(nsrid, record.put());
      // A person who already has a record for the period keeps it unchanged, which is why saving a
      // declaration twice does not make a second one. The search covers stored records only, not
      // those just made, so a person should stand in the list once.
      if (record) continue;
      feedback->NewDeclareInfo(record.put());
      Required(record, u"申报记录");
      record->SetNSRID(nsrid);
      // The period comes from the investor row, while the search above went by the enterprise
      // row's period. The two must agree, or the next save will not find this record and will make
      // another.
      record->SetSKSSQQ(TextOf(*row, &INDSBTZZItem::GetSKSSQQ));
      record->SetSKSSQZ(TextOf(*row, &INDSBTZZItem::GetSKSSQZ));
      record->SetKind(kAnnual);
      record->SetSBLX(row->GetSBLX());
      // A new record starts in state 1, whatever state the row itself shows.
      record->SetSBZT(1);
      made->Add(record.get());
      // The row receives the very record that was added to the list, so it need not be matched
      // again by InitDeclareInfo after this save.
      row->SetSCJYDeclareInfo(record.get());
    }
    // When nothing new was made the service is not called and the step succeeds. Here only -1
    // means failure, unlike the schedule savers, where any value other than 0 does.
    if (made->GetCount() > 0 && feedback->SaveDeclareInfos(made.get()) == -1) {
      ServiceFailed(*FErrorInfo, *feedback);
      LogError("[" + AnsiString(kMethod) + "]生成申报记录失败。");
      return false;
    }
    return true;
  });
}

// Reads the stored records of the enterprise row's period and hands them to the investor rows. It
// makes no records and saves nothing, so unlike SaveSCJYDeclareInfos it needs no transaction. It
// returns false when the query fails or an exception is caught.
bool TNDSBManager::InitDeclareInfo(INDSBTZZItems* items) {
  return GuardedCall(
      "TNDSBManager.InitDeclareInfo", FErrorInfo.get(),
      [&] {
        const ComPtr<ISCJYDecFeedManager> feedback = Required(GetDecFeedManager(), u"申报反馈组件");
        ComPtr<ISCJYDeclareInfos> existing;
        // The period is taken from the enterprise row, so that row has to be filled in before the
        // records are matched.
        if (!QueryDeclareInfosOf(*feedback, kAnnual, TextOf(*FNDSBQYItem, &INDSBQYItem::GetSKSSQQ),
                                 TextOf(*FNDSBQYItem, &INDSBQYItem::GetSKSSQZ), existing))
          return ServiceFailed(*FErrorInfo, *feedback);
        HandOutDeclareInfos(*existing, items);
        return true;
      },
      false, FCaughtEntry);
}

}  // namespace tarnwick
