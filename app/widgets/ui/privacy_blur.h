#pragma once
// Stock codes and names are drawn blurred while the compliance masking setting is on.
class QWidget;

namespace tavo {

inline constexpr double kPrivacyBlurSigma = 2.5;

// Blurs the widget (Gaussian, sigma 2.5, transparent beyond its edges) while
// UserData::complianceMode is on and removes that blur when it is off; returns the same widget.
// Call it again from refresh() so a change of the setting (or of what the widget shows) shows.
// Qt draws one effect per widget: on a widget that already carries another effect, a blurred
// picture of it is laid over it instead.
QWidget* privacyBlur(QWidget* child);

// True while privacyBlur's effect is installed on the widget.
bool hasPrivacyBlur(const QWidget* widget);

} // namespace tavo
