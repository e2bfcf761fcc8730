#pragma once
// Game log at three levels through spdlog. Tests and the state dump attach a
// capture to read back what was warned.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace sk {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Write(LogLevel level, const std::string& text);

template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

// Lowest level written to the console; captures see everything.
void SetConsoleLevel(LogLevel level);
void SetConsoleEnabled(bool enabled);
}  // namespace Log

// Records every line logged while it lives.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return m_Lines; }
    std::vector<std::string> Warnings() const;
    std::vector<std::string> Errors() const;
    bool HasWarning(const std::string& text) const;
    int CountWarning(const std::string& text) const;
    bool Contains(const std::string& text) const;
    void Clear() { m_Lines.clear(); }

private:
    friend void Log::Write(LogLevel, const std::string&);
    std::vector<Line> m_Lines;
};

}  // namespace sk
