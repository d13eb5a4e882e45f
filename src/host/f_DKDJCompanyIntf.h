// The host's withholding-company manager and its parameters: the configuration that the tax
// authority hands the client per withholding company (limits, code lists, switches), read by
// parameter code or as a whole group.
#pragma once

#include <cstdint>

#include "../platform/p_Json.h"
#include "../platform/p_Object.h"

namespace tarnwick {

struct IErrorInfo;

// One parameter of the withholding company. No identifier is given by the host; this one is
// our host's.
struct ICompanyParam : IInterface {
  static constexpr TGUID IID = GuidFromText("{6970EF5D-A369-41C7-A4C1-8A8F5576D1B7}");
  using Parent = IInterface;

  // The configured value as text (a list of values is comma text, a date "yyyy-mm-dd").
  virtual void GetValue(WideString& out) = 0;
};

struct IDKDJCompanyManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{D68E0B5B-4805-4120-9E24-DFAF1E6903EA}");
  using Parent = IInterface;

  // The parameters `codes` (comma text) of the group, as a JSON array of objects
  // {"code": ..., "name": value}; a code the group does not hold is left out. `context` is the
  // application's context object (IAppService::GetContext), passed through. *out nil: no
  // answer, the reason in GetErrorInfo.
  virtual void QueryParams(const WideString& group, const WideString& codes, IInterface* context,
                           ISuperObject** out) = 0;
  // The parameter of that code valid at `date` (a day count; 0: at any date); nil when there
  // is no such parameter.
  virtual void GetParam(const WideString& code, double date, ICompanyParam** out) = 0;
  // Whether `value` is one of the parameter's configured values. Mode 1: the value equals one
  // entry of the parameter's comma text; any other mode: it equals the whole value. False when
  // there is no such parameter.
  virtual bool IsParamValue(const WideString& code, const WideString& value, int32_t mode) = 0;
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
};

}  // namespace tarnwick
