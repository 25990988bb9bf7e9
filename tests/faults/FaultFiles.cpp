/*
 * Builds repeatable document bytes for fault tests and sets or reads a file's permission bits.
 */
#include "FaultFiles.h"

#include <QFile>
#include <sys/stat.h>

namespace FaultFiles {

QByteArray documentText(qsizetype size, char variant)
{
    QByteArray text(size, Qt::Uninitialized);
    unsigned value = static_cast<unsigned char>(variant);
    for (qsizetype i = 0; i < size; ++i) {
        // At size 100 the pair falls at 78 and 79; at size 79 no pair fits, so no lone CR ends the
        // text.
        if (i % 80 == 78 && i + 1 < size) {
            text[i++] = '\r';
            text[i] = '\n';
            continue;
        }
        value = value * 1103515245u + 12345u;
        char byte = static_cast<char>(value >> 24);
        if (byte == '\r' || byte == '\n')
            byte = variant;
        text[i] = byte;
    }
    return text;
}

bool setMode(const QString& path, unsigned mode)
{
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    // No real mode equals ~0u, since modes are cut to 07777.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return ~0u;
    return info.st_mode & 07777u;
}

} // namespace FaultFiles
