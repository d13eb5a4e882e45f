// The runtime errors that cross the library's boundaries. Every error carries its message as
// wide text, because the messages are Chinese texts shown to the user through IErrorInfo.
#pragma once

#include <exception>
#include <string>

#include "p_String.h"

namespace tarnwick {

class Exception : public std::exception {
 public:
  explicit Exception(WideString message);
  explicit Exception(std::string_view ansiMessage);
  ~Exception() override;

  const WideString& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return ansi_.c_str(); }

 private:
  WideString message_;
  std::string ansi_;
};

#define TW_DECLARE_EXCEPTION(Name, BaseName) \
  class Name : public BaseName {             \
   public:                                   \
    using BaseName::BaseName;                \
    ~Name() override;                        \
  };

TW_DECLARE_EXCEPTION(EConvertError, Exception)
TW_DECLARE_EXCEPTION(ERangeError, Exception)
TW_DECLARE_EXCEPTION(EInvalidPointer, Exception)
TW_DECLARE_EXCEPTION(EIntfCastError, Exception)
TW_DECLARE_EXCEPTION(EListError, Exception)
TW_DECLARE_EXCEPTION(EFCreateError, Exception)
TW_DECLARE_EXCEPTION(EPropertyError, Exception)

#undef TW_DECLARE_EXCEPTION

// The message of any caught exception, for the boundary guards that turn it into an error entry.
WideString ExceptionMessage(const std::exception& e);

}  // namespace tarnwick
