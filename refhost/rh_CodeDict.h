// The host's code dictionary: code tables filled from a JSON fixture file or entry by entry.
// Every table object shares the dictionary's data, so a change made through Data() is seen by
// tables handed out before it. Codes are matched exactly; an unknown code gives empty text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../src/host/f_CodeDictIntf.h"
#include "../src/platform/p_Json.h"

namespace tarnwick::refhost {

// One entry of the reduction catalogue: a nature of a reduction item and its validity.
struct TReductionNature {
  WideString JMSXDM;  // item code
  WideString JMXZDM;  // nature code
  WideString Name;    // the nature's text for form cells
  WideString YXQQ;    // first day of validity, "yyyy-mm-dd"; empty: no start
  WideString YXQZ;    // last day of validity; empty: no end
};

struct TCodeDictData {
  std::map<WideString, WideString> IdentityDocumentTypes;  // table 20
  WideString Text71{u"A"};                                 // table 21: the catalogue's key
  WideString Text72;                                       // table 21: a text for form cells
  std::map<WideString, WideString> Countries;              // table 22
  std::map<WideString, WideString> Table30;                // table 30
  std::map<WideString, WideString> TreatyContents;         // table 34, Lookup22
  std::map<WideString, WideString> Treaties;               // table 34, Lookup39: name and article
  WideString CombinedReliefCode;                           // table 34, Lookup45
  std::map<WideString, WideString> ReductionItems;         // table 48, GetName
  std::vector<TReductionNature> ReductionNatures;          // table 48, Lookup30/32/35, in order
  WideString NatureLimits;                                 // table 48, SetText38/GetText37
  std::map<WideString, WideString> DonationKinds;          // table 65
};

// The catalogue lookups of table 48 answer only calls of kind 0 whose key is Text71 (what the
// library is meant to pass back); any other call gets empty text. An entry belongs to a period
// when its validity overlaps it (first ten characters of each date, compared as texts).
class TCodeDict : public TInterfacedImpl<ICodeDict> {
 public:
  // Every table empty; Text71 is "A".
  TCodeDict();

  // A dictionary from a fixture file: a JSON object whose members (each optional) are
  //   "identityDocumentTypes", "countries", "table30", "treatyContents", "treaties",
  //   "reductionItems", "donationKinds": objects of code -> text;
  //   "text71", "text72", "combinedRelief", "natureLimits": texts;
  //   "reductionNatures": an array of objects with "jmsxdm", "jmxzdm", "name", "yxqq", "yxqz".
  // Raises tarnwick::Exception naming the file when it cannot be read, is no object, or a
  // member has another shape.
  static ComPtr<TCodeDict> LoadFromFile(const std::string& path);
  // The same from a value already read; `source` names it in the error messages. Members
  // present replace or extend what the dictionary holds.
  void AddFromJson(ISuperObject* json, const std::string& source);

  TCodeDictData& Data() { return *data_; }

  // ICodeDict. The same table object on every call.
  void GetCodeTable20(ICodeTable20** out) override;
  void GetCodeTable21(ICodeTable21** out) override;
  void GetCodeTable22(ICodeTable22** out) override;
  void GetCodeTable30(ICodeTable30** out) override;
  void GetCodeTable34(ICodeTable34** out) override;
  void GetCodeTable48(ICodeTable48** out) override;
  void GetCodeTable65(ICodeTable65** out) override;

 private:
  std::shared_ptr<TCodeDictData> data_;
  ComPtr<ICodeTable20> table20_;
  ComPtr<ICodeTable21> table21_;
  ComPtr<ICodeTable22> table22_;
  ComPtr<ICodeTable30> table30_;
  ComPtr<ICodeTable34> table34_;
  ComPtr<ICodeTable48> table48_;
  ComPtr<ICodeTable65> table65_;
};

}  // namespace tarnwick::refhost
