#pragma once
// The host activity reached through the Java VM that runs it: the bridge's
// class lookup, its static "gActivity" and its instance methods become JNI
// calls with Java strings, ints and booleans. The activity answers through
// the Java class com.shopkeeper.game.GameBridge, whose native sendMessage
// posts the text to the named scene object and method (RegisterNatives).
//
// Calls may come from a thread the VM does not know yet; it is attached on
// first use. A missing class, field or method, or an exception thrown by the
// activity, is logged and cleared: it never reaches the game as an error.
#include <jni.h>

#include <map>
#include <string>

#include "game/services/IAndroidHost.h"

namespace sk::game {

class JniAndroidHost : public IAndroidHost {
public:
    static constexpr const char* BridgeClassName = "com/shopkeeper/game/GameBridge";

    explicit JniAndroidHost(JavaVM* vm) : m_Vm(vm) {}
    ~JniAndroidHost() override;

    const char* Name() const override { return "jni"; }
    bool IsAndroid() const override { return true; }
    ClassHandle FindClass(const std::string& className) override;
    InstanceHandle GetStaticObject(ClassHandle cls, const std::string& field) override;
    void CallVoidMethod(InstanceHandle instance, const std::string& method, const std::vector<HostArg>& args) override;
    void ReleaseInstance(InstanceHandle instance) override;

    // Binds GameBridge.sendMessage to the game's message delivery. False
    // (and logged) when the class is not there.
    static bool RegisterNatives(JNIEnv* env);

    // The JNI signature of a void method taking `args`: "(Ljava/lang/String;IZ)V".
    static std::string Signature(const std::vector<HostArg>& args);

private:
    JNIEnv* Env();
    // Logs and clears a pending Java exception; true when there was one.
    bool Failed(JNIEnv* env, const std::string& what);

    JavaVM* m_Vm;
    std::map<ClassHandle, std::string> m_ClassNames;
};

}  // namespace sk::game
