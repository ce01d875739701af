#pragma once
// The neutral colours that the themes combine with the scheme palettes (all opaque, 0xAARRGGBB).
#include <QRgb>

namespace tavo::neutral {

inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb ink = 0xFF2D3748;
inline constexpr QRgb inkMuted = 0xFF718096;
inline constexpr QRgb lightInk = 0xFFE2E8F0;
inline constexpr QRgb lightInkMuted = 0xFFA0AEC0;
inline constexpr QRgb slate = 0xFF4A5568;
inline constexpr QRgb night = 0xFF151921;
inline constexpr QRgb paleGrey = 0xFFEDF2F7;
inline constexpr QRgb paper = 0xFFF7FAFC;
inline constexpr QRgb hintGrey = 0xFFBDBDBD;
inline constexpr QRgb fieldFill = 0xFFFAFAFA;
inline constexpr QRgb errorLight = 0xFFF43F5E;
inline constexpr QRgb errorDark = 0xFFFF5252;
inline constexpr QRgb glowIndigo = 0xFF818CF8;

} // namespace tavo::neutral
