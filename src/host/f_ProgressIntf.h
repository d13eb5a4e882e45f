// The host's progress display, handed to long operations.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IProgressView : IInterface {
  static constexpr TGUID IID = GuidFromText("{561CB6B8-48AF-45E4-8D55-826A5F8A4BF3}");
  using Parent = IInterface;

  // The second position (the correction workflow's).
  virtual int32_t GetProgress() = 0;
  // The main position (the downloads').
  virtual int32_t GetPosition() = 0;
  virtual void SetProgress(int32_t value) = 0;
  virtual void SetPosition(int32_t value) = 0;
  virtual void ShowProgress(const WideString& message, int32_t maximum, const WideString& caption) = 0;
  virtual void HideProgress() = 0;
  // Confines the positions of an inner group of steps to a part of the bar.
  virtual void BeginRange(int32_t from, int32_t to) = 0;
  virtual void EndRange() = 0;
};

}  // namespace tarnwick
