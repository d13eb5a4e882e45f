// The host's taxpayer register: the persons known to the client, found by their key NSRID.
// Filled from a JSON fixture file or person by person; a person added again under the same
// NSRID replaces the earlier record.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../src/host/f_ErrorInfoIntf.h"
#include "../src/host/f_TaxNsrIntf.h"
#include "../src/platform/p_Json.h"

namespace tarnwick::refhost {

// One person's record as the register holds it.
struct TNsrData {
  WideString NSRID;     // the person's key
  WideString XM;        // name
  WideString ZZLX;      // identity document type
  WideString ZZHM;      // identity document number
  WideString ZRRDAH;    // file number at the remote service, exactly as the register holds it
  WideString NSRSBH{};  // taxpayer identification number
  WideString MC{};      // name, address and telephone of the tax-treaty sheet
  WideString LXDZ{};
  WideString LXDH{};
  WideString GJDM{};  // country code for tax treaties
  WideString GJ{};    // nationality
  bool Disabled = false;
  bool LonelyOld = false;
  bool MartyrFamily = false;
};

// How the register checks a record (the rule texts of the host's verification table and the
// allowed pairs of document type and nationality). Installed by whoever knows the rules; by
// default every record passes.
class TNsrVerifier {
 public:
  virtual ~TNsrVerifier() = default;
  // 0 when the record passes `rule`; otherwise the message to record.
  virtual int32_t Verify(const TNsrData& record, const WideString& rule, WideString& message) = 0;
  // -1 when the type does not fit the nationality.
  virtual int32_t CheckZZLXWithGJ(const WideString& zzlx, const WideString& gj) = 0;
};

class TNsrItem : public TInterfacedImpl<INsrItem> {
 public:
  explicit TNsrItem(TNsrData data, std::shared_ptr<TNsrVerifier> verifier = nullptr);

  const TNsrData& Data() const { return data_; }

  void GetNSRID(WideString& out) override { out = data_.NSRID; }
  void GetXM(WideString& out) override { out = data_.XM; }
  void GetZZLX(WideString& out) override { out = data_.ZZLX; }
  void GetZZHM(WideString& out) override { out = data_.ZZHM; }
  void GetZrrdah(WideString& out) override { out = data_.ZRRDAH; }
  void GetNsrsbh(WideString& out) override { out = data_.NSRSBH; }
  void GetMC(WideString& out) override { out = data_.MC; }
  void GetLXDZ(WideString& out) override { out = data_.LXDZ; }
  void GetLXDH(WideString& out) override { out = data_.LXDH; }
  void GetProp22(WideString& out) override { out = data_.GJDM; }
  bool IsDisabled() override { return data_.Disabled; }
  bool IsLonelyOld() override { return data_.LonelyOld; }
  bool IsMartyrFamily() override { return data_.MartyrFamily; }
  void SetXM(const WideString& v) override { data_.XM = v; }
  void SetZZLX(const WideString& v) override { data_.ZZLX = v; }
  void SetZZHM(const WideString& v) override { data_.ZZHM = v; }
  void SetGJ(const WideString& v) override { data_.GJ = v; }
  int32_t VerifyProp(const WideString& rule, WideString& var) override;
  int32_t CheckZZLXWithGJ(const WideString& zzlx, const WideString& gj) override;
  void GetErrorInfo(IErrorInfo** out) override { errors_.copy_to(out); }

 private:
  TNsrData data_;
  std::shared_ptr<TNsrVerifier> verifier_;
  ComPtr<IErrorInfo> errors_;
};

// The register as a list, in the order in which persons were first added.
class TNsrList : public TInterfacedImpl<INsrList> {
 public:
  explicit TNsrList(std::vector<ComPtr<TNsrItem>> items) : items_(std::move(items)) {}
  void FindByZrrdah(const WideString& zrrdah, INsrItem** out) override;
  void GetItem(int32_t index, INsrItem** out) override;
  int32_t IndexOfNSRID(const WideString& nsrid) override;
  // The document number is compared without regard to letter case.
  int32_t IndexOfZZ(const WideString& zzlx, const WideString& zzhm) override;
  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }

 private:
  std::vector<ComPtr<TNsrItem>> items_;
};

class TTaxNsrManager : public TInterfacedImpl<ITaxNsrManager> {
 public:
  TTaxNsrManager() = default;

  // A register from a fixture file: a JSON array of objects with the members "NSRID", "XM",
  // "ZZLX", "ZZHM" and "ZRRDAH". A member may be a text or a number (a number gives its exact
  // digits, so a file number of 20 digits may stand unquoted; one with a leading zero must be
  // quoted to keep it); a missing member or null gives "". Raises tarnwick::Exception naming
  // the file when it cannot be read, is no array, or holds a person that is no object or has
  // an empty NSRID.
  static ComPtr<TTaxNsrManager> LoadFromFile(const std::string& path);
  // The same from a value already read; `source` names it in the error messages.
  void AddFromJson(ISuperObject* persons, const std::string& source);

  // Adds a person, or replaces the person of that NSRID (keeping its place in Items()).
  void Add(const TNsrData& person);
  void Add(const WideString& nsrid, const WideString& xm, const WideString& zzlx, const WideString& zzhm,
           const WideString& zrrdah);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The persons in the order in which they were first added.
  const std::vector<ComPtr<TNsrItem>>& Items() const { return items_; }

  // The rules every record of this register (scratch records included) is checked by.
  void SetVerifier(std::shared_ptr<TNsrVerifier> verifier) { verifier_ = std::move(verifier); }

  // ITaxNsrManager. Exact match on NSRID; nil when absent. The same record object every call.
  void FindNsrByNSRID(const WideString& nsrid, INsrItem** out) override;
  void FindNsrByZZ(const WideString& zzlx, const WideString& zzhm, INsrItem** out) override;
  // A snapshot of the register as it stands.
  void GetNsrList(INsrList** out) override;
  void NewNsrItem(INsrItem** out) override;

 private:
  std::shared_ptr<TNsrVerifier> verifier_;
  std::vector<ComPtr<TNsrItem>> items_;
  std::map<WideString, size_t> byNsrid_;  // NSRID -> position in items_
};

}  // namespace tarnwick::refhost
