/*
 * Holds the spellings of the XML attributes for a drawable's background, border, shadow, corners,
 * text and font as string constants. The drawable reader passes them to its element lookups, so
 * changing a value changes which attribute of the GUI files is recognised, while renaming a
 * constant does not. Being inline, each constant has a single definition however many sources
 * include it.
 */
#pragma once

// The attribute names a drawable element is read from and its attribute
// table answers to, written once for both.
namespace Velkaro::JuceVelkaroLib::DrawableAttributeNames
{
inline constexpr const char* kBgColor = "bg-color";
inline constexpr const char* kGradDown = "grad-down";
inline constexpr const char* kGradOutlineColor = "grad-outline-color";
inline constexpr const char* kGradVerticalOutline = "grad-vertical-outline";
inline constexpr const char* kBorder = "border";
inline constexpr const char* kBorderColor = "border-color";
inline constexpr const char* kBorderThickness = "border-thickness";
inline constexpr const char* kBorderDashLength = "border-dash-length";
inline constexpr const char* kRoundedCorners = "rounded-corners";
// Given without rounded-corners, a size rounds all four corners.
inline constexpr const char* kRoundedCornersSize = "rounded-corners-size";
inline constexpr const char* kBorderBottom = "border-bottom";
inline constexpr const char* kBorderOffset = "border-offset";
inline constexpr const char* kInnerShadowRadius = "inner-shadow-radius";
inline constexpr const char* kInnerShadow = "inner-shadow";
inline constexpr const char* kText = "text";
inline constexpr const char* kTextX = "text-x";
inline constexpr const char* kTextY = "text-y";
inline constexpr const char* kTextW = "text-w";
inline constexpr const char* kTextH = "text-h";
inline constexpr const char* kTextColor = "text-color";
inline constexpr const char* kTextColorStyle = "text-color-style";
inline constexpr const char* kTextJustify = "text-justify";
inline constexpr const char* kTextDisplay = "text-display";
inline constexpr const char* kTextRotate = "text-rotate";
// Read only beside text-rotate, and "left" is the one value accepted.
inline constexpr const char* kTextRotateStyle = "text-rotate-style";
inline constexpr const char* kTextMultiline = "text-multiline";
inline constexpr const char* kTextFitted = "text-fitted";
// Read only when text-fitted is present and text-multiline is absent; the same goes for the
// squeeze below.
inline constexpr const char* kFittedMaxLines = "fitted-max-lines";
inline constexpr const char* kFittedHorizontalSqueeze = "fitted-horizontal-squeeze";
inline constexpr const char* kTextGlow = "text-glow";
inline constexpr const char* kFontsize = "fontsize";
inline constexpr const char* kFont = "font";
inline constexpr const char* kBold = "bold";
inline constexpr const char* kItalic = "italic";
inline constexpr const char* kUnderline = "underline";
// Takes effect only when font, fontsize, bold, italic or underline is given as well.
inline constexpr const char* kResizeFont = "resize-font";
inline constexpr const char* kUppercase = "uppercase";
} // namespace Velkaro::JuceVelkaroLib::DrawableAttributeNames
