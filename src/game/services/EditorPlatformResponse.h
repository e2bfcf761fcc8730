/*
 * Keeps an error code, a message and an ended flag behind getters and setters that share a name
 * and differ by their argument.
 */
#pragma once
#include <cstdint>
#include <string>

#include "game/services/IPlatformResponse.h"

namespace sk::game {

class EditorPlatformResponse : public IPlatformResponse {
public:
    int32_t errorCode() const override { return m_ErrorCode; }
    void errorCode(int32_t value) override { m_ErrorCode = value; }
    const std::string& errorMessage() const override { return m_ErrorMessage; }
    void errorMessage(const std::string& value) override { m_ErrorMessage = value; }
    bool isEnded() const override { return m_IsEnded; }
    void isEnded(bool value) override { m_IsEnded = value; }

private:
    // A new response reads as code 0, empty message and not ended until a setter changes it.
    int32_t m_ErrorCode = 0;
    std::string m_ErrorMessage;
    bool m_IsEnded = false;
};

}  // namespace sk::game
