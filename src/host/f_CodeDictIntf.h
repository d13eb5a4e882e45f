// The host's code dictionary and its code tables: names of codes, the reduction catalogue by
// period, and a few fixed texts. Texts come back as owned wide text through out parameters;
// a code the table does not know gives empty text.
#pragma once

#include <cstdint>

#include "../platform/p_Object.h"

namespace tarnwick {

// The code tables have no identifier given by the host; these are our host's.

// Identity-document types.
struct ICodeTable20 : IInterface {
  static constexpr TGUID IID = GuidFromText("{840AF316-8AA2-415E-8D9F-EC6D230B29CB}");
  using Parent = IInterface;

  virtual void GetName(const WideString& code, WideString& out) = 0;
};

// Fixed texts. GetText71 is the key that the catalogue lookups of ICodeTable48 are given back.
struct ICodeTable21 : IInterface {
  static constexpr TGUID IID = GuidFromText("{5FE02EA3-C58D-4E0A-8D1D-E5F79F3D54B3}");
  using Parent = IInterface;

  virtual void GetText71(WideString& out) = 0;
  // A fixed text written into form cells.
  virtual void GetText72(WideString& out) = 0;
};

// Countries and regions.
struct ICodeTable22 : IInterface {
  static constexpr TGUID IID = GuidFromText("{954A623F-6508-42FD-B275-403AC4E534DD}");
  using Parent = IInterface;

  virtual void GetName(const WideString& code, WideString& out) = 0;
};

struct ICodeTable30 : IInterface {
  static constexpr TGUID IID = GuidFromText("{74654AD8-CA5B-4D36-B104-F8401E58480A}");
  using Parent = IInterface;

  virtual void GetName(const WideString& code, WideString& out) = 0;
};

// Tax treaties.
struct ICodeTable34 : IInterface {
  static constexpr TGUID IID = GuidFromText("{28EA7EA9-EC8F-40EA-A158-D771CCC44817}");
  using Parent = IInterface;

  // The text of a treaty content code.
  virtual void Lookup22(const WideString& code, WideString& out) = 0;
  // The treaty name and article of a treaty code (SSXDDM).
  virtual void Lookup39(const WideString& ssxddm, WideString& out) = 0;
  // The item code of the combined relief for disabled persons, lonely elderly persons and
  // martyrs' families.
  virtual void Lookup45(WideString& out) = 0;
};

// Reduction items and natures. `kind` is 0 and `key` the text of ICodeTable21::GetText71 in
// every call of the library; periods are "yyyy-mm-dd" texts, and an entry of the catalogue
// belongs to a period when its validity overlaps it.
struct ICodeTable48 : IInterface {
  static constexpr TGUID IID = GuidFromText("{2B3C439D-05C2-4FF6-B9EB-7388E5FEDC18}");
  using Parent = IInterface;

  // The name of a reduction item code.
  virtual void GetName(const WideString& code, WideString& out) = 0;
  // The item codes valid in the period, as comma text.
  virtual void Lookup30(int32_t kind, const WideString& key, const WideString& skssqq, const WideString& skssqz,
                        WideString& out) = 0;
  // The nature codes valid for the item in the period, as comma text.
  virtual void Lookup32(int32_t kind, const WideString& key, const WideString& jmsxdm, const WideString& skssqq,
                        const WideString& skssqz, WideString& out) = 0;
  // The text of an item's nature in the period, as written into a form cell.
  virtual void Lookup35(int32_t kind, const WideString& key, const WideString& jmsxdm, const WideString& jmxzdm,
                        const WideString& skssqq, const WideString& skssqz, WideString& out) = 0;
  // The nature-limit text last stored through SetText38.
  virtual void GetText37(WideString& out) = 0;
  virtual void SetText38(const WideString& text) = 0;
};

// Donation kinds, by the kind's number as decimal text.
struct ICodeTable65 : IInterface {
  static constexpr TGUID IID = GuidFromText("{89BBCD53-DDFB-43D6-AC65-C8CD87403A45}");
  using Parent = IInterface;

  virtual void GetName(const WideString& code, WideString& out) = 0;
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
