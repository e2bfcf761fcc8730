// The host seam against a real Java VM: the bridge's calls arrive in a Java
// stand-in of the host activity with Java arguments, and the activity's
// answer comes back through the native bridge method to the game's receiver.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/JniAndroidHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneMessages.h"
#include "game/services/ADComponent.h"
#include "game/services/ForAndroid.h"
#include "game/services/GameEntry.h"
#include "game/services/MyAndroid.h"
#include "game/services/MyUtils.h"

using namespace sk;
using namespace sk::game;

namespace {

// One VM serves the whole process, since JNI cannot create a second one after it. The JNIEnv is
// valid only on the thread that created the VM, so every helper here must run on the test thread.
JavaVM* g_Vm = nullptr;
JNIEnv* g_Env = nullptr;

// Engine, log capture and host are new for each test, but the VM and the Java class with its
// static state live on, so SetUp has to put that state back by hand.
class JniHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite's set-up can run again in one process, as with repeated test runs; the VM is
        // then kept.
        if (g_Vm) return;
        // The option holds only a pointer into this string, so the string must live until the VM
        // has been created.
        std::string classPath = std::string("-Djava.class.path=") + SHOPKEEPER_JAVA_CLASSES;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};  // leave the process's signals alone
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes its creation fail instead of being passed over.
        args.ignoreUnrecognized = JNI_FALSE;
        ASSERT_EQ(JNI_CreateJavaVM(&g_Vm, reinterpret_cast<void**>(&g_Env), &args), JNI_OK);
        // Binds the native methods before any activity code runs; a Java call to an unbound native
        // method would throw.
        ASSERT_TRUE(JniAndroidHost::RegisterNatives(g_Env));
    }

    void SetUp() override {
        ASSERT_NE(g_Env, nullptr);
        Log::SetConsoleEnabled(false);
        MyAndroid::ClearPendingVideos();
        MyAndroid::bIgnoreAndroid = false;
        SceneMessages::Get().Clear();
        SceneMessages::Get().AttachTo(engine);
        host = std::make_unique<JniAndroidHost>(g_Vm);
        // The bridge is given a plain pointer while the fixture keeps ownership, which is why
        // TearDown takes it back before the host is destroyed.
        MyAndroid::SetHost(host.get());
        // This is a static Java field, so a false left by an earlier test would otherwise still
        // hold here.
        SetAnswerVideos(true);
        Static("start");
    }
    void TearDown() override {
        Static("stop");
        MyAndroid::SetHost(nullptr);
        MyAndroid::ClearPendingVideos();
        // The message queue is reached through a global accessor while the engine dies with the
        // fixture, so the link is cut first.
        SceneMessages::Get().Detach();
        SceneMessages::Get().Clear();
        GameEntry::Reset();
        Log::SetConsoleEnabled(true);
    }

    // Returns a new local reference that the caller deletes. The test thread does not return to
    // Java between calls, so references left behind would pile up.
    jclass Activity() {
        jclass c = g_Env->FindClass("com/shopkeeper/game/CusActivity");
        EXPECT_NE(c, nullptr);
        return c;
    }
    void Static(const char* method) {
        jclass c = Activity();
        g_Env->CallStaticVoidMethod(c, g_Env->GetStaticMethodID(c, method, "()V"));
        // A pending Java exception must be caught here, because most JNI calls are not allowed
        // while one is waiting.
        ASSERT_FALSE(g_Env->ExceptionCheck());
        g_Env->DeleteLocalRef(c);
    }
    // Plays the activity's side by calling its Java method on this thread. The game acts on the
    // answer in a later engine frame, so tests step the engine before looking for an effect.
    void Answer(const std::string& text) {
        jclass c = Activity();
        jstring s = g_Env->NewStringUTF(text.c_str());
        g_Env->CallStaticVoidMethod(c, g_Env->GetStaticMethodID(c, "answer", "(Ljava/lang/String;)V"), s);
        ASSERT_FALSE(g_Env->ExceptionCheck());
        g_Env->DeleteLocalRef(s);
        g_Env->DeleteLocalRef(c);
    }
    void SetAnswerVideos(bool on) {
        jclass c = Activity();
        g_Env->SetStaticBooleanField(c, g_Env->GetStaticFieldID(c, "answerVideos", "Z"), on ? JNI_TRUE : JNI_FALSE);
        g_Env->DeleteLocalRef(c);
    }
    // What the Java activity recorded, one call a line.
    std::vector<std::string> JavaCalls() {
        jclass c = Activity();
        auto s = static_cast<jstring>(
            g_Env->CallStaticObjectMethod(c, g_Env->GetStaticMethodID(c, "calls", "()Ljava/lang/String;")));
        // The stream copies these characters, and the VM's buffer is released once the lines are
        // out.
        const char* chars = g_Env->GetStringUTFChars(s, nullptr);
        std::vector<std::string> out;
        std::stringstream in(chars);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        g_Env->ReleaseStringUTFChars(s, chars);
        g_Env->DeleteLocalRef(s);
        g_Env->DeleteLocalRef(c);
        return out;
    }
    // Compares whole lines, arguments included: "showDialogAd(0, false)" does not count for
    // "showDialogAd(-3, true)".
    long Count(const std::string& call) {
        auto calls = JavaCalls();
        return std::count(calls.begin(), calls.end(), call);
    }
    // The one frame lets the components start, after which the activity has heard setHostInfo and
    // initAds once each.
    ForAndroid* StartReceiver() {
        GameObject* go = engine.PersistentScene().CreateGameObject("Game Entry");
        auto* fa = go->AddComponent<ForAndroid>();
        GameEntry::AD = go->AddComponent<ADComponent>();
        engine.Frame(0.02f);
        return fa;
    }

    // Members are destroyed in reverse order: the host goes first, then the engine, and the log
    // capture last, so it covers the whole life of both.
    LogCapture log;
    Engine engine;
    std::unique_ptr<JniAndroidHost> host;
};

}  // namespace

