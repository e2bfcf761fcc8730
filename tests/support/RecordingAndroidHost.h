#pragma once
// A host that plays adverts but only writes down what it was asked; the test
// answers for it (MyAndroid::OnAndroidMsg or a posted scene message). Set
// for the lifetime of the object.
#include <string>
#include <vector>

#include "game/services/IAndroidHost.h"
#include "game/services/MyAndroid.h"

namespace sk::test {

class RecordingAndroidHost : public game::IAndroidHost {
public:
    RecordingAndroidHost() { game::MyAndroid::SetHost(this); }
    ~RecordingAndroidHost() override { game::MyAndroid::SetHost(nullptr); }

    const char* Name() const override { return "recording"; }
    bool IsAndroid() const override { return true; }
    ClassHandle FindClass(const std::string&) override { return this; }
    InstanceHandle GetStaticObject(ClassHandle, const std::string&) override { return this; }
    void CallVoidMethod(InstanceHandle, const std::string& method, const std::vector<game::HostArg>& args) override {
        Calls.push_back(Describe(method, args));
    }
    bool Called(const std::string& call) const {
        for (auto& c : Calls)
            if (c == call) return true;
        return false;
    }

    std::vector<std::string> Calls;
};

// Whether the bridge made `call` ("showDialogAd(0, false)") among its last calls.
inline bool HostCalled(const std::string& call) {
    for (auto& c : game::MyAndroid::LastCalls())
        if (c == call) return true;
    return false;
}

}  // namespace sk::test
