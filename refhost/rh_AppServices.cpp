#include "rh_AppServices.h"

#include <cmath>

namespace tarnwick::refhost {

double TBaseFuncs::RoundTo(double value, int32_t digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(value * scale) / scale;
}

void TBaseFuncs::GetJsonStr(ISuperObject* /*json*/, const WideString& /*key*/, WideString& out) { out.clear(); }

}  // namespace tarnwick::refhost
