/*
 * Drives a FormManager with small recording forms and checks the exact order in which it calls
 * their hooks. The Forms fixture writes three form assets and a two-row form table into a scratch
 * directory, then builds the manager on top of them. Hooks append "<object name>.<hook>" to one
 * process-wide journal, so calls on different forms interleave there as they happened. A test
 * clears the journal just before the step it examines and compares the entries afterwards.
 */
#include "support/Scratch.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/framework/FormManager.h"
#include "engine/core/Log.h"

using namespace sk;

namespace {

// A function-local static, because the forms are created from JSON by type name and get no pointer
// to the test. It outlives each fixture, so it has to be cleared by hand.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class RecordingForm : public FormLogic {
public:
    // A, B and C share this one component type; the object name from the asset is what tells their
    // entries apart.
    void Note(const std::string& what) { Journal().push_back(gameObject().name() + "." + what); }
    void OnInit(const UserData&) override { Note("Init"); }
    void OnOpen(const UserData&) override { Note("Open"); }
    void OnClose(bool shutdown, const UserData&) override { Note(shutdown ? "Close(shutdown)" : "Close"); }
    void OnPause() override { Note("Pause"); }
    void OnResume() override { Note("Resume"); }
    void OnCover() override { Note("Cover"); }
    void OnReveal() override { Note("Reveal"); }
    void OnRefocus(const UserData&) override { Note("Refocus"); }
    void OnDepthChanged(int group, int depth) override { Note("Depth" + std::to_string(group) + "/" + std::to_string(depth)); }
    void OnRecycle() override { Note("Recycle"); }
};

// Member order matters: forms is declared last, so it is destroyed before the engine, loader and
// event bus it was built from.
struct Forms {
    // Process id plus test name keep parallel runs and neighbouring tests out of each other's
    // files.
    std::filesystem::path dir = std::filesystem::path(sk::test::ScratchDir()) / ("forms_content_" + (std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    Engine engine;
    ContentResolver resolver{dir.string()};
    ContentLoader loader{resolver};
    EventBus events;
    std::unique_ptr<FormManager> forms;
    Forms() {
        // The assets refer to the component by this string, so it is registered before a form is
        // opened.
        ComponentRegistry::Instance().Register<RecordingForm>("RecordingForm");
        namespace fs = std::filesystem;
        fs::create_directories(dir / "UI" / "UIForms");
        fs::create_directories(dir / "DataTables");
        for (const char* n : {"A", "B", "C"})
            std::ofstream(dir / "UI" / "UIForms" / (std::string(n) + ".json"))
                << R"({"object": {"name": ")" << n << R"(", "components": [{"type": "RecordingForm"}]}})";
        std::ofstream(dir / "DataTables" / "UIForm.json")
            << R"({"rows": [{"Id": 1, "AssetName": "A", "UIGroupName": "Default", "PauseCoveredUIForm": true},
                           {"Id": 2, "AssetName": "B", "UIGroupName": "Default", "AllowMultiInstance": false, "Comment": "x"}]})";
        forms = std::make_unique<FormManager>(engine, loader, events);
        forms->AddUIGroup("Default", 3);
        Journal().clear();
    }
    std::string Asset(const char* n) { return std::string(FormManager::FormAssetPrefix) + n; }
};

}  // namespace

TEST(FormManager, OpensByTableIdWithTheRowsGroupAndPauseFlag) {
    Forms f;
    auto a = f.forms->OpenUIForm(1);
    ASSERT_TRUE(a);
    FormLogic* form = f.forms->GetUIForm(*a);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->UIFormAssetName(), f.Asset("A"));
    EXPECT_TRUE(form->PauseCoveredUIForm());
    auto b = f.forms->OpenUIForm(2);
    ASSERT_TRUE(b);
    EXPECT_FALSE(f.forms->OpenUIForm(2));  // one instance only
    LogCapture log;
    EXPECT_FALSE(f.forms->OpenUIForm(99));
    EXPECT_TRUE(log.Contains("Can not load UI form '99' from data table."));
    EXPECT_NE(*a, *b);
}

TEST(FormManager, HooksRunInOrderThroughOpenCoverPauseRefocusAndClose) {
    Forms f;
    int a = f.forms->OpenUIForm(f.Asset("A"), "Default", 50, true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Init", "A.Open", "A.Depth3/0"}));
    Journal().clear();
    int b = f.forms->OpenUIForm(f.Asset("B"), "Default", 50, true);
    // B lands on top at depth 1 of group depth 3. A is told its depth again, though it is still 0,
    // then covered and finally paused.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"B.Init", "B.Open", "B.Depth3/1", "A.Depth3/0", "A.Cover", "A.Pause"}));
    EXPECT_TRUE(f.forms->GetUIForm(a)->Paused());
    Journal().clear();
    f.forms->RefocusUIForm(f.forms->GetUIForm(a));
    // Hooks run from the top form down. A's resume comes before its reveal, mirroring cover then
    // pause, and Refocus follows once the whole group is restacked.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Depth3/1", "A.Resume", "A.Reveal", "B.Depth3/0", "B.Cover",
                                                   "B.Pause", "A.Refocus"}));
    Journal().clear();
    f.forms->CloseUIForm(a);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Close", "A.Recycle", "B.Depth3/0", "B.Resume", "B.Reveal"}));
    EXPECT_EQ(f.forms->PooledCount(f.Asset("A")), 1u);
    Journal().clear();
    // From the pool: no second Init.
    f.forms->OpenUIForm(f.Asset("A"), "Default", 50, false);
    EXPECT_EQ(Journal().front(), "A.Open");
    EXPECT_EQ(f.forms->PooledCount(f.Asset("A")), 0u);
    Journal().clear();
    f.forms->Shutdown();
    // A was reopened last and lies above B, so shutdown closes the lower form first, with no
    // Recycle or Reveal in between.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"B.Close(shutdown)", "A.Close(shutdown)"}));
    (void)b;
}

TEST(FormManager, ANonPausingFormOnlyCoversAndANewGroupDepthReachesEveryForm) {
    Forms f;
    int a = f.forms->OpenUIForm(f.Asset("A"), "Default", 50, false);
    f.forms->OpenUIForm(f.Asset("B"), "Default", 50, false);  // does not pause A
    EXPECT_FALSE(f.forms->GetUIForm(a)->Paused());
    EXPECT_TRUE(f.forms->GetUIForm(a)->Covered());
    Journal().clear();
    f.forms->SetGroupDepth("Default", 5);
    // The new group depth 5 arrives top form first; the forms keep their own depths 1 and 0.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"B.Depth5/1", "A.Depth5/0"}));
}
