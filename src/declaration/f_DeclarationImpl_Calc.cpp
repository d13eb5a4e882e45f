// The pieces the tax calculation and the checks of both declarations share.
#include <vector>

#include "f_DeclarationIntf.h"

namespace tarnwick {

WideString PlainNumber(Currency amount) {
  WideString text = amount.ToText(4);
  while (text.back() == u'0') text.pop_back();
  if (text.back() == u'.') text.pop_back();
  return text;
}

int32_t YearOf(const WideString& date) {
  const WideString year = date.substr(0, 4);
  if (year.size() != 4) throw Exception(u"税款所属期起[" + date + u"]不是有效的日期。");
  int32_t value = 0;
  for (char16_t c : year) {
    if (c < u'0' || c > u'9') throw Exception(u"税款所属期起[" + date + u"]不是有效的日期。");
    value = value * 10 + (c - u'0');
  }
  return value;
}

Decimal ShareByFPBL(const Decimal& amount, Currency fpbl) { return amount * Decimal(fpbl) * Decimal(1, 2); }

WideString UncalculatedInvestorsText(const std::vector<WideString>& failures) {
  WideString message = u"以下投资者的税款未能计算，其数据保持不变：";
  for (const WideString& line : failures) message += u"\n\r" + line;
  return message;
}

}  // namespace tarnwick
