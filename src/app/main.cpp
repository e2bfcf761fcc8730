// shopkeeper: the game in a window, headless, or its content and save tools.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/EconomyReport.h"
#include "app/Product.h"
#include "app/HeadlessRunner.h"
#include "app/SaveCommand.h"
#include "app/StopSignal.h"
#include "app/Validate.h"
#include "app/WindowRunner.h"
#include "engine/framework/SettingsStore.h"

using namespace sk::game;

namespace {
// A decimal number that is finite and fits a double without overflowing;
// whole-number options are range-checked on top of this.
const CLI::Validator FiniteNumber(
    [](std::string& text) -> std::string {
        // strtod sets errno on failure but does not clear it on success, so a leftover ERANGE
        // would reject a good number.
        errno = 0;
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // The end pointer catches trailing text: "12abc" stops at the 'a' and is refused. ERANGE
        // catches "1e400", and isfinite is still needed because strtod accepts "nan" and "inf" as
        // numbers.
        if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
            return "expected a finite number, got '" + text.substr(0, 40) + "'";
        // Whole numbers beyond 64 bits would be read as the largest one.
        if (v > 9.2e18 || v < -9.2e18) return "number out of range: '" + text.substr(0, 40) + "'";
        // To CLI11 an empty string means the value passed; any other text is the error shown to
        // the user.
        return "";
    },
    "FINITE");
}  // namespace

