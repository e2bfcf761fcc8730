#include "render/LabelOverlap.h"

namespace sk::render {

std::vector<bool> LabelsToDraw(const std::vector<LabelBox>& boxes, float gap) {
    std::vector<bool> drawn;
    LabelsToDraw(boxes, gap, drawn);
    return drawn;
}

void LabelsToDraw(const std::vector<LabelBox>& boxes, float gap, std::vector<bool>& drawn) {
    drawn.assign(boxes.size(), false);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LabelBox& b = boxes[i];
        if (!b.OnScreen) continue;
        bool covered = false;
        for (size_t j = 0; j < i && !covered; ++j)
            covered = drawn[j] && boxes[j].Words && b.Words && *boxes[j].Words == *b.Words && b.Near(boxes[j], gap);
        drawn[i] = !covered;
    }
}

}  // namespace sk::render
