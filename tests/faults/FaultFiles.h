#pragma once

#include <QByteArray>
#include <QString>

// Files and modes for the fault tests; whole-file bytes come from FileBytes.h.
namespace FaultFiles {

// A document text of `size` bytes, lines of every non-line-break byte value
// ended by CR LF, different for each `variant`: a text the editor gives back
// unchanged.
QByteArray documentText(qsizetype size, char variant);

// Sets the mode of `path`; false when it could not.
bool setMode(const QString& path, unsigned mode);
unsigned modeOf(const QString& path);

} // namespace FaultFiles
