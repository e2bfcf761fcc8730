#pragma once
// `shopkeeper report`: the built-in player plays from a fresh save and the
// economy is written down every 10 s of game time (report.csv), drawn as the
// purse over time with every purchase marked (purse.svg) and summed up on
// standard output: the time to each purchase and to each exit, and the income
// per minute between purchases. A level designer tunes the content with it.
#include <cstdint>
#include <optional>
#include <string>

#include "app/GameApp.h"

namespace sk::game {

struct ReportOptions {
    double minutes = 40;
    uint64_t seed = 1;
    std::string outDir = "report";
};

int RunEconomyReport(const AppOptions& app, const ReportOptions& report);

}  // namespace sk::game
