// The world of a prepayment test: the declaration world of the prepayment service.
#pragma once

#include "prepayment/f_ZEV_SCJY_YJSBImpl.h"
#include "support/t_DeclarationWorld.h"

namespace tarnwick::prepayment_testing {

using testing_support::ExpectSameStored;
using testing_support::FillEveryProperty;
using testing_support::Held;
using testing_support::TableColumns;
using testing_support::TKey;
using TYJSBWorld = testing_support::TDeclarationWorld<TYJSBManager>;

}  // namespace tarnwick::prepayment_testing
