#pragma once

#include <cstdint>
#include <string>

#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// How every handle of one owner looks. The owner holds one record, fills it
// from its element and copies it into each handle it creates; a handle keeps
// its own copy, so later changes reach it only through another copy.
struct DraggablePointAttributes
{
    enum PointShape : std::int32_t
    {
        Circle = 0,
        Square = 1,
    };

    PointShape mShape = Circle;
    bool mFill = false;
    std::uint32_t mColour = 0xFFFFFFFFu;
    // Transparent white stands for "the outline colour".
    std::uint32_t mFillColour = 0x00FFFFFFu;
    bool mCircled = false;
    std::string mImage;
    bool mDisplayImage = false;
    bool mDisplayOnHover = false;
    bool mDisplayShadow = true;
    bool mFlatDesign = false;
};

// Reads "pt-shape", "pt-color", "pt-fill-color", "flat-design", "pt-img",
// "pt-fill", "circled-pt", "diplay-pt-img", "display-pt-on-hover" and
// "display-pt-shadow" of the element (then of its predefined style) into the
// record. Absent flags read as false and an absent image as none; absent
// colours and an unknown shape keep what the record held.
void GetDraggablePointAttribute(DraggablePointAttributes& attributes, const rapidxml::xml_node<char>* node,
                                DeclarativeUI::SShared& shared);

} // namespace Velkaro::JuceVelkaroLib
