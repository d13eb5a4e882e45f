// Progress displays of the host: a text bar on a terminal for the command-line program, and a
// recording view for tests that logs every call together with the message-pump ticks.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../src/host/f_ProgressIntf.h"

namespace tarnwick::refhost {

// Draws "caption: message" and a bar of `width` cells on the stream, redrawn in place on each
// change of either position; HideProgress closes the bar full and ends the line. Inside BeginRange(from, to) the
// positions 0 to the maximum are drawn within from..to of the outer scale; ranges nest.
class TConsoleProgressView : public TInterfacedImpl<IProgressView> {
 public:
  explicit TConsoleProgressView(std::FILE* out = stderr, int width = 40);

  // IProgressView
  int32_t GetProgress() override { return progress_; }
  int32_t GetPosition() override { return position_; }
  void SetProgress(int32_t value) override;
  void SetPosition(int32_t value) override;
  void ShowProgress(const WideString& message, int32_t maximum, const WideString& caption) override;
  void HideProgress() override;
  void BeginRange(int32_t from, int32_t to) override;
  void EndRange() override;

 private:
  void Draw(int32_t value);

  std::FILE* out_;
  int width_;
  bool shown_ = false;
  int32_t maximum_ = 100;
  int32_t position_ = 0;
  int32_t progress_ = 0;
  long percent_ = 0;                               // the per cent last drawn
  std::vector<std::pair<double, double>> ranges_;  // each as a part of the whole, 0..1
};

// Records each call as one text, in call order: "ShowProgress(message,100,caption)",
// "SetPosition(20)", "GetPosition()->20", "HideProgress()", "BeginRange(0,50)", "EndRange()",
// and "pump" for each run of the application's message pump while the view lives (it installs
// the pump hook and removes it again; one recording view at a time). The getters answer the
// last value set, 0 at first.
class TRecordingProgressView : public TInterfacedImpl<IProgressView> {
 public:
  TRecordingProgressView();
  ~TRecordingProgressView() override;

  const std::vector<std::string>& Calls() const { return calls_; }
  // The calls without the two getters: what the display was told.
  std::vector<std::string> Changes() const;
  void Clear() { calls_.clear(); }
  bool Shown() const { return shown_; }

  // IProgressView
  int32_t GetProgress() override;
  int32_t GetPosition() override;
  void SetProgress(int32_t value) override;
  void SetPosition(int32_t value) override;
  void ShowProgress(const WideString& message, int32_t maximum, const WideString& caption) override;
  void HideProgress() override;
  void BeginRange(int32_t from, int32_t to) override;
  void EndRange() override;

 private:
  std::vector<std::string> calls_;
  bool shown_ = false;
  int32_t position_ = 0;
  int32_t progress_ = 0;
};

}  // namespace tarnwick::refhost
