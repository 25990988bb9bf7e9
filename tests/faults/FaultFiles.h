#pragma once

#include <QByteArray>
#include <QString>

// Plain file access for the fault tests, which check files byte for byte.
namespace FaultFiles {

QByteArray read(const QString& path);
void write(const QString& path, const QByteArray& bytes);

// A document text of `size` bytes, lines of every non-line-break byte value
// ended by CR LF, different for each `variant`: a text the editor gives back
// unchanged.
QByteArray documentText(qsizetype size, char variant);

// The bytes a secured document of `text` holds on disk.
QByteArray securedBytes(const QByteArray& text);

// Sets the mode of `path`; false when it could not.
bool setMode(const QString& path, unsigned mode);
unsigned modeOf(const QString& path);

} // namespace FaultFiles
