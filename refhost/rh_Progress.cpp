/*
 * Turns progress calls into a text bar on a stream, or into a list of call texts. In the console
 * view both setters end in Draw, which maps the value through the innermost open range to a part
 * of the whole; ShowProgress has to come first, because Draw does nothing while no bar is shown.
 * The recording view draws nothing and appends to one list, which the message-pump hook also
 * writes to, so ticks and calls keep their relative order.
 */
#include "rh_Progress.h"

#include <algorithm>
#include <cmath>

#include "../src/platform/p_Application.h"
#include "rh_Terminal.h"

namespace tarnwick::refhost {
namespace {

std::string Call(const char* name, const std::string& args) { return std::string(name) + "(" + args + ")"; }

}  // namespace

// ---- TConsoleProgressView ----

TConsoleProgressView::TConsoleProgressView(std::FILE* out, int width) : out_(out), width_(std::max(width, 1)) {}

void TConsoleProgressView::ShowProgress(const WideString& message, int32_t maximum, const WideString& caption) {
  // Draw and BeginRange divide by this value, so a maximum of 0 or below becomes 100.
  maximum_ = maximum > 0 ? maximum : 100;
  position_ = progress_ = 0;
  ranges_.clear();
  shown_ = true;
  // The library may name a person in its progress text: shown escaped like every text of the data.
  std::fprintf(out_, "%s: %s\n", EscapeForTerminal(ToAnsi(caption)).c_str(),
               EscapeForTerminal(ToAnsi(message)).c_str());
  Draw(0);
}

// Position and progress are stored apart for their getters but share one bar, which shows
// whichever was set last.
void TConsoleProgressView::SetPosition(int32_t value) {
  position_ = value;
  Draw(value);
}

void TConsoleProgressView::SetProgress(int32_t value) {
  progress_ = value;
  Draw(value);
}

// Both ends are converted to parts of the whole before they are stacked. With maximum 100,
// BeginRange(50, 100) stacks 0.5..1.0 and BeginRange(0, 50) inside it 0.5..0.75; SetPosition(50)
// then draws 0.625, which is 25 of 40 cells and 63%.
void TConsoleProgressView::BeginRange(int32_t from, int32_t to) {
  auto [a, b] = ranges_.empty() ? std::pair<double, double>{0.0, 1.0} : ranges_.back();
  const double f = static_cast<double>(from) / maximum_;
  const double t = static_cast<double>(to) / maximum_;
  ranges_.emplace_back(a + (b - a) * f, a + (b - a) * t);
}

void TConsoleProgressView::EndRange() {
  if (!ranges_.empty()) ranges_.pop_back();
}

void TConsoleProgressView::HideProgress() {
  if (!shown_) return;
  // Ranges left open would keep the closing Draw short of the full width.
  ranges_.clear();
  // Hidden, the work is over, though the positions may not have reached the end: the bar is
  // closed full rather than left where the last position put it.
  if (percent_ < 100) Draw(maximum_);
  // Reset only after the closing Draw, which needs it set; a second HideProgress then writes no
  // extra line end.
  shown_ = false;
  std::fputc('\n', out_);
  std::fflush(out_);
}

void TConsoleProgressView::Draw(int32_t value) {
  if (!shown_) return;
  auto [a, b] = ranges_.empty() ? std::pair<double, double>{0.0, 1.0} : ranges_.back();
  // Positions are not capped by the callers; the bar is.
  const double whole = std::clamp(a + (b - a) * static_cast<double>(value) / maximum_, 0.0, 1.0);
  // The clamp above keeps this within 0..width_, so the count of dots cannot go negative.
  const int filled = static_cast<int>(std::lround(whole * width_));
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(width_ - filled), '.');
  percent_ = std::lround(whole * 100);
  std::fprintf(out_, "\r[%s] %3ld%%", bar.c_str(), percent_);
  std::fflush(out_);
}

// ---- TRecordingProgressView ----

TRecordingProgressView::TRecordingProgressView() {
  // The hook holds a bare pointer to this view, so the destructor has to take it out.
  Application().SetMessageHook([this] { calls_.push_back("pump"); });
}

TRecordingProgressView::~TRecordingProgressView() { Application().SetMessageHook(nullptr); }

std::vector<std::string> TRecordingProgressView::Changes() const {
  std::vector<std::string> r;
  for (const std::string& c : calls_) {
    if (c.rfind("GetPosition(", 0) != 0 && c.rfind("GetProgress(", 0) != 0) r.push_back(c);
  }
  return r;
}

int32_t TRecordingProgressView::GetProgress() {
  calls_.push_back(Call("GetProgress", "") + "->" + std::to_string(progress_));
  return progress_;
}

int32_t TRecordingProgressView::GetPosition() {
  calls_.push_back(Call("GetPosition", "") + "->" + std::to_string(position_));
  return position_;
}

void TRecordingProgressView::SetProgress(int32_t value) {
  progress_ = value;
  calls_.push_back(Call("SetProgress", std::to_string(value)));
}

void TRecordingProgressView::SetPosition(int32_t value) {
  position_ = value;
  calls_.push_back(Call("SetPosition", std::to_string(value)));
}

// Unlike the console view, this leaves position and progress at their last values.
void TRecordingProgressView::ShowProgress(const WideString& message, int32_t maximum, const WideString& caption) {
  shown_ = true;
  calls_.push_back(Call("ShowProgress", ToAnsi(message) + "," + std::to_string(maximum) + "," + ToAnsi(caption)));
}

void TRecordingProgressView::HideProgress() {
  shown_ = false;
  calls_.push_back(Call("HideProgress", ""));
}

void TRecordingProgressView::BeginRange(int32_t from, int32_t to) {
  calls_.push_back(Call("BeginRange", std::to_string(from) + "," + std::to_string(to)));
}

void TRecordingProgressView::EndRange() { calls_.push_back(Call("EndRange", "")); }

}  // namespace tarnwick::refhost
