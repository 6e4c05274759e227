#pragma once

// The element names of the product's own GUI elements: the one list the
// builder dispatches on and the GUI XML files write. A name here must not be
// one of the GUI library's, which the builder asks first.
namespace Velkaro::Zam::ZamElementNames
{

// Top-level (or shared-component) element: the zones' sample memory.
inline constexpr const char* kMultiSampleMemory = "zam_multi_sample_memory";

// Component elements.
inline constexpr const char* kVuMeter = "zam_vumeter";
inline constexpr const char* kRounder = "zam_rounder";
inline constexpr const char* kSampleName = "zam_sample_name";
inline constexpr const char* kZoneLed = "zam_zone_led";
inline constexpr const char* kSampleMarkers = "zam_sample_markers";
inline constexpr const char* kKeyboardSelector = "zam_keyboard_selector";
inline constexpr const char* kVelocityViewer = "zam_velocity_viewer";
inline constexpr const char* kKeyboardZonesContainer = "zam_keyboard_zones_container";
inline constexpr const char* kKeyboardZonesBackground = "zam_keyboard_zones_background";
inline constexpr const char* kEnvelope = "zam_envelope";
inline constexpr const char* kSampleMemoryGauge = "zam_sample_memory_gauge";
inline constexpr const char* kMatrixAmount = "zam_matrix_amount";

// The attribute that binds a product element to one keyboard zone (1 to 8).
inline constexpr const char* kZoneAttribute = "zone";

} // namespace Velkaro::Zam::ZamElementNames
