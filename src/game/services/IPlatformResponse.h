#pragma once
// The answer a platform helper hands to its callbacks.
#include <cstdint>
#include <string>

namespace sk::game {

class IPlatformResponse {
public:
    virtual ~IPlatformResponse() = default;
    virtual int32_t errorCode() const = 0;
    virtual void errorCode(int32_t value) = 0;
    virtual const std::string& errorMessage() const = 0;
    virtual void errorMessage(const std::string& value) = 0;
    virtual bool isEnded() const = 0;
    virtual void isEnded(bool value) = 0;
};

}  // namespace sk::game
