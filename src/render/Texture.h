#pragma once
// GL textures: images read from PNG files, pixels made in code, and the
// soft round sprite that shadows and particles share.
#include <cstdint>
#include <string>
#include <vector>

namespace sk::render {

struct Texture {
    unsigned Id = 0;
    int Width = 0, Height = 0;
    explicit operator bool() const { return Id != 0; }
};

// RGBA rows top-down. Linear filtering, clamped edges, mipmaps when asked.
Texture CreateTextureRgba(int width, int height, const uint8_t* rgba, bool mipmaps = false);
// An invalid texture with `error` set when the file cannot be read.
// Decodes a PNG or JPEG file into tightly packed RGBA rows, top row first.
bool ReadImageRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string* error);
Texture LoadTextureFile(const std::string& path, std::string* error);
void DestroyTexture(Texture& t);

// White with an alpha of 1 in the middle that falls smoothly to 0 at the rim
// of the inscribed circle: size x size RGBA pixels.
std::vector<uint8_t> SoftDiscPixels(int size);

}  // namespace sk::render