// Parses the command line once, then runs exactly one thing and returns its exit code: a
// subcommand if one was given, else the headless run or the window. The options are bound to the
// local variables by reference, so a value set before parsing is the default, and the variables
// must outlive the parse.
int main(int argc, char** argv) {
    CLI::App cli{"Shopkeeper: an idle store-management game"};
    AppOptions app;
    // Set before parsing so that it stands when --content is not given; validate falls back on it
    // too.
    app.contentDir = SHOPKEEPER_CONTENT_DIR;
    HeadlessOptions run;
    bool headless = false;
    cli.add_flag("--headless", headless, "Run without a window at a fixed frame rate");
    // Numbers are read as text first: a value past the type's range or not a
    // finite number is an error, never a silent limit or a NaN game clock.
    cli.add_option("--frames", run.frames, "Frames to run headless (1 to 10^12)")
        ->check(FiniteNumber)
        ->check(CLI::Range(int64_t{1}, int64_t{1000000000000}));
    cli.add_option("--fps", run.fps, "Frames per second of a headless run (1 to 1000)")
        ->check(FiniteNumber)
        ->check(CLI::Range(1.0f, 1000.0f));
    cli.add_option("--save", app.savePath, "Save file (default: the user's data directory)");
    cli.add_option("--content", app.contentDir, "Content folder")->check(CLI::ExistingDirectory);
    std::string navCache;
    cli.add_option("--nav-cache", navCache,
                   "Folder of the navigation meshes baked on earlier runs, or 'none' (default: the build "
                   "folder's navcache, else one beside the user's save)");
    cli.add_option("--dump", run.dumpPath, "Write the state as JSON when the run ends");
    cli.add_flag("--profile", run.profile, "Headless: print the mean and worst time per frame of each phase and system");
    cli.add_option("--script", run.scriptPath, "Scripted play (see README); in a window it fixes the frame time too")->check(CLI::ExistingFile);
    uint64_t seed = 0;
    auto* seedOption = cli.add_option("--seed", seed, "Fix every random choice, so the same command gives the same run (headless; a window is also paced by the screen)");
    cli.add_flag("--check", run.check, "Headless: verify the game's invariants every frame; stop at the first breach");
    std::string adHost;
    cli.add_option("--ad-host", adHost,
                   "Who plays the host's adverts: none (every video is granted at once) or simulated "
                   "(a video plays first); headless default none, window default simulated")
        ->check(CLI::IsMember({"none", "simulated"}));
    cli.add_option("--money-trail", run.moneyTrailPath,
                   "Headless: before each save commit, append the money the save is about to hold to this file "
                   "(a diagnostic for kill tests)");
    cli.add_flag("--bot", run.bot, "The built-in player plays (headless, or in a window as a demo)");
    WindowOptions window;
    cli.add_option("--screenshot", window.screenshotPath, "In a window: save a PNG after --frames frames");

    auto* validate = cli.add_subcommand("validate", "Check every content file and print every error");
    std::string validateDir;
    validate->add_option("dir", validateDir, "Content folder (default: the game's content)");

    auto* report = cli.add_subcommand("report", "The built-in player plays from a fresh save; CSV, SVG chart and summary of the economy");
    ReportOptions reportOptions;
    report->add_option("--minutes", reportOptions.minutes, "Minutes of game time to play")->check(CLI::PositiveNumber);
    report->add_option("--seed", reportOptions.seed, "Seed of every random choice");
    report->add_option("--out", reportOptions.outDir, "Folder for report.csv, purse.svg and the save");

    auto* save = cli.add_subcommand("save", "Show, export, import or reset the save");
    std::string saveAction, saveFile;
    save->fallthrough();  // "save show --save FILE" reads as well as "--save FILE save show"
    save->add_option("action", saveAction, "show | export | import | reset")->required();
    save->add_option("file", saveFile, "JSON file for export and import");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, so this is not always a failure: exit prints the help or
        // the error and returns the matching code, 0 for help.
        return cli.exit(e);
    }

    if (*validate) {
        // A folder named after the subcommand wins over --content. Errors go to stderr and the
        // one-line verdict to stdout, so a script can keep them apart or just test the exit code.
        auto errors = ValidateContent(validateDir.empty() ? app.contentDir : validateDir);
        for (auto& e : errors) std::cerr << e << "\n";
        std::cout << (errors.empty() ? "content is valid" : std::to_string(errors.size()) + " error(s)") << "\n";
        return errors.empty() ? 0 : 1;
    }
    // The subcommands leave before the navigation cache, advert host and stop signals below are
    // set up, so those settings apply to played runs only. The report takes its seed from its own
    // options, not from run.seed.
    if (*report) return RunEconomyReport(app, reportOptions);
    if (*save) return RunSaveCommand(app.savePath, saveAction, saveFile, app.contentDir);
    // Three cases: no option gives the two default folders in order of preference, a path replaces
    // both, and "none" adds no folder at all.
    if (navCache.empty()) {
        // The build's own folder first (a fresh build fills it on the first
        // level load), then the user's data folder for an install whose
        // folders are read-only.
        app.navCacheDirs = {SHOPKEEPER_NAV_CACHE_DIR,
                            (std::filesystem::path(sk::SettingsStore::DefaultPath(kProductName)).parent_path() / "navcache")
                                .string()};
    } else if (navCache != "none") {
        app.navCacheDirs = {navCache};
    }
    // The test asks whether the option was given, not what it holds, so "--seed 0" is a fixed seed
    // like any other. Without it run.seed stays unset, and a window run then draws a fresh one.
    if (*seedOption) run.seed = seed;
    // An explicit choice wins; the default depends on the kind of run, which is known only after
    // parsing. "--headless" alone gives "none", while "--headless --ad-host simulated" keeps
    // "simulated".
    app.adHost = adHost.empty() ? (headless ? "none" : "simulated") : adHost;
    // Must come before the run starts: the window loop asks StopRequested before each frame, so a
    // signal ends the loop, the save is still written, and the exit code becomes 128 plus the
    // signal, such as 130 for signal 2.
    InstallStopSignals();
    if (headless) return RunHeadless(app, run);
    // run.frames has a headless default that must not limit a window, so it counts only if
    // --frames was typed; 0 means play until closed. With "--frames 300 --screenshot FILE" the
    // picture is taken at frame 300 and the loop then ends.
    window.frames = cli.count("--frames") ? run.frames : 0;
    window.scriptPath = run.scriptPath;
    window.bot = run.bot;
    window.seed = run.seed;
    return RunWindow(app, window);
}
