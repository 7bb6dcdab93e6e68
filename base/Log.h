#pragma once

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class LogLevel { Debug, Warning, Error };

// Process-wide log. Lines go to stderr unless a sink is installed (tests capture lines
// that way). Lines below the least level are dropped (the game keeps only warnings and errors
// unless it runs verbose). The whole log can be switched off; errors are then dropped as well.
// Safe to call from any thread.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Write(LogLevel level, std::string_view line);
  static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }

  template <typename... Args>
  static void Debugf(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled(LogLevel::Debug))
      Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled()) Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled()) Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  static void SetEnabled(bool enabled);
  static bool Enabled();
  // Whether a line of this level is written now.
  static bool Enabled(LogLevel level);
  // The least level written (Debug, the default, writes everything).
  static void SetLeastLevel(LogLevel level);
  static LogLevel LeastLevel();
  // Keeps the log on even when SetEnabled(false) is called later (--verbose).
  static void SetForcedOn(bool forced);

  // Replaces the output; an empty sink restores stderr. Returns the previous sink.
  static Sink SetSink(Sink sink);
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  std::vector<Line> Lines() const;
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
  Log::Sink previous_;
  bool previousEnabled_;
  LogLevel previousLeast_;
};

}  // namespace base
