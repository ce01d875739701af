#pragma once
// Picked screenshots are not sent as they are: each is scaled to the form's limits and written
// again into a private folder of this run, off the UI thread, and the screens stage those copies.
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo {

struct TicketImageLimits {
    int quality = 80;               // JPEG quality 0..100
    int maxWidth = 1920;
    std::optional<int> maxHeight;   // none: no limit
};

// The copy of one picture within the limits (never enlarged): a PNG stays PNG, anything else
// becomes a JPEG at the quality. Its name comes from the source's path, size and time, so the
// same file picked again gives the same path. Nothing when the source is no readable picture or
// the copy cannot be written. Safe on any thread.
std::optional<QString> prepareTicketImage(const QString& source, const TicketImageLimits& limits, const QString& folder);

// The private folder of this run (owner only), removed when the program ends; empty when none
// can be made.
QString ticketImageFolder();

} // namespace tavo
