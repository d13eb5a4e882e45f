// The host's application services behind the global access: base functions, the current
// withholding agent and the application options.
#pragma once

#include <string>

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
};

class TKjywrInfo : public TInterfacedImpl<IKjywrInfo> {
 public:
  explicit TKjywrInfo(int32_t kjywrid = 1) : kjywrid_(kjywrid) {}

  // An agent from a JSON fixture file: an object whose member "KJYWRID" is an integer (a
  // number, or a text of digits). Raises tarnwick::Exception naming the file when it cannot be
  // read, is no JSON object, or has no such integer within 32 bits.
  static ComPtr<TKjywrInfo> LoadFromFile(const std::string& path);

  int32_t GetKJYWRID() override { return kjywrid_; }
  void SetKJYWRID(int32_t v) { kjywrid_ = v; }

 private:
  int32_t kjywrid_;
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
