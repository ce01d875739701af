#pragma once
// The image picker of the support screens on this platform: the file chooser for pictures, then
// each chosen file copied within the limits off the UI thread (ticket_image_files.h).
#include "support/ticket_image_files.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace tavo {

struct TicketImagePick {
    bool multiple = false;
    int maxCount = 1; // with multiple: at most this many are taken
    TicketImageLimits limits;
};

// done gets the staged copies in the order chosen (empty: the user cancelled), or nothing when
// the request failed: files were chosen and none of them could be read as a picture. It runs on
// the UI thread unless receiver is gone.
void pickTicketImages(QWidget* parent, const TicketImagePick& pick, QObject* receiver,
                      std::function<void(std::optional<QStringList>)> done);

} // namespace tavo
