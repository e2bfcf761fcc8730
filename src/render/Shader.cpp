/*
 * Compiles a vertex and a fragment source, links them into one program and remembers uniform
 * locations by name. Build sets m_Program only once linking succeeds, so after a failed Build it
 * is 0. Use has to come before values are set, since glUniform calls act on the program in use.
 */
#include "render/Shader.h"

#include <epoxy/gl.h>

#include <vector>

namespace sk::render {

namespace {
GLuint Compile(GLenum type, const char* source, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // Zero-filled with a spare byte, so the log stays a terminated string even at a reported
        // length of 0.
        std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1) + 1, 0);
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

Shader::~Shader() { Destroy(); }

void Shader::Destroy() {
    if (m_Program) glDeleteProgram(m_Program);
    m_Program = 0;
    // Locations belong to the deleted program; the next one may number them differently.
    m_Uniforms.clear();
}

bool Shader::Build(const char* vs, const char* fs, std::string* error) {
    Destroy();
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Still attached, the shaders are only flagged here; GL frees them together with the program,
    // also when linking failed.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1) + 1, 0);
        glGetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return false;
    }
    m_Program = p;
    return true;
}

void Shader::Use() const { glUseProgram(m_Program); }

int Shader::Uniform(const char* name) {
    auto it = m_Uniforms.find(name);
    if (it != m_Uniforms.end()) return it->second;
    int loc = glGetUniformLocation(m_Program, name);
    // A -1 is cached as well; glUniform calls ignore that location.
    m_Uniforms[name] = loc;
    return loc;
}

}  // namespace sk::render
