// The host's application services behind the global access: base functions, the current
// withholding agent and the application options.
#pragma once

#include "../src/host/f_GlobalAccessIntf.h"

namespace tarnwick::refhost {

class TBaseFuncs : public TInterfacedImpl<IBaseFuncs> {
 public:
  double RoundTo(double value, int32_t digits) override;
  void GetJsonStr(ISuperObject* json, const WideString& key, WideString& out) override;
};

class TKjywrInfo : public TInterfacedImpl<IKjywrInfo> {
 public:
  explicit TKjywrInfo(int32_t kjywrid = 1) : kjywrid_(kjywrid) {}
  int32_t GetKJYWRID() override { return kjywrid_; }
  void SetKJYWRID(int32_t v) { kjywrid_ = v; }

 private:
  int32_t kjywrid_;
};

class TAppOptions : public TInterfacedImpl<IAppOptions> {
 public:
  bool GetOption(int32_t option) override { return option == 0 && option0_; }
  void SetOption0(bool v) { option0_ = v; }

 private:
  bool option0_ = false;
};

}  // namespace tarnwick::refhost
