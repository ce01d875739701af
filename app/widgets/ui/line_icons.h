#pragma once
// Small line icons of forms, dialogs and settings rows, drawn with the painter so they take any colour at any
// size without image files.
#include <QColor>
#include <QIcon>
#include <QRectF>

#include <functional>

class QPainter;

class QPainter;

namespace tavo {

enum class LineIcon {
    Person, Lock, LockClock, LockReset, Eye, EyeOff, Phone, Mail, Shield, Close, Back, Refresh,
    PhoneLink, CheckCircle, QrScan, BrokenImage, Wechat, Apple, Info, Verified, Devices,
    Gear, Cloud, Star, Stats, Bell, Copy, External, Globe, Palette, TextSize, Candles, Sliders, Logout, Trash,
    Ticket, Desktop, ChevronRight, Sparkle, AspectRatio, Blur, Warning,
};

void drawLineIcon(QPainter& painter, const QRectF& box, LineIcon icon, const QColor& color);
// A square icon of the given logical size (drawn at twice the pixels).
QIcon lineIcon(LineIcon icon, const QColor& color, int size = 18);

// An icon of size × size drawn at twice the resolution by `draw` into the box it is given.
QIcon paintedIcon(int size, const std::function<void(QPainter&, const QRectF&)>& draw);

} // namespace tavo
