/*
 * Turns image files or raw RGBA pixels into GL textures, and computes a soft white disc as pixels.
 * LoadTextureFile decodes through ReadImageRgba and passes the result to CreateTextureRgba.
 * Decoding and the disc need no GL context; creating and destroying textures do. The caller
 * releases a texture with DestroyTexture.
 */
#include "render/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace sk::render {

Texture CreateTextureRgba(int width, int height, const uint8_t* rgba, bool mipmaps) {
    Texture t;
    if (width <= 0 || height <= 0) return t;
    glGenTextures(1, &t.Id);
    glBindTexture(GL_TEXTURE_2D, t.Id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // A mipmap filter on a texture without its smaller levels would leave it incomplete, and it
    // would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    t.Width = width;
    t.Height = height;
    return t;
}

bool ReadImageRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string* error) {
    int n = 0;
    // The 4 makes stb_image deliver RGBA whatever the file holds; n receives the file's own
    // channel count and is not used.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &n, 4);
    if (!pixels) {
        if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image");
        return false;
    }
    // The cast comes first so the product is computed in size_t, not int.
    rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}

Texture LoadTextureFile(const std::string& path, std::string* error) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    if (!ReadImageRgba(path, w, h, pixels, error)) return {};
    return CreateTextureRgba(w, h, pixels.data(), true);
}

void DestroyTexture(Texture& t) {
    if (t.Id) glDeleteTextures(1, &t.Id);
    // Clearing the handle makes a second call harmless.
    t = {};
}

// Colour stays white and only alpha varies, so a tint sets the colour. At size 64 the centre is
// 31.5 and distances are divided by 32: up to 0.3 alpha is 255, at 0.65 it is 128, and from 1
// outwards, as in the corners, it is 0.
std::vector<uint8_t> SoftDiscPixels(int size) {
    size = std::max(size, 2);
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
    float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - c, y - c) / (size * 0.5f);
            // Full strength in the middle, then a long soft edge.
            float t = std::clamp((1 - d) / 0.7f, 0.0f, 1.0f);
            float a = t * t * (3 - 2 * t);  // smoothstep: no hard rim
            px[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return px;
}

}  // namespace sk::render
