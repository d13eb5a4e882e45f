// The host's assessment information: the enterprise's and the investors' assessments by period,
// the classes of registration-type codes and the host's switches around them. Filled from a
// JSON fixture file or entry by entry.
//
// Fixture format (every member optional):
//
//   {
//     "codeKinds": {"110": 0, "410": 0},        // class of a registration-type code
//     "defaultCodeKind": 1,                      // class of every other code (1 when absent)
//     "count35": {"2024-03-31": 2},              // GetCount35 by period end (0 when absent)
//     "value38": {"2024-12-31": true},           // GetValue38 by period end (false when absent)
//     "flag37": false, "mode33": 0,
//     "periods": [
//       {"SKSSQQ": "2024-01-01", "SKSSQZ": "2024-03-31",
//        "QY": {"QYLX": 0, "NSQXDM": "08", "JSBS": 1, "YSSDL": "0.1", "YYNSSDE": "0", "TEXT22": "2024"},
//        "TZZ": [{"NSRID": "N001", "XM": "张三", "ZZLX": "201", "ZZHM": "1101...", "FPBL": "60"}],
//        "TZZFails": "..."}                  // the investors' queries of the period fail
//     ]
//   }
//
// Amounts may stand as numbers or as decimal texts. The withholding agent's identifier that
// the queries carry is not used: one host serves one agent.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../src/host/f_ErrorInfoIntf.h"
#include "../src/host/f_HDXXIntf.h"
#include "../src/platform/p_Json.h"

namespace tarnwick::refhost {

struct THDXXQYData {
  int32_t QYLX = 0;
  WideString NSQXDM;
  int32_t JSBS = 0;
  Currency YSSDL;
  Currency YYNSSDE;
  WideString Text22;
};

struct THDXXTZZData {
  WideString NSRID;  // the person in the host's taxpayer register
  WideString XM;
  WideString ZZLX;
  WideString ZZHM;
  Currency FPBL;
};

class THDXXQYItem : public TInterfacedImpl<IHDXXQYItem> {
 public:
  explicit THDXXQYItem(THDXXQYData data) : data_(std::move(data)) {}
  const THDXXQYData& Data() const { return data_; }

  int32_t GetQYLX() override { return data_.QYLX; }
  void GetNSQXDM(WideString& out) override { out = data_.NSQXDM; }
  int32_t GetJSBS() override { return data_.JSBS; }
  Currency GetYSSDL() override { return data_.YSSDL; }
  Currency GetYYNSSDE() override { return data_.YYNSSDE; }
  void GetText22(WideString& out) override { out = data_.Text22; }

 private:
  THDXXQYData data_;
};

class THDXXTZZItem : public TInterfacedImpl<IHDXXTZZItem> {
 public:
  explicit THDXXTZZItem(THDXXTZZData data = {}) : data_(std::move(data)) {}
  const THDXXTZZData& Data() const { return data_; }

  void GetXM(WideString& out) override { out = data_.XM; }
  void GetZZLX(WideString& out) override { out = data_.ZZLX; }
  void GetZZHM(WideString& out) override { out = data_.ZZHM; }
  Currency GetFPBL() override { return data_.FPBL; }
  // A record of this host is copied whole (its NSRID included); any other through its getters.
  void Assign(IHDXXTZZItem* source) override;

 private:
  THDXXTZZData data_;
};

// A list handed to the library: its own copies of the records, so that the library may delete
// entries or change records without touching the host's assessment.
class THDXXTZZItems : public TInterfacedImpl<IHDXXTZZItems> {
 public:
  explicit THDXXTZZItems(const std::vector<THDXXTZZData>& items);

  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }
  void GetItem(int32_t index, IHDXXTZZItem** out) override;
  // Exact match on NSRID; the first such record.
  void FindByNSRID(const WideString& nsrid, IHDXXTZZItem** out) override;
  // A bad index raises tarnwick::Exception.
  void Delete(int32_t index) override;

 private:
  std::vector<ComPtr<THDXXTZZItem>> items_;
};

