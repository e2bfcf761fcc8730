/*
 * Hands each log line to every live LogCapture, then to a stderr console if that is enabled.
 * Captures add themselves to a shared list when built and leave it when destroyed, so Write
 * reaches them without owning them.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace sk {

namespace {
// Built on first use, so a capture made during static initialisation already finds a list.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
bool g_ConsoleEnabled = true;

spdlog::logger& Console() {
    // The lambda runs once: spdlog registers loggers by name and throws when a name is registered
    // twice.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("console");
        l->set_pattern("[%l] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}
}  // namespace

void Log::Write(LogLevel level, const std::string& text) {
    // Comes before the console check, so captures also record lines the console drops.
    for (LogCapture* c : Captures()) c->m_Lines.push_back({level, text});
    if (!g_ConsoleEnabled) return;
    switch (level) {
        case LogLevel::Info: Console().info(text); break;
        case LogLevel::Warning: Console().warn(text); break;
        case LogLevel::Error: Console().error(text); break;
    }
}

void Log::SetConsoleLevel(LogLevel level) {
    Console().set_level(level == LogLevel::Info      ? spdlog::level::info
                        : level == LogLevel::Warning ? spdlog::level::warn
                                                     : spdlog::level::err);
}
void Log::SetConsoleEnabled(bool enabled) { g_ConsoleEnabled = enabled; }

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& c = Captures();
    // Removes by address, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::vector<std::string> LogCapture::Warnings() const {
    std::vector<std::string> out;
    for (auto& l : m_Lines)
        if (l.level == LogLevel::Warning) out.push_back(l.text);
    return out;
}
std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    for (auto& l : m_Lines)
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}
bool LogCapture::HasWarning(const std::string& text) const { return CountWarning(text) > 0; }
// Counts exact matches among warnings. "low" does not match "low stock" here, while Contains would
// find it at any level.
int LogCapture::CountWarning(const std::string& text) const {
    int n = 0;
    for (auto& l : m_Lines)
        if (l.level == LogLevel::Warning && l.text == text) ++n;
    return n;
}
bool LogCapture::Contains(const std::string& text) const {
    for (auto& l : m_Lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace sk
