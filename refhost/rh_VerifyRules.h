// The host's verification rules for taxpayer records: a small rule engine over the rule texts
// of the host's rule table (TBaseFuncs::SetVerifyRule, section "VERIFY_PROP"), and the table
// of identity-document types allowed per nationality. Installed into the register with
// TTaxNsrManager::SetVerifier.
//
// A rule text names the record field it checks, then its checks, all separated by ";":
//
//     FIELD;check;check;...;msg=TEXT
//
//   FIELD        XM (name), ZZLX (document type), ZZHM (document number) or GJ (nationality),
//                letter case ignored.
//   required     the value is not empty.
//   len=N        exactly N characters (characters, not bytes: "张三" has 2).
//   minlen=N     at least N characters.
//   maxlen=N     at most N characters.
//   digits       ASCII digits only.
//   alnum        ASCII letters and digits only.
//   oneof=A,B    one of the listed values, exactly.
//   nochars=XY   none of these characters.
//   msg=TEXT     not a check: the message recorded when any check of the rule fails (TEXT
//                runs to the end of its clause, so it cannot hold ";").
//
// Checks apply in order and the first that fails decides. Every check but `required` passes
// an empty value, so an optional field is simply written without `required`. Without msg= the
// message is "[FIELD]不符合校验规则：CHECK". Blanks around clauses are ignored; an empty rule
// text passes (a property the host has no rule for). A field or check that is not known fails
// the record with "无法识别的校验规则：" followed by the rule text, so that a misspelt fixture
// rule cannot pass unnoticed.
//
// Document types and nationalities: a type that has allowed nationalities fits only those; a
// type without any fits every nationality.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "rh_TaxNsr.h"

namespace tarnwick::refhost {

class TVerifyRules final : public TNsrVerifier {
 public:
  TVerifyRules() = default;

  // The common documents of the mainland register: 201 resident identity card and 227
  // passport of the People's Republic with 156; 210 travel permit of Hong Kong and Macao
  // residents with 344 or 446; 213 travel permit of Taiwan residents with 158.
  static std::shared_ptr<TVerifyRules> WithCommonPairs();

  // From now on `zzlx` fits `gj` (and only the nationalities allowed for it this way).
  TVerifyRules& Allow(const WideString& zzlx, const WideString& gj);

  int32_t Verify(const TNsrData& record, const WideString& rule, WideString& message) override;
  int32_t CheckZZLXWithGJ(const WideString& zzlx, const WideString& gj) override;

 private:
  std::map<WideString, std::set<WideString>> allowed_;  // nationalities by document type
};

}  // namespace tarnwick::refhost
