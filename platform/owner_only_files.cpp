/*
 * Tests a path's permission bits against the group and other masks; a path that does not exist has
 * none, so the answer is false.
 */
#include "platform/owner_only_files.h"

#include <QFile>

namespace tavo {

bool openToOthers(const QString& path)
{
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (QFile::permissions(path) & others) != 0;
}

} // namespace tavo
