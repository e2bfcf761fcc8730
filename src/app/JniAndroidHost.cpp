/*
 * Carries the game's calls to the Android activity through JNI and the activity's messages back
 * into the scene. A call goes from FindClass to GetStaticObject to CallVoidMethod, and the object
 * is given back with ReleaseInstance. Handles given out are global references, so they stay valid
 * between calls and on other threads. Each step first asks Env for the current thread's
 * environment, and calls that may throw are followed by a check that clears the exception.
 */
#include "app/JniAndroidHost.h"

#include "engine/core/Log.h"
#include "engine/framework/SceneMessages.h"

namespace sk::game {

namespace {
// Copies the text, so the Java string is not needed afterwards. A null string, or one whose
// characters cannot be had, becomes empty.
std::string ToString(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return out;
}

// Java calls this on a thread of its own choosing. The three strings are copied before Post, so no
// Java reference outlives the call.
void JNICALL SendMessage(JNIEnv* env, jclass, jstring objectName, jstring methodName, jstring message) {
    SceneMessages::Get().Post(ToString(env, objectName), ToString(env, methodName), ToString(env, message));
}
}  // namespace

JniAndroidHost::~JniAndroidHost() {
    JNIEnv* env = Env();
    if (!env) return;
    // Only class references are freed here; objects from GetStaticObject belong to the caller
    // until ReleaseInstance.
    for (auto& [cls, name] : m_ClassNames) env->DeleteGlobalRef(static_cast<jobject>(cls));
}

JNIEnv* JniAndroidHost::Env() {
    if (!m_Vm) return nullptr;
    JNIEnv* env = nullptr;
    jint got = m_Vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread attached here stays attached, so its later calls get their environment straight
    // from GetEnv. An environment belongs to one thread and must not be stored or shared.
    if (got == JNI_EDETACHED && m_Vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) env = nullptr;
    if (!env) Log::Warning("the Java VM gives this thread no environment");
    return env;
}

// Must run right after a call that may throw: with an exception pending, most other JNI calls are
// not allowed.
bool JniAndroidHost::Failed(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    Log::Warning("host: {} failed in Java", what);
    return true;
}

IAndroidHost::ClassHandle JniAndroidHost::FindClass(const std::string& className) {
    JNIEnv* env = Env();
    if (!env) return nullptr;
    jclass local = env->FindClass(className.c_str());
    // Failed comes first in the test so that a pending exception is cleared even though the class
    // is null.
    if (Failed(env, "finding " + className) || !local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    // The name is kept because GetStaticObject needs it to spell the field's type. The key is also
    // what the destructor frees.
    m_ClassNames[global] = className;
    return global;
}

IAndroidHost::InstanceHandle JniAndroidHost::GetStaticObject(ClassHandle cls, const std::string& field) {
    JNIEnv* env = Env();
    auto it = m_ClassNames.find(cls);
    if (!env || it == m_ClassNames.end()) return nullptr;
    jclass c = static_cast<jclass>(cls);
    // The field must be declared with the type of the class that holds it, as a singleton is:
    // "com/a/Main" gives "Lcom/a/Main;". A field of another type is not found.
    std::string type = "L" + it->second + ";";
    jfieldID id = env->GetStaticFieldID(c, field.c_str(), type.c_str());
    if (Failed(env, "reading " + it->second + "." + field) || !id) return nullptr;
    jobject local = env->GetStaticObjectField(c, id);
    if (Failed(env, "reading " + field) || !local) return nullptr;
    // Global, so a call from a thread without a Java frame leaks nothing.
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return global;
}

void JniAndroidHost::ReleaseInstance(InstanceHandle instance) {
    if (!instance) return;
    if (JNIEnv* env = Env()) env->DeleteGlobalRef(static_cast<jobject>(instance));
}

// The letters must agree with the jvalue members filled in CallVoidMethod. A new kind of argument
// needs a branch in both places, since the last branch takes whatever is left as a boolean.
std::string JniAndroidHost::Signature(const std::vector<HostArg>& args) {
    std::string sig = "(";
    for (const HostArg& a : args) {
        if (std::holds_alternative<std::string>(a)) sig += "Ljava/lang/String;";
        else if (std::holds_alternative<int32_t>(a)) sig += "I";
        else sig += "Z";
    }
    return sig + ")V";
}

void JniAndroidHost::CallVoidMethod(InstanceHandle instance, const std::string& method, const std::vector<HostArg>& args) {
    JNIEnv* env = Env();
    if (!env || !instance) return;
    auto obj = static_cast<jobject>(instance);
    jclass cls = env->GetObjectClass(obj);
    std::string sig = Signature(args);
    // The argument types choose the Java overload, so passing a number where Java expects a string
    // finds no method.
    jmethodID id = env->GetMethodID(cls, method.c_str(), sig.c_str());
    env->DeleteLocalRef(cls);
    if (Failed(env, "looking up " + method + sig) || !id) return;
    std::vector<jvalue> values(args.size());
    std::vector<jstring> strings;
    for (size_t i = 0; i < args.size(); ++i) {
        if (const auto* s = std::get_if<std::string>(&args[i])) {
            jstring js = env->NewStringUTF(s->c_str());
            strings.push_back(js);
            values[i].l = js;
        } else if (const auto* n = std::get_if<int32_t>(&args[i])) {
            values[i].i = static_cast<jint>(*n);
        } else {
            values[i].z = std::get<bool>(args[i]) ? JNI_TRUE : JNI_FALSE;
        }
    }
    env->CallVoidMethodA(obj, id, values.data());
    // The result does not matter here; the call is made to log and clear what the method threw
    // before JNI is used again.
    Failed(env, method);
    // Freed by hand because a native thread may never return to Java, which is when local
    // references would go away by themselves.
    for (jstring s : strings) env->DeleteLocalRef(s);
}

bool JniAndroidHost::RegisterNatives(JNIEnv* env) {
    jclass bridge = env->FindClass(BridgeClassName);
    // Failed needs an instance and this method is static, so the exception is cleared directly.
    if (env->ExceptionCheck() || !bridge) {
        env->ExceptionClear();
        Log::Warning("host: the bridge class {} is missing; the host cannot answer", BridgeClassName);
        return false;
    }
    // The name and signature must match the Java declaration exactly: a static native method
    // taking three strings and returning nothing. The casts are there because the JNI struct may
    // want plain char pointers.
    JNINativeMethod methods[] = {{const_cast<char*>("sendMessage"),
                                  const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                                  reinterpret_cast<void*>(&SendMessage)}};
    bool ok = env->RegisterNatives(bridge, methods, 1) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
        Log::Warning("host: cannot bind {}.sendMessage", BridgeClassName);
    }
    env->DeleteLocalRef(bridge);
    return ok;
}

}  // namespace sk::game
