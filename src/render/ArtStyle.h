#pragma once
// The look of the store, authored in content/Art/Style.json: how each kind of
// figure is dressed, and each level's palette and goods. The renderer builds
// its low-poly models from these values; nothing here is a picture.
//
// The file:
//   "roles":   {"<object name prefix>": "<look set>"}  which figures wear which looks
//   "figures": {"<look set>": [FigureLook, ...]}        one is picked per figure
//   "levels":  {"<scene name>": LevelPalette}          "default" fills what a level leaves out
// Colours are "#RRGGBB". A missing or broken file leaves the built-in look.
#include <map>
#include <string>
#include <vector>

#include "engine/scene3d/Material.h"

namespace sk::render {

struct FigureLook {
    Color Skin = Color::Hex(0xf2c29b);
    Color Hair = Color::Hex(0x4a2e1e);
    Color Shirt = Color::Hex(0x3d7be8);
    Color Pants = Color::Hex(0x2c3e50);
    Color Shoes = Color::Hex(0x222831);
    // "", "cap", "crown", "tophat", "bun", "visor"
    std::string Hat;
    Color HatColor = Color::Hex(0xe74c3c);
    bool Apron = false;
    Color ApronColor = Color::White();
    bool Sash = false;  // a gold band across the chest
    Color SashColor = Color::Hex(0xf1c40f);
    float Build = 1;    // width of the body
};

struct GoodsLook {
    // "carton", "bottle", "can", "box"
    std::string Model = "carton";
    std::vector<Color> Colors;  // never empty once read; empty means the placeholder's colour
    Color Band = Color::White();
};

struct LevelPalette {
    Color FloorA = Color::Hex(0xe9dcc0), FloorB = Color::Hex(0xdccdae);
    Color Wall = Color::Hex(0xf3e9d6), WallTrim = Color::Hex(0x7fb8a4);
    Color Shelf = Color::Hex(0xf4f1ea), ShelfTrim = Color::Hex(0x5b9bd5);
    Color Crate = Color::Hex(0xc98f55), CrateSlat = Color::Hex(0xa8703c);
    Color Counter = Color::Hex(0xf0b85a), CounterTop = Color::Hex(0xfaf3e3);
    Color Vending = Color::Hex(0xe2483d);
    Color Background = Color::Hex(0x8fc9c0);
    GoodsLook Goods;
};

class ArtStyle {
public:
    // Reads the file; false with a reason when it cannot be used (the built-in look stays).
    bool Load(const std::string& path, std::string* error);
    bool Parse(const std::string& jsonText, std::string* error);

    // The look set for a figure whose entity root is called `objectName`, or "" for none.
    std::string RoleFor(const std::string& objectName) const;
    // One look of the set, picked by `seed` so a figure keeps its look.
    const FigureLook& Look(const std::string& role, unsigned seed) const;
    // The palette of a level scene, by the scene's name ("level_1").
    const LevelPalette& Palette(const std::string& sceneName) const;

private:
    std::vector<std::pair<std::string, std::string>> m_Roles;
    std::map<std::string, std::vector<FigureLook>> m_Figures;
    std::map<std::string, LevelPalette> m_Levels;
    LevelPalette m_Default;
    FigureLook m_DefaultLook;
};

}  // namespace sk::render
