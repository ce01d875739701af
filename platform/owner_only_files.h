#pragma once
// Files and folders only their owner may open: the databases and what else holds a user's data.
#include <QFileDevice>
#include <QString>

namespace tavo {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Whether the group or others have any permission on the path.
bool openToOthers(const QString& path);

} // namespace tavo
