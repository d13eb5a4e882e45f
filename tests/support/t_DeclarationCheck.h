// The rows the checks of both declarations are tried with, built alike for either: an investor
// that passes every rule, the schedule rows a case hands it, and the agent entitled to the
// halved levy.
#pragma once

#include "rh_AppServices.h"
#include "rh_HDXX.h"
#include "rh_Schedule.h"
#include "support/t_DeclarationWorld.h"

namespace tarnwick::testing_support {

// Who a checked investor is.
struct TCheckedPerson {
  const char16_t* NSRID;
  const char16_t* Name;
  const char16_t* FPBL;
  const char16_t* ZZHM;
};

// An investor of the period from `skssqq` to `skssqz` that passes every rule, added to `items`:
// the person's share of the business, a taxable income of 10000 taxed at 5 % to 500, nothing
// else, and an assessment record that names the person with a resident's identity card.
template <class IRow, class O, class S, class IItems>
ComPtr<IRow> AddCheckedInvestor(O& service, void (S::*make)(IRow**), IItems& items, const TCheckedPerson& p,
                                const char16_t* skssqq, const char16_t* skssqz) {
  ComPtr<IRow> row = Held(service, make);
  row->SetNSRID(p.NSRID);
  row->SetSKSSQQ(skssqq);
  row->SetSKSSQZ(skssqz);
  row->SetFPBL(Amount(p.FPBL));
  row->SetYNSSDE(Amount(u"10000"));
  row->SetSL(Amount(u"0.05"));
  row->SetYNSE(Amount(u"500"));
  row->SetYBTSE(Amount(u"500"));
  row->SetUPDATESTATUS(1);
  row->SetHDXXTZZItem(
      MakeObject<refhost::THDXXTZZItem>(refhost::THDXXTZZData{p.NSRID, p.Name, u"201", p.ZZHM, Amount(p.FPBL)}).get());
  items.Add(row.get());
  return row;
}

// A reduction row of the person `nsrid` in the row's reductions; its period is the caller's.
template <class IRow>
ComPtr<IJMSXItem> AddReductionRow(IRow& row, const WideString& nsrid, const char16_t* jmse, const char16_t* jmsxdm,
                                  const char16_t* jmxzdm) {
  ComPtr<IJMSXItem> r = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
  r->SetNSRID(nsrid);
  r->SetJMSXDM(jmsxdm);
  r->SetJMXZDM(jmxzdm);
  r->SetJMSE(Amount(jmse));
  Held(row, &IRow::GetJMSXItems)->Add(r.get());
  return r;
}

// A health insurance row of `amount` deducted this period.
template <class IRow>
void AddHealthInsurance(IRow& row, const char16_t* amount) {
  ComPtr<ISYJKBXItem> r = Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem);
  r->SetJZBQKCJE(Amount(amount));
  Held(row, &IRow::GetSYJKBXItems)->Add(r.get());
}

// A pension insurance row of `amount` deducted this period.
template <class IRow>
void AddPensionInsurance(IRow& row, const char16_t* amount) {
  ComPtr<ISYYLBXItem> r = Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem);
  r->SetBQKCJE(Amount(amount));
  Held(row, &IRow::GetSYYLBXItems)->Add(r.get());
}

// A donation detail of the row's summary: the amount given, its deduction ratio and what was
// deducted of it.
template <class IRow>
void AddDonation(IRow& row, const char16_t* donated, int32_t kcbl, const char16_t* deducted) {
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary = Held(row, &IRow::GetZYKCDJZZCSummaryItem);
  refhost::TSummaryDetailData d;
  d.JZJE = Amount(donated);
  d.KCBL = kcbl;
  d.SJKCJE = Amount(deducted);
  static_cast<refhost::TZYKCDJZZCSummaryItem*>(summary.get())->Details().Add(d);
}

// `agent`, the host's agent, made an individual business entitled to the halved levy in 2024
// (the code dictionary and the company parameters that grant it loaded), and the enterprise
// and the row's prepaid-tax item of the levy kind `jbzslx`.
template <class TWorld, class IEnterprise, class IRow>
void EntitleToHalvedLevy(TWorld& w, refhost::TKjywrInfo& agent, IEnterprise& qy, IRow& row, int32_t jbzslx) {
  agent.Data().Name = u"张记小吃店";
  agent.Data().Kzztdjlx = u"1";
  agent.Data().Shxydm = u"92440300MA5G000000";
  w.host.GlobalAccess().SetKjywrInfo(&agent);
  const char* dict = TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json";
  w.host.CodeDict().AddFromJson(refhost::ReadJsonFixture(dict).get(), dict);
  w.host.DKDJCompany().LoadFixture(TW_SOURCE_DIR "/tests/fixtures/company/params.json");
  qy.SetJBZSLX(jbzslx);
  Held(row, &IRow::GetYJXXItem)->SetJBZSLX(jbzslx);
}

}  // namespace tarnwick::testing_support
