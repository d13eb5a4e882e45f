// The host's withholding-company manager: the parameters of the current withholding company,
// filled from a JSON fixture file or one by one.
//
// Fixture format (every member optional):
//
//   {
//     "groups": {                                   // what QueryParams answers, by group
//       "CS_SB_XGCS": {
//         "TSRQ_JMSX_KXSKC_KCNF": "2022",
//         "SB_SCJY_JBZS_EDPZ": [{"yxqq": "2024-01-01", "yxqz": "2024-12-31", "jbzsed": "300000"}]
//       }
//     },
//     "params": {                                   // what GetParam and IsParamValue read
//       "SB_JYSD_GTGSHJBZS_KZZTDJLX_PZ": "1,2",
//       "SB_JYSD_SCJYB_SXRQ": [{"from": "2024-01-01", "to": "", "value": "2024-06-30"}]
//     },
//     "queryFailure": "查询参数失败"                 // QueryParams answers nil with this reason
//   }
//
// A value that is a text stands as it is; any other JSON value stands as its compact JSON text
// (so a parameter that holds JSON may be written as JSON). A parameter given as an array holds
// versions, each valid from "from" to "to" (first and last day, "yyyy-mm-dd"; empty: open).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../src/host/f_DKDJCompanyIntf.h"
#include "../src/host/f_ErrorInfoIntf.h"

namespace tarnwick::refhost {

// One version of a parameter's value.
struct TCompanyParamVersion {
  WideString From;  // first day of validity, "yyyy-mm-dd"; empty: no start
  WideString To;    // last day; empty: no end
  WideString Value;
};

// One call of QueryParams, as the host received it.
struct TParamQuery {
  WideString Group;
  WideString Codes;
  IInterface* Context = nullptr;  // compared only, never used
};

class TCompanyParam : public TInterfacedImpl<ICompanyParam> {
 public:
  explicit TCompanyParam(WideString value) : value_(std::move(value)) {}
  void GetValue(WideString& out) override { out = value_; }

 private:
  WideString value_;
};

class TDKDJCompanyManager : public TInterfacedImpl<IDKDJCompanyManager> {
 public:
  TDKDJCompanyManager();

  // Reads a fixture file (see the top of this header) and adds what it holds; members present
  // replace what they name. Raises tarnwick::Exception naming the file and the fault.
  void LoadFixture(const std::string& path);
  // The same from a value already read; `source` names it in the error messages.
  void AddFromJson(ISuperObject* fixture, const std::string& source);

  // A group parameter (QueryParams); replaces the one of that code.
  void SetGroupParam(const WideString& group, const WideString& code, const WideString& value);
  void RemoveGroupParam(const WideString& group, const WideString& code) { groups_[group].erase(code); }
  // A parameter valid at every date (GetParam, IsParamValue); replaces every version of it.
  void SetParam(const WideString& code, const WideString& value);
  void AddParamVersion(const WideString& code, const TCompanyParamVersion& version);
  void RemoveParam(const WideString& code) { params_.erase(code); }
  // Non-empty: QueryParams answers nil with this reason in the error information.
  void SetQueryFailure(const WideString& reason) { queryFailure_ = reason; }
  const std::vector<TParamQuery>& Queries() const { return queries_; }

  // IDKDJCompanyManager. Codes are matched exactly; the answer lists the requested codes that
  // the group holds, in the order requested. QueryParams clears the error information first.
  void QueryParams(const WideString& group, const WideString& codes, IInterface* context, ISuperObject** out) override;
  // The first version valid at the date (date 0: the first version).
  void GetParam(const WideString& code, double date, ICompanyParam** out) override;
  // Reads the first version of the parameter.
  bool IsParamValue(const WideString& code, const WideString& value, int32_t mode) override;
  void GetErrorInfo(IErrorInfo** out) override { errors_.copy_to(out); }

 private:
  ComPtr<IErrorInfo> errors_;
  std::map<WideString, std::map<WideString, WideString>> groups_;
  std::map<WideString, std::vector<TCompanyParamVersion>> params_;
  WideString queryFailure_;
  std::vector<TParamQuery> queries_;
};

}  // namespace tarnwick::refhost
