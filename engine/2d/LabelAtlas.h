// A label drawn from a character map: a texture whose glyphs sit in cells of one size, row by
// row in character order from a start character. One quad per byte of the text.
#pragma once

#include <string>

#include "engine/2d/AtlasNode.h"
#include "engine/2d/Label.h"

namespace engine {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // An empty label; initWithString gives it its glyphs.
    static LabelAtlas* create();
    static LabelAtlas* create(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                              int startChar);

    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                        int startChar);

    // A text longer than the atlas can ever hold is refused and the label keeps its text.
    void setString(const std::string& text) override;
    const std::string& string() const override { return _string; }

    void updateAtlasValues() override;
    std::string description() const override;

protected:
    LabelAtlas() = default;
    void updateColor() override;

private:
    std::string _string;
    int _mapStartChar = 0;
};

}  // namespace engine
