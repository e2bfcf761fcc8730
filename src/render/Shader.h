#pragma once
// A linked GL program from two sources, with its uniform locations looked
// up once by name.
#include <string>
#include <unordered_map>

namespace sk::render {

class Shader {
public:
    Shader() = default;
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // False with the compiler's or linker's log in `error`.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
    void Destroy();
    void Use() const;
    unsigned Id() const { return m_Program; }
    // -1 when the program has no such active uniform.
    int Uniform(const char* name);

private:
    unsigned m_Program = 0;
    std::unordered_map<std::string, int> m_Uniforms;
};

}  // namespace sk::render
