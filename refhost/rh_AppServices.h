// The host's application services behind the global access: base functions, the current
// withholding agent and the application options.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../src/host/f_GlobalAccessIntf.h"
#include "../src/platform/p_Json.h"

namespace tarnwick::refhost {

class TBaseFuncs : public TInterfacedImpl<IBaseFuncs> {
 public:
  // Rounds to `digits` decimals (negative: to tens, hundreds...), halves away from zero, on the
  // decimal value the double stands for: the shortest decimal text that reads back as the same
  // double ("2.675", although the double lies just below it) is rounded digit by digit, and the
  // rounded text is read back as the nearest double. So 2.675 gives 2.68 and 1.005 gives 1.01,
  // never the 2.67 that scaling in binary gives. NaN and infinities come back unchanged; a
  // result of zero is +0.
  double RoundTo(double value, int32_t digits) override;
  // The member `key` of an object as text: "" when `json` is nil, no object or has no such
  // member; a text as it is; a number as its exact digits; "true"/"false"; "" for null; an
  // array or object as its compact JSON text (which reads back as that value).
  void GetJsonStr(ISuperObject* json, const WideString& key, WideString& out) override;
  // A new, empty file "tarnwick-XXXXXX<extension>" in $TMPDIR (or /tmp); the caller owns it.
  void GetTempFileName(const WideString& extension, WideString& out) override;
  // "yyyy-mm-dd" (also "yyyy-m-d"); 0 for empty or malformed text rather than an error, so a
  // missing date never aborts a form export.
  double StrToDateTime(const WideString& text) override;
  // Fixed decimals, no grouping, rounded as printing rounds (15 significant digits, then
  // halves away from zero).
  void FloatToText(double value, int32_t digits, WideString& out) override;
  // From the host's rule table (SetVerifyRule); "" when none is set.
  void GetVerifyRule(const WideString& section, const WideString& name, WideString& out) override;
  bool IsAlphaNumeric(const AnsiString& text) override;
  bool IsDigits(const WideString& text) override;

  void SetVerifyRule(const WideString& section, const WideString& name, const WideString& rule);

  // Creates the file with mode 0600 (an existing file keeps its mode) and writes the bytes.
  void SaveTextToFile(const AnsiString& text, const WideString& fileName) override;
  // Test switches of GetTempFileName: the names queued are handed out in order, as they are,
  // without making a file (an empty one stands for a host that gives none); while it fails,
  // it raises.
  void QueueTempFileName(const WideString& name) { tempNames_.push_back(name); }
  void SetTempFileNameFails(bool fails) { tempNameFails_ = fails; }

 private:
  std::map<std::pair<WideString, WideString>, WideString> rules_;  // by upper-case section and name
  std::vector<WideString> tempNames_;
  bool tempNameFails_ = false;
};

class TKjywrInfo : public TInterfacedImpl<IKjywrInfo> {
 public:
  explicit TKjywrInfo(int32_t kjywrid = 1) : kjywrid_(kjywrid) {}

  // An agent from a JSON fixture file: an object whose member "KJYWRID" is an integer (a
  // number, or a text of digits). Raises tarnwick::Exception naming the file when it cannot be
  // read, is no JSON object, or has no such integer within 32 bits.
  static ComPtr<TKjywrInfo> LoadFromFile(const std::string& path);

  // The agent's registration data; the fixture may give each under its own name (members
  // "DJXH", "ZGSWJGDM", "NAME", "FORMTEXT32", "KZZTDJLX", "REGTYPECODE", "SHXYDM").
  struct TData {
    WideString Djxh, ZgswjgDm, Name, FormText32, Kzztdjlx, RegTypeCode, Shxydm;
  };

  int32_t GetKJYWRID() override { return kjywrid_; }
  void SetKJYWRID(int32_t v) { kjywrid_ = v; }
  void GetDjxh(WideString& out) override { out = data_.Djxh; }
  void GetZgswjgDm(WideString& out) override { out = data_.ZgswjgDm; }
  void GetName(WideString& out) override { out = data_.Name; }
  void GetFormText32(WideString& out) override { out = data_.FormText32; }
  void GetKzztdjlx(WideString& out) override { out = data_.Kzztdjlx; }
  void GetRegTypeCode(WideString& out) override { out = data_.RegTypeCode; }
  void GetShxydm(WideString& out) override { out = data_.Shxydm; }
  TData& Data() { return data_; }

 private:
  int32_t kjywrid_;
  TData data_;
};

// Failure texts handed to the host are kept in order, for the tests to read.
class TAppService : public TInterfacedImpl<IAppService> {
 public:
  TAppService();
  void ReportError(const WideString& text, int32_t flags) override { reported_.push_back(text); }
  void GetContext(IInterface** out) override { context_.copy_to(out); }
  const std::vector<WideString>& Reported() const { return reported_; }

 private:
  std::vector<WideString> reported_;
  ComPtr<IInterface> context_;
};

class TAppPaths : public TInterfacedImpl<IAppPaths> {
 public:
  // The folder is kept with a trailing "/".
  explicit TAppPaths(const std::string& templateDir = std::string());
  void GetTemplateDir(WideString& out) override { out = templateDir_; }
  void SetTemplateDir(const std::string& dir);

 private:
  WideString templateDir_;
};

class TAppOptions : public TInterfacedImpl<IAppOptions> {
 public:
  // Only option 0 is known (True: bodies leave out the agent's registration number); it starts
  // False, and every other option answers False.
  bool GetOption(int32_t option) override { return option == 0 && option0_; }
  void SetOption0(bool v) { option0_ = v; }

 private:
  bool option0_ = false;
};

// The whole content of a file as bytes. Raises tarnwick::Exception naming the file when it
// cannot be read. Shared by the fixture loaders of the host.
std::string ReadFixtureFile(const std::string& path);

// A fixture file read as JSON; raises tarnwick::Exception naming the file when it cannot be read
// or holds no JSON.
ComPtr<ISuperObject> ReadJsonFixture(const std::string& path);

}  // namespace tarnwick::refhost
