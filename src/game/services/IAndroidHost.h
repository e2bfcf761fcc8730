#pragma once
// The host application around the game, as the bridge sees it: look up the
// activity class once, read its running instance from a static field, call
// one of its instance methods with text, integer and boolean arguments. The
// host answers by posting a text to the scene object and method the game
// named when it registered (SceneMessages).
//
// Three hosts fill it: the Java activity through JNI, a simulated one that
// plays the host's part on the desktop, and none at all.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sk::game {

using HostArg = std::variant<std::string, int32_t, bool>;

class IAndroidHost {
public:
    // Opaque handles of the host: a class kept for the run, and an instance
    // good for one call.
    using ClassHandle = void*;
    using InstanceHandle = void*;

    virtual ~IAndroidHost() = default;

    // "jni", "simulated" or "none".
    virtual const char* Name() const = 0;
    // Whether the game runs inside a host that plays adverts (the Android
    // branch of the game) or alone, where every request succeeds at once.
    virtual bool IsAndroid() const = 0;

    // Null when the class is not there.
    virtual ClassHandle FindClass(const std::string& className) = 0;
    // The object in a static field of `cls`; null when unset.
    virtual InstanceHandle GetStaticObject(ClassHandle cls, const std::string& field) = 0;
    // Calls a method returning nothing. A host fault is logged, never thrown.
    virtual void CallVoidMethod(InstanceHandle instance, const std::string& method, const std::vector<HostArg>& args) = 0;
    // Gives back an instance from GetStaticObject.
    virtual void ReleaseInstance(InstanceHandle) {}

    // The text of a call as the dump and the log show it: "showDialogAd(0, false)".
    static std::string Describe(const std::string& method, const std::vector<HostArg>& args);
};

// No host: every class and instance is there and every call does nothing.
class NoAndroidHost : public IAndroidHost {
public:
    const char* Name() const override { return "none"; }
    bool IsAndroid() const override { return false; }
    ClassHandle FindClass(const std::string&) override { return this; }
    InstanceHandle GetStaticObject(ClassHandle, const std::string&) override { return this; }
    void CallVoidMethod(InstanceHandle, const std::string&, const std::vector<HostArg>&) override {}
};

}  // namespace sk::game