TEST_F(JniHostTest, EveryBridgeCallReachesTheActivityWithJavaArguments) {
    EXPECT_TRUE(MyUtils::IsAndroid());
    MyAndroid::RegistAndroid("Game Entry", "OnAndroidMsg");
    MyAndroid::InitAds();
    MyAndroid::ShowBanner();
    MyAndroid::ShowDialogAd(0, false);
    MyAndroid::ShowDialogAd(-3, true);
    // With no answer coming back, the record below holds just what the bridge sent.
    SetAnswerVideos(false);
    MyAndroid::PlayVideoAd("myVideoTag", [] {});
    MyAndroid::Report("play_video");
    MyAndroid::CheckResumeAd();
    MyAndroid::BackPressed();
    MyAndroid::MoreGame();
    MyAndroid::ShowYinSi();
    MyAndroid::ShowFuWuXieYi();
    // The whole list is compared, so a missing, doubled or reordered call fails as well as a wrong
    // argument.
    EXPECT_EQ(JavaCalls(), (std::vector<std::string>{
                               "setHostInfo(Game Entry, OnAndroidMsg)", "initAds()", "showBanner()",
                               "showDialogAd(0, false)", "showDialogAd(-3, true)", "showVideoAd(myVideoTag)",
                               "report(play_video)", "checkResumeAd()", "xxBackPressed()", "moreGames()",
                               "gotoYinsiActivity()", "gotoFuwuxieyiActivity()"}));
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(JniHostTest, TheActivityIsReadAnewForEachCall) {
    MyAndroid::ShowBanner();
    Static("stop");  // no running activity: the call is skipped and said so
    MyAndroid::ShowBanner();
    EXPECT_EQ(log.Warnings().size(), 1u);
    Static("start");  // a new activity gets the next call
    MyAndroid::InitAds();
    // The first banner is absent too: stopping and starting the activity empties its record.
    EXPECT_EQ(JavaCalls(), std::vector<std::string>{"initAds()"});
}

TEST_F(JniHostTest, TheRewardArrivesOnlyAfterTheActivityAnswersAndOnlyOnce) {
    StartReceiver();
    EXPECT_EQ(Count("setHostInfo(Game Entry, OnAndroidMsg)"), 1);
    EXPECT_EQ(Count("initAds()"), 1);

    int rewards = 0;
    GameEntry::AD->PlayVideo(ADResultCallbacks([&](const ADResult& r) {
        EXPECT_EQ(r.Code, 0);
        // The activity heard of the watched video before the caller is paid.
        EXPECT_EQ(Count("report(play_video)"), 1);
        ++rewards;
    }));
    // The activity answered inside showVideoAd; the answer waits for the main thread's frame.
    EXPECT_EQ(Count("showVideoAd(myVideoTag)"), 1);
    // Nothing is paid inside PlayVideo, although the activity has already answered.
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(MyAndroid::HasPendingVideo("myVideoTag"));
    // This frame delivers the answer, reports the video, pays the caller and drops the pending
    // entry.
    engine.Frame(0.02f);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(MyAndroid::HasPendingVideo("myVideoTag"));

    // A second "myVideoTag" finds nothing pending.
    Answer("myVideoTag");
    // The entry went with the first answer, so this one brings neither a reward nor a second
    // report.
    engine.Frame(0.02f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Count("report(play_video)"), 1);
}

TEST_F(JniHostTest, AnUnansweredVideoGrantsNothingUntilTheActivityAnswers) {
    StartReceiver();
    SetAnswerVideos(false);  // the viewer is still watching
    int rewards = 0;
    GameEntry::AD->PlayVideo(ADResultCallbacks([&](const ADResult&) { ++rewards; }));
    // Frames passing without an answer neither pay the reward nor drop the request, which the last
    // answer below still finds.
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    EXPECT_EQ(rewards, 0);
    Answer("other");  // not a pending reason
    engine.Frame(0.02f);
    EXPECT_EQ(rewards, 0);
    Answer("myVideoTag");
    engine.Frame(0.02f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(JniHostTest, BackKeyOncePerPressAndPauseResume) {
    StartReceiver();
    ForAndroid::PressBackKey();
    engine.Frame(0.02f);
    EXPECT_EQ(Count("xxBackPressed()"), 1);
    // No press came before this frame, so the count must stay at 1.
    engine.Frame(0.02f);
    EXPECT_EQ(Count("xxBackPressed()"), 1);  // held, not pressed again
    ForAndroid::PressBackKey();
    engine.Frame(0.02f);
    EXPECT_EQ(Count("xxBackPressed()"), 2);

    ForAndroid::OnApplicationPause(true);
    EXPECT_EQ(Count("checkResumeAd()"), 0);
    // Only the return from a pause asks for the resume ad, and it does so at once, without an
    // engine frame.
    ForAndroid::OnApplicationPause(false);
    EXPECT_EQ(Count("checkResumeAd()"), 1);
}

// Building a signature needs no VM, so this test stands outside the fixture.
TEST(JniSignature, ArgumentsBecomeJavaTypes) {
    EXPECT_EQ(JniAndroidHost::Signature({}), "()V");
    EXPECT_EQ(JniAndroidHost::Signature({std::string("a"), std::string("b")}), "(Ljava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(JniAndroidHost::Signature({int32_t{0}, false}), "(IZ)V");
}
