// The host's code dictionary and its code tables.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

// The code tables have no identifier given by the host; these are our host's.

struct ICodeTable20 : IInterface {
  static constexpr TGUID IID = GuidFromText("{840AF316-8AA2-415E-8D9F-EC6D230B29CB}");
  using Parent = IInterface;
};

struct ICodeTable21 : IInterface {
  static constexpr TGUID IID = GuidFromText("{5FE02EA3-C58D-4E0A-8D1D-E5F79F3D54B3}");
  using Parent = IInterface;
};

struct ICodeTable22 : IInterface {
  static constexpr TGUID IID = GuidFromText("{954A623F-6508-42FD-B275-403AC4E534DD}");
  using Parent = IInterface;
};

struct ICodeTable30 : IInterface {
  static constexpr TGUID IID = GuidFromText("{74654AD8-CA5B-4D36-B104-F8401E58480A}");
  using Parent = IInterface;
};

struct ICodeTable34 : IInterface {
  static constexpr TGUID IID = GuidFromText("{28EA7EA9-EC8F-40EA-A158-D771CCC44817}");
  using Parent = IInterface;
};

struct ICodeTable48 : IInterface {
  static constexpr TGUID IID = GuidFromText("{2B3C439D-05C2-4FF6-B9EB-7388E5FEDC18}");
  using Parent = IInterface;
};

struct ICodeTable65 : IInterface {
  static constexpr TGUID IID = GuidFromText("{89BBCD53-DDFB-43D6-AC65-C8CD87403A45}");
  using Parent = IInterface;
};

struct ICodeDict : IInterface {
  static constexpr TGUID IID = GuidFromText("{5E66734C-D7F6-412E-BB11-75A736E78733}");
  using Parent = IInterface;

  virtual void GetCodeTable20(ICodeTable20** out) = 0;
  virtual void GetCodeTable21(ICodeTable21** out) = 0;
  virtual void GetCodeTable22(ICodeTable22** out) = 0;
  virtual void GetCodeTable30(ICodeTable30** out) = 0;
  virtual void GetCodeTable34(ICodeTable34** out) = 0;
  virtual void GetCodeTable48(ICodeTable48** out) = 0;
  virtual void GetCodeTable65(ICodeTable65** out) = 0;
};

}  // namespace tarnwick