// The assessment of one period.
struct THDXXPeriod {
  WideString SKSSQQ;
  WideString SKSSQZ;
  std::optional<THDXXQYData> QY;  // none: the enterprise's query fails for the period
  std::vector<THDXXTZZData> TZZ;
};

class THDXXManager : public TInterfacedImpl<IHDXXManager> {
 public:
  THDXXManager();

  // Reads a fixture file (see the top of this header) and adds what it holds. Raises
  // tarnwick::Exception naming the file and the fault.
  void LoadFixture(const std::string& path);
  // The same from a value already read; `source` names it in the error messages.
  void AddFromJson(ISuperObject* fixture, const std::string& source);

  void SetCodeKind(const WideString& code, int32_t kind) { codeKinds_[code] = kind; }
  void SetDefaultCodeKind(int32_t kind) { defaultCodeKind_ = kind; }
  // Adds the period, or replaces the one with the same start and end.
  void AddPeriod(const THDXXPeriod& period);
  void SetCount35(const WideString& skssqz, int32_t value) { count35_[skssqz] = value; }
  void SetFlag37(bool value) { flag37_ = value; }
  void SetValue38(const WideString& skssqz, bool value) { value38_[skssqz] = value; }
  void SetMode33(int32_t value) { mode33_ = value; }
  // The investors' queries that reach the period fail with `message` (fixture member
  // "TZZFails" of a period: the message), its enterprise query staying as it is.
  void FailInvestorQueries(const WideString& skssqq, const WideString& skssqz, const WideString& message) {
    investorFailures_[skssqq + u"/" + skssqz] = message;
  }
  // The codes GetCodeKind was asked about, in call order.
  const std::vector<WideString>& CodeKindQueries() const { return codeKindQueries_; }

  // IHDXXManager. A period is found by its exact start and end; the queries of a period that
  // the host does not know answer -1 with "未找到所属期%s至%s的核定信息" in the error
  // information, which each query clears first.
  int32_t QueryHDXX(const WideString& skssqq, const WideString& skssqz, int32_t kjywrid, IHDXXQYItem** out) override;
  int32_t QueryHDXXTZZItems(const WideString& skssqq, const WideString& skssqz, int32_t kjywrid, int32_t kind,
                            IHDXXTZZItems** out) override;
  // The investors assessed in the range: those of every known period that lies within it
  // (the exact period included), each person (document type and number, letter case ignored)
  // once, in the order of first appearance by period end, with the record of the latest such
  // period. No period within the range: -1 with the message above.
  int32_t QueryHDXXTZZItemsByYear(const WideString& skssqq, const WideString& skssqz, int32_t kjywrid, int32_t kind,
                                  IHDXXTZZItems** out) override;
  void GetErrorInfo(IErrorInfo** out) override { errors_.copy_to(out); }
  // The class from the table; the default class for a code it does not hold.
  int32_t GetCodeKind(const WideString& code) override;
  int32_t GetCount35(const WideString& skssqz) override;
  bool GetFlag37() override { return flag37_; }
  bool GetValue38(const WideString& skssqz) override;
  int32_t GetMode33() override { return mode33_; }
  void NewHDXXTZZItem(IHDXXTZZItem** out) override;

 private:
  const THDXXPeriod* FindPeriod(const WideString& skssqq, const WideString& skssqz);
  int32_t QueryInvestors(const WideString& skssqq, const WideString& skssqz, IHDXXTZZItems** out);

  ComPtr<IErrorInfo> errors_;
  std::map<WideString, int32_t> codeKinds_;
  int32_t defaultCodeKind_ = 1;
  std::vector<THDXXPeriod> periods_;
  std::map<WideString, int32_t> count35_;
  bool flag37_ = false;
  std::map<WideString, bool> value38_;
  int32_t mode33_ = 0;
  std::vector<WideString> codeKindQueries_;
  std::map<WideString, WideString> investorFailures_;  // by start "/" end
  // Whether the investors' queries of `period` fail; the message then in the error information.
  bool InvestorsFail(const THDXXPeriod& period);
};

}  // namespace tarnwick::refhost
