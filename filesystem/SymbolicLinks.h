#pragma once

#include <QByteArray>
#include <QString>

// The one rule for following a symbolic link at a name the program writes
// (Save, Run's export files, a picture), as Linux's protected_symlinks has
// it, whatever the system is set to: a link is followed when it belongs to
// the user running the program, or to the owner of the folder it is in, or
// when that folder is not both sticky and writable by everyone. A link
// someone else planted in a shared folder such as the one for temporary
// files is therefore never followed.

// Follows the links from path to the name they end at, which need not exist
// yet. A link the rule does not let through raises "File access denied"
// (InOutError EACCES naming shown); nothing has been written then.
QByteArray FollowLinksToWrite(QByteArray path, const QString &shown);
