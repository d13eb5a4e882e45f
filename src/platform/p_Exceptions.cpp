#include "p_Exceptions.h"

#include <utility>

namespace tarnwick {

// The destructors are defined here, out of line, so that each class's type information is
// emitted once, in this shared library: an error raised in the plug-in is then caught by type
// in the host.
Exception::Exception(WideString message) : message_(std::move(message)), ansi_(ToAnsi(message_)) {}
Exception::Exception(std::string_view ansiMessage) : message_(ToWide(ansiMessage)), ansi_(ansiMessage) {}
Exception::~Exception() = default;

EConvertError::~EConvertError() = default;
ERangeError::~ERangeError() = default;
EInvalidPointer::~EInvalidPointer() = default;
EIntfCastError::~EIntfCastError() = default;
EListError::~EListError() = default;
EFCreateError::~EFCreateError() = default;
EPropertyError::~EPropertyError() = default;

WideString ExceptionMessage(const std::exception& e) {
  if (const auto* te = dynamic_cast<const Exception*>(&e)) return te->Message();
  return ToWide(e.what());
}

}  // namespace tarnwick
