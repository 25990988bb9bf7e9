// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentFiles.h"
#include "FileReplace.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

// Saves the text read from standard input as a secured document, in a process
// of its own, so that a test can run the save as an unprivileged user (root
// ignores file modes) or under a file-size limit that makes writing fail
// midway. Exit status: 0 saved, 1 the save failed (reason on stdout), 2 misuse.
int main(int argc, char** argv)
{
    // As the program does: past a file-size limit write() fails with EFBIG
    // instead of the process being killed.
    FileReplace::ignoreFileSizeSignal();
    int next = 1;
    if (argc == 4 && std::strcmp(argv[1], "--max-file-size") == 0) {
        const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            return 2;
        next = 3;
    }
    if (argc != next + 1)
        return 2;

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray text = input.readAll();
    const WriteResult result =
        DocumentFiles::writeSecuredDocument(QString::fromLocal8Bit(argv[next]), text);
    if (!result.ok) {
        std::fputs(qPrintable(result.error.reason), stdout);
        return 1;
    }
    return 0;
}
