#pragma once

#include <QString>

// The working directory and what a path names, reached through the path's
// own bytes (text/FileNames.h): Qt's QDir and QFileInfo would turn a byte
// that is not UTF-8 into U+FFFD and look for another file.

// The working directory, or nothing when it cannot be told (removed).
QString CurrentFolder();
// Makes folder the working directory; false, nothing changed, when it
// cannot be entered.
bool EnterFolder(const QString &folder);

// path made whole against the working directory, "." and ".." and doubled
// slashes taken out, as QFileInfo::absoluteFilePath gives it; empty stays
// empty.
QString AbsolutePath(const QString &path);
// The folder a path is in, "/" for a name in the root: the text before the
// last slash, "." for a name without one.
QString FolderOf(const QString &path);

// What path names, links followed; Missing also where it cannot be looked at.
enum class PathKind { Missing, File, Folder, Other };
PathKind KindOf(const QString &path);
