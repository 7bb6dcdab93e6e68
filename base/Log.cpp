/*
 * Filters lines by an on/off switch and a least level, then hands what passes to one process-wide
 * sink, or to stderr when the sink is empty. The switches are atomics read without a lock, while
 * one mutex guards both the sink and the call into it, so lines come out one at a time. LogCapture
 * installs a sink that stores lines and puts back the one it replaced when destroyed, so nested
 * captures must end in reverse order of creation.
 */
#include "base/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace base {
namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
// Created on first call, so a line written during another file's static initialisation still finds
// it. Use it only with SinkMutex held.
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
std::atomic<bool> gEnabled{true};
std::atomic<bool> gForced{false};
std::atomic<LogLevel> gLeast{LogLevel::Debug};

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  if (!Enabled(level)) return;
  // Held while the sink runs, so a sink must not write to the log or replace the sink: the mutex
  // is not recursive.
  std::lock_guard lock(SinkMutex());
  if (CurrentSink()) {
    CurrentSink()(level, line);
    return;
  }
  // The explicit length is needed because a string_view need not end in a zero byte.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
}

void Log::SetEnabled(bool enabled) {
  gEnabled = enabled;
}
bool Log::Enabled() {
  return gEnabled || gForced;
}
bool Log::Enabled(LogLevel level) {
  // Relies on LogLevel being declared in rising severity: with Warning (1) as the least level,
  // Debug (0) is dropped and Error (2) passes.
  return Enabled() && static_cast<int>(level) >= static_cast<int>(gLeast.load());
}
void Log::SetLeastLevel(LogLevel level) {
  gLeast = level;
}
LogLevel Log::LeastLevel() {
  return gLeast;
}
void Log::SetForcedOn(bool forced) {
  gForced = forced;
}

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(SinkMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

LogCapture::LogCapture()
    : state_(std::make_shared<State>()),
      previousEnabled_(Log::Enabled()),
      previousLeast_(Log::LeastLevel()) {
  // The sink shares ownership of the state instead of pointing at this object, so a copy of the
  // sink kept elsewhere still has somewhere to write.
  auto state = state_;
  previous_ = Log::SetSink([state](LogLevel level, std::string_view text) {
    std::lock_guard lock(state->mutex);
    state->lines.push_back({level, std::string(text)});
  });
  Log::SetEnabled(true);
  Log::SetLeastLevel(LogLevel::Debug);
}

LogCapture::~LogCapture() {
  Log::SetSink(std::move(previous_));
  Log::SetEnabled(previousEnabled_);
  Log::SetLeastLevel(previousLeast_);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
  return Count(fragment) > 0;
}

size_t LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  size_t n = 0;
  for (const auto& l : state_->lines)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace base
